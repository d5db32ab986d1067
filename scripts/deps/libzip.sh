#!/usr/bin/env bash
# libzip (ZIP archives and the .xlsx container), static, for the two Windows targets, on the zlib of
# Debian's libz-mingw-w64-dev. Only deflate and store: no bzip2, lzma, zstd or encryption back ends.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"
VERSION=1.7.3-1
for triplet in x86_64-w64-mingw32 i686-w64-mingw32; do
  prefix="$CORVEX_DEPS/$triplet"
  stamp="$prefix/.libzip-$VERSION"
  [ -f "$stamp" ] && continue
  echo "deps: building libzip $VERSION for $triplet"
  ensure_deb_src
  src=$(mktemp -d)
  fetch_source libzip "$VERSION" "$src"
  proc=x86_64
  [ "$triplet" = i686-w64-mingw32 ] && proc=x86
  cmake -S "$src" -B "$src/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_SYSTEM_NAME=Windows -DCMAKE_SYSTEM_PROCESSOR=$proc \
    -DCMAKE_C_COMPILER=$triplet-gcc-posix -DCMAKE_RC_COMPILER=$triplet-windres \
    -DCMAKE_FIND_ROOT_PATH="/usr/$triplet" -DCMAKE_FIND_ROOT_PATH_MODE_LIBRARY=ONLY \
    -DCMAKE_FIND_ROOT_PATH_MODE_INCLUDE=ONLY -DCMAKE_FIND_ROOT_PATH_MODE_PROGRAM=NEVER \
    -DZLIB_LIBRARY="/usr/$triplet/lib/libz.a" -DZLIB_INCLUDE_DIR="/usr/$triplet/include" \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF \
    -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF -DENABLE_ZSTD=OFF -DENABLE_COMMONCRYPTO=OFF \
    -DENABLE_GNUTLS=OFF -DENABLE_MBEDTLS=OFF -DENABLE_OPENSSL=OFF -DENABLE_WINDOWS_CRYPTO=OFF \
    -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF >/dev/null
  cmake --build "$src/build" -j "$(nproc)" >/dev/null
  cmake --install "$src/build" >/dev/null
  rm -rf "$src"
  touch "$stamp"
done
