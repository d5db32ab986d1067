#!/usr/bin/env bash
# libcurl, static, Schannel TLS, for the two Windows targets: FTP(S), HTTP(S), SMTP(S), POP3(S) and
# WebSockets. Built from Debian's source package with Debian's patches applied (security fixes).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"
VERSION=7.88.1-10+deb12u15
for triplet in x86_64-w64-mingw32 i686-w64-mingw32; do
  prefix="$CORVEX_DEPS/$triplet"
  stamp="$prefix/.curl-$VERSION"
  [ -f "$stamp" ] && continue
  echo "deps: building libcurl $VERSION for $triplet"
  ensure_deb_src
  work=$(mktemp -d)
  (cd "$work" && { apt-get source -qq --download-only "curl=$VERSION" >/dev/null 2>&1 ||
    { apt-get update -qq && apt-get source -qq --download-only "curl=$VERSION" >/dev/null; }; })
  (cd "$work" && dpkg-source -x --no-check ./*.dsc src >/dev/null)
  src="$work/src"
  proc=x86_64
  [ "$triplet" = i686-w64-mingw32 ] && proc=x86
  cmake -S "$src" -B "$src/build-w" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_SYSTEM_NAME=Windows -DCMAKE_SYSTEM_PROCESSOR=$proc \
    -DCMAKE_C_COMPILER=$triplet-gcc-posix -DCMAKE_RC_COMPILER=$triplet-windres \
    -DCMAKE_FIND_ROOT_PATH="/usr/$triplet;$prefix" -DCMAKE_FIND_ROOT_PATH_MODE_LIBRARY=ONLY \
    -DCMAKE_FIND_ROOT_PATH_MODE_INCLUDE=ONLY -DCMAKE_FIND_ROOT_PATH_MODE_PROGRAM=NEVER \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF -DBUILD_CURL_EXE=OFF -DBUILD_TESTING=OFF \
    -DCURL_USE_SCHANNEL=ON -DCURL_USE_OPENSSL=OFF -DCURL_USE_LIBSSH2=OFF -DCURL_USE_LIBSSH=OFF \
    -DCURL_ZLIB=OFF -DCURL_BROTLI=OFF -DCURL_ZSTD=OFF -DUSE_NGHTTP2=OFF -DUSE_LIBIDN2=OFF \
    -DUSE_WIN32_IDN=ON -DCURL_DISABLE_LDAP=ON -DCURL_DISABLE_LDAPS=ON -DENABLE_UNICODE=ON \
    -DENABLE_WEBSOCKETS=ON -DCURL_STATIC_CRT=OFF >/dev/null
  cmake --build "$src/build-w" -j "$(nproc)" >/dev/null
  cmake --install "$src/build-w" >/dev/null
  rm -rf "$work"
  touch "$stamp"
done
