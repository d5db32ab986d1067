#!/usr/bin/env bash
# nlohmann/json is header-only: the Windows builds use the headers of Debian's nlohmann-json3-dev,
# copied beside the other cross-built libraries so that the cross compilers never search /usr/include.
set -euo pipefail
for triplet in x86_64-w64-mingw32 i686-w64-mingw32; do
  dest="$CORVEX_DEPS/$triplet/include"
  [ -f "$dest/nlohmann/json.hpp" ] && continue
  mkdir -p "$dest"
  cp -r /usr/include/nlohmann "$dest/"
done
