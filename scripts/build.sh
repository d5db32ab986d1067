#!/usr/bin/env bash
# Builds the three targets: build/native, build/win64 and build/win32 (configure once, then incremental).
# Usage: scripts/build.sh [native] [win64] [win32]   (default: all three)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
export CORVEX_DEPS=${CORVEX_DEPS:-/var/cache/corvex-deps}
targets=("$@")
((${#targets[@]})) || targets=(native win64 win32)
jobs=$(nproc)

for t in "${targets[@]}"; do
  dir="$root/build/$t"
  if [ ! -f "$dir/build.ninja" ]; then
    case "$t" in
      native) cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null ;;
      win64) cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
               -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-win64.cmake" >/dev/null ;;
      win32) cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
               -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-win32.cmake" >/dev/null ;;
      *) echo "unknown target $t" >&2; exit 2 ;;
    esac
  fi
  echo "build: $t"
  cmake --build "$dir" -j "$jobs"
done
