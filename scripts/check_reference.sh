#!/usr/bin/env bash
# Checks that docs/commands.md is what tools/command_reference prints now (CI); with --update,
# rewrites it. Needs the native build.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
tool="$root/build/native/command_reference"
[ -x "$tool" ] || { echo "check_reference: build the native target first (scripts/build.sh native)" >&2; exit 1; }
now=$(mktemp)
trap 'rm -f "$now"' EXIT
"$tool" "$root/tools/command_summaries.txt" >"$now" || exit 1
if [ "${1:-}" = --update ]; then
  cp "$now" "$root/docs/commands.md"
  echo "docs/commands.md updated"
  exit 0
fi
if ! cmp -s "$now" "$root/docs/commands.md"; then
  echo "docs/commands.md is not current: run bash scripts/check_reference.sh --update" >&2
  diff -u "$root/docs/commands.md" "$now" | head -30 >&2
  exit 1
fi
echo "docs/commands.md is current"
