#!/usr/bin/env bash
# libffi, static, for the two Windows targets: calls of DLL functions whose signature a script gives.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"
VERSION=3.4.4-1
for triplet in x86_64-w64-mingw32 i686-w64-mingw32; do
  prefix="$CORVEX_DEPS/$triplet"
  stamp="$prefix/.libffi-$VERSION"
  [ -f "$stamp" ] && continue
  echo "deps: building libffi $VERSION for $triplet"
  ensure_deb_src
  src=$(mktemp -d)
  fetch_source libffi "$VERSION" "$src"
  (cd "$src" && ./configure -q --host=$triplet --prefix="$prefix" --disable-shared --enable-static \
     --disable-docs --disable-multi-os-directory CC=$triplet-gcc-posix >/dev/null && make -s -j "$(nproc)" >/dev/null \
     && make -s install >/dev/null)
  rm -rf "$src"
  touch "$stamp"
done
