#!/usr/bin/env bash
# libcurl for the native build: Debian's own package is built without WebSockets, which the browser
# commands need (the DevTools protocol). Same Debian source as the Windows builds, shared, on OpenSSL,
# with WebSockets on; installed under $CORVEX_DEPS/native and found by CMake before the system's.
# curl-ws-split-header.patch mends a WebSocket receive that stalls the connection when a frame header
# arrives in two reads (libcurl 7.88).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"
VERSION=7.88.1-10+deb12u15
BUILD=$VERSION-ws1  # the source version and our patches
prefix="$CORVEX_DEPS/native"
stamp="$prefix/.curl-$BUILD"
[ -f "$stamp" ] && exit 0
echo "deps: building libcurl $BUILD natively (WebSockets on)"
ensure_deb_src
work=$(mktemp -d)
(cd "$work" && { apt-get source -qq --download-only "curl=$VERSION" >/dev/null 2>&1 ||
  { apt-get update -qq && apt-get source -qq --download-only "curl=$VERSION" >/dev/null; }; })
(cd "$work" && dpkg-source -x --no-check ./*.dsc src >/dev/null)
src="$work/src"
patch -s -d "$src" -p1 <"$here/curl-ws-split-header.patch"
cmake -S "$src" -B "$src/build-n" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_INSTALL_LIBDIR=lib -DBUILD_SHARED_LIBS=ON -DBUILD_CURL_EXE=OFF \
  -DBUILD_TESTING=OFF -DCURL_USE_OPENSSL=ON -DCURL_USE_LIBSSH2=OFF -DCURL_USE_LIBSSH=OFF \
  -DCURL_ZLIB=ON -DCURL_BROTLI=OFF -DCURL_ZSTD=OFF -DUSE_NGHTTP2=OFF -DUSE_LIBIDN2=OFF \
  -DCURL_USE_LIBPSL=OFF -DCURL_USE_GSSAPI=OFF -DCURL_DISABLE_LDAP=ON -DCURL_DISABLE_LDAPS=ON \
  -DCURL_CA_BUNDLE=/etc/ssl/certs/ca-certificates.crt -DCURL_CA_PATH=/etc/ssl/certs \
  -DENABLE_WEBSOCKETS=ON >/dev/null
cmake --build "$src/build-n" -j "$(nproc)" >/dev/null
# Staged, then each file replaced by a new one: programs running on the old library keep it.
DESTDIR="$work/stage" cmake --install "$src/build-n" >/dev/null
cp -r --remove-destination "$work/stage$prefix/." "$prefix/"
rm -rf "$work"
touch "$stamp"
