#!/usr/bin/env bash
# pugixml (XML documents and XPath), static, for the two Windows targets.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"
VERSION=1.13-0.2
for triplet in x86_64-w64-mingw32 i686-w64-mingw32; do
  prefix="$CORVEX_DEPS/$triplet"
  stamp="$prefix/.pugixml-$VERSION"
  [ -f "$stamp" ] && continue
  echo "deps: building pugixml $VERSION for $triplet"
  ensure_deb_src
  src=$(mktemp -d)
  fetch_source pugixml "$VERSION" "$src"
  proc=x86_64
  [ "$triplet" = i686-w64-mingw32 ] && proc=x86
  cmake -S "$src" -B "$src/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_SYSTEM_NAME=Windows -DCMAKE_SYSTEM_PROCESSOR=$proc \
    -DCMAKE_CXX_COMPILER=$triplet-g++-posix -DCMAKE_C_COMPILER=$triplet-gcc-posix \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF -DPUGIXML_BUILD_TESTS=OFF >/dev/null
  cmake --build "$src/build" -j "$(nproc)" >/dev/null
  cmake --install "$src/build" >/dev/null
  rm -rf "$src"
  touch "$stamp"
done
