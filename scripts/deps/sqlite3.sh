#!/usr/bin/env bash
# SQLite, static, for the two Windows targets: the amalgamation is generated from Debian's source
# package on this machine (it needs tclsh), then compiled by each cross compiler.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"
VERSION=3.40.1-2+deb12u2
todo=()
for triplet in x86_64-w64-mingw32 i686-w64-mingw32; do
  [ -f "$CORVEX_DEPS/$triplet/.sqlite3-$VERSION" ] || todo+=("$triplet")
done
((${#todo[@]})) || exit 0
echo "deps: building SQLite $VERSION for ${todo[*]}"
command -v tclsh >/dev/null || DEBIAN_FRONTEND=noninteractive apt-get install -y -qq tcl >/dev/null
ensure_deb_src
src=$(mktemp -d)
fetch_source sqlite3 "$VERSION" "$src"
(cd "$src" && mkdir bld && cd bld && ../configure --disable-tcl >/dev/null && make sqlite3.c >/dev/null)
# The options recommended for an embedded library: no deprecated interfaces, no load_extension.
flags=(-O2 -DSQLITE_THREADSAFE=1 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_OMIT_DEPRECATED -DSQLITE_DQS=0)
for triplet in "${todo[@]}"; do
  prefix="$CORVEX_DEPS/$triplet"
  mkdir -p "$prefix/lib" "$prefix/include"
  $triplet-gcc-posix "${flags[@]}" -c "$src/bld/sqlite3.c" -o "$src/bld/sqlite3-$triplet.o"
  rm -f "$prefix/lib/libsqlite3.a"
  $triplet-ar rcs "$prefix/lib/libsqlite3.a" "$src/bld/sqlite3-$triplet.o"
  cp "$src/bld/sqlite3.h" "$src/bld/sqlite3ext.h" "$prefix/include/"
  touch "$prefix/.sqlite3-$VERSION"
done
rm -rf "$src"
