#!/usr/bin/env bash
# Builds and runs the benchmarks and prints their figures. Usage: scripts/bench.sh [name...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh" native >/dev/null
cmake --build "$root/build/native" --target corvex_bench >/dev/null
echo "== native"
"$root/build/native/corvex_bench" "$@"
