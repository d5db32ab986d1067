#!/usr/bin/env bash
# Runs a script on the 64-bit Windows build under Wine, on a private virtual display, and shows what it
# writes. Usage: scripts/run-example.sh [script.scp] [parameters...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh" win64 >/dev/null
script=${1:-$root/examples/hello.scp}
shift || true
# shellcheck source=wine-env.sh
source "$root/scripts/wine-env.sh"
trap wine_env_stop EXIT
wine_env_start
set +e
wine_run "$root/build/win64/corvex.exe" "$script" "$@" | cat
code=${PIPESTATUS[0]}
echo "exit code: $code"
exit "$code"
