#!/usr/bin/env bash
# Builds the three targets: build/native, build/win64 and build/win32 (configure once, then incremental).
# Usage: scripts/build.sh [native] [win64] [win32]   (default: all three)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
export CORVEX_DEPS=${CORVEX_DEPS:-/var/cache/corvex-deps}
targets=("$@")
((${#targets[@]})) || targets=(native win64 win32)
jobs=$(nproc)
# ccache, when the machine has it, makes the builds of several work trees of one machine share objects.
launcher=()
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$(dirname "$root")}
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

for t in "${targets[@]}"; do
  dir="$root/build/$t"
  if [ ! -f "$dir/build.ninja" ]; then
    case "$t" in
      native) cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" >/dev/null ;;
      win64) cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" \
               -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-win64.cmake" >/dev/null ;;
      win32) cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" \
               -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-win32.cmake" >/dev/null ;;
      *) echo "unknown target $t" >&2; exit 2 ;;
    esac
  fi
  echo "build: $t"
  cmake --build "$dir" -j "$jobs"
done
