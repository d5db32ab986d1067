#!/usr/bin/env bash
# Builds and runs the benchmarks and prints their figures, natively and (with --win64) for the 64-bit
# Windows build under Wine. Usage: scripts/bench.sh [--win64] [name...]; the name "net" runs only the
# downloads from local servers against the curl tool (bench/net_bench.py), which every full run ends with.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
win64=0
if [ "${1:-}" = --win64 ]; then
  win64=1
  shift
fi
net=0
names=()
for a in "$@"; do
  if [ "$a" = net ]; then net=1; else names+=("$a"); fi
done
[ $# = 0 ] && net=1
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh" native >/dev/null
cmake --build "$root/build/native" --target corvex_bench >/dev/null
echo "== native"
if [ $# = 0 ] || ((${#names[@]})); then
  "$root/build/native/corvex_bench" "${names[@]}"
fi
if [ "$net" = 1 ]; then /usr/bin/python3 "$root/bench/net_bench.py" native; fi
if [ "$win64" = 1 ]; then
  bash "$root/scripts/build.sh" win64 >/dev/null
  cmake --build "$root/build/win64" --target corvex_bench >/dev/null
  # The Python loop runs natively beside the Wine run; its time makes the Wine figure comparable.
  # The best of five runs, as the benchmark takes the best of its own runs.
  CORVEX_PYTHON_LOOP_SECONDS=$(python3 -c "import time
b=1e9
for r in range(5):
    t=time.perf_counter()
    i=0
    while True:
        i=i+1
        if not i<1000000: break
    b=min(b,time.perf_counter()-t)
print(b)")
  export CORVEX_PYTHON_LOOP_SECONDS
  # shellcheck source=wine-env.sh
  source "$root/scripts/wine-env.sh"
  trap wine_env_stop EXIT
  wine_env_start
  echo "== win64 under Wine"
  if [ $# = 0 ] || ((${#names[@]})); then
    "$WINE64" "$root/build/win64/corvex_bench.exe" "${names[@]}"
  fi
  if [ "$net" = 1 ]; then WINE64="$WINE64" /usr/bin/python3 "$root/bench/net_bench.py" win64; fi
fi
