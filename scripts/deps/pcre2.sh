#!/usr/bin/env bash
# PCRE2 with 16-bit code units, static, for the two Windows targets.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"
VERSION=10.42-1
for triplet in x86_64-w64-mingw32 i686-w64-mingw32; do
  prefix="$CORVEX_DEPS/$triplet"
  stamp="$prefix/.pcre2-$VERSION"
  [ -f "$stamp" ] && continue
  echo "deps: building PCRE2 $VERSION for $triplet"
  ensure_deb_src
  src=$(mktemp -d)
  fetch_source pcre2 "$VERSION" "$src"
  proc=x86_64
  [ "$triplet" = i686-w64-mingw32 ] && proc=x86
  cmake -S "$src" -B "$src/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_SYSTEM_NAME=Windows -DCMAKE_SYSTEM_PROCESSOR=$proc \
    -DCMAKE_C_COMPILER=$triplet-gcc-posix -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DBUILD_SHARED_LIBS=OFF -DPCRE2_BUILD_PCRE2_8=OFF -DPCRE2_BUILD_PCRE2_16=ON \
    -DPCRE2_BUILD_PCRE2GREP=OFF -DPCRE2_BUILD_TESTS=OFF -DPCRE2_SUPPORT_JIT=ON >/dev/null
  cmake --build "$src/build" -j "$(nproc)" >/dev/null
  cmake --install "$src/build" >/dev/null
  rm -rf "$src"
  touch "$stamp"
done
