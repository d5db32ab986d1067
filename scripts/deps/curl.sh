#!/usr/bin/env bash
# libcurl, static, Schannel TLS, for the two Windows targets: FTP(S), HTTP(S), SMTP(S), POP3(S) and
# WebSockets. Built from Debian's source package with Debian's patches applied (security fixes).
# The 64-bit build also gives the curl tool of the same source (bin/curl.exe): the download
# benchmark under Wine compares with it. curl-ws-split-header.patch mends a WebSocket receive that
# stalls the connection when a frame header arrives in two reads (libcurl 7.88).
# curl-schannel-handshake-data.patch keeps what an FTPS data connection's server sends right behind
# its last handshake records, and its end: the system's TLS layer is handed one whole record at a time
# during the handshake (Wine's drops what follows the records it consumed instead of handing it back),
# a transfer reads what the TLS layer already holds before it waits on a socket that has nothing more
# to say, and a close_notify that Wine's layer reports as an alert decrypted to nothing ends the
# transfer as one reported as such does.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"
VERSION=7.88.1-10+deb12u15
BUILD=$VERSION-ws1-hs1  # the source version and our patches

# build_curl TRIPLET WITH_TOOL INSTALL_LIB
build_curl() {
  local triplet=$1 tool=$2 install_lib=$3
  local prefix="$CORVEX_DEPS/$triplet" proc=x86_64 work src
  [ "$triplet" = i686-w64-mingw32 ] && proc=x86
  ensure_deb_src
  work=$(mktemp -d)
  (cd "$work" && { apt-get source -qq --download-only "curl=$VERSION" >/dev/null 2>&1 ||
    { apt-get update -qq && apt-get source -qq --download-only "curl=$VERSION" >/dev/null; }; })
  (cd "$work" && dpkg-source -x --no-check ./*.dsc src >/dev/null)
  src="$work/src"
  patch -s -d "$src" -p1 <"$here/curl-ws-split-header.patch"
  patch -s -d "$src" -p1 <"$here/curl-schannel-handshake-data.patch"
  cmake -S "$src" -B "$src/build-w" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_SYSTEM_NAME=Windows -DCMAKE_SYSTEM_PROCESSOR=$proc \
    -DCMAKE_C_COMPILER=$triplet-gcc-posix -DCMAKE_RC_COMPILER=$triplet-windres \
    -DCMAKE_FIND_ROOT_PATH="/usr/$triplet;$prefix" -DCMAKE_FIND_ROOT_PATH_MODE_LIBRARY=ONLY \
    -DCMAKE_FIND_ROOT_PATH_MODE_INCLUDE=ONLY -DCMAKE_FIND_ROOT_PATH_MODE_PROGRAM=NEVER \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF -DBUILD_CURL_EXE="$tool" -DBUILD_TESTING=OFF \
    -DCURL_USE_SCHANNEL=ON -DCURL_USE_OPENSSL=OFF -DCURL_USE_LIBSSH2=OFF -DCURL_USE_LIBSSH=OFF \
    -DCURL_ZLIB=OFF -DCURL_BROTLI=OFF -DCURL_ZSTD=OFF -DUSE_NGHTTP2=OFF -DUSE_LIBIDN2=OFF \
    -DUSE_WIN32_IDN=ON -DCURL_DISABLE_LDAP=ON -DCURL_DISABLE_LDAPS=ON -DENABLE_UNICODE=ON \
    -DENABLE_WEBSOCKETS=ON -DCURL_STATIC_CRT=OFF >/dev/null
  cmake --build "$src/build-w" -j "$(nproc)" >/dev/null
  if [ "$install_lib" = 1 ]; then
    # Staged, then each file replaced by a new one: a build linking meanwhile never reads half a file.
    DESTDIR="$work/stage" cmake --install "$src/build-w" >/dev/null
    cp -r --remove-destination "$work/stage$prefix/." "$prefix/"
  else
    mkdir -p "$prefix/bin"
    cp "$src/build-w/src/curl.exe" "$prefix/bin/curl.exe"
  fi
  rm -rf "$work"
}

for triplet in x86_64-w64-mingw32 i686-w64-mingw32; do
  stamp="$CORVEX_DEPS/$triplet/.curl-$BUILD"
  [ -f "$stamp" ] && continue
  echo "deps: building libcurl $BUILD for $triplet"
  tool=OFF
  [ "$triplet" = x86_64-w64-mingw32 ] && tool=ON
  build_curl "$triplet" "$tool" 1
  [ "$tool" = ON ] && touch "$CORVEX_DEPS/$triplet/.curl-tool-$VERSION"
  touch "$stamp"
done

# A machine whose library was built before the tool was part of it gets the tool alone.
tool_stamp="$CORVEX_DEPS/x86_64-w64-mingw32/.curl-tool-$VERSION"
if [ ! -f "$tool_stamp" ]; then
  echo "deps: building the curl tool $VERSION for x86_64-w64-mingw32"
  build_curl x86_64-w64-mingw32 ON 0
  touch "$tool_stamp"
fi
