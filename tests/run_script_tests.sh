#!/usr/bin/env bash
# Runs every script of tests/scripts on one build and compares its standard output and exit code with
# the expected ones: NAME.scp, NAME.out (expected output; each LF stands for the CR LF the runtime
# writes), NAME.code (exit code, default 0),
# NAME.args (parameters, optional), NAME.stdin (standard input, default none), NAME.err (lines standard
# error must hold, optional). Scripts whose first line is "// native-only" or "// windows-only"
# run on that build only.
# Usage: tests/run_script_tests.sh native|win64
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
mode=$1
case "$mode" in
  native) runner=("$root/build/native/corvex") ;;
  win64) runner=("${WINE64:-/usr/lib/wine/wine64}" "$root/build/win64/corvex.exe") ;;
  *) echo "usage: $0 native|win64" >&2; exit 2 ;;
esac

pass=0
fail=0
skip=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for scp in "$root"/tests/scripts/*.scp; do
  name=$(basename "$scp" .scp)
  first=$(head -n1 "$scp" | tr -d '\r')
  if { [ "$first" = "// native-only" ] && [ "$mode" != native ]; } ||
     { [ "$first" = "// windows-only" ] && [ "$mode" = native ]; }; then
    skip=$((skip + 1))
    continue
  fi
  args=()
  [ -f "${scp%.scp}.args" ] && read -r -a args <"${scp%.scp}.args"
  expected_code=0
  [ -f "${scp%.scp}.code" ] && expected_code=$(tr -d '[:space:]' <"${scp%.scp}.code")
  input=/dev/null
  [ -f "${scp%.scp}.stdin" ] && input="${scp%.scp}.stdin"
  (cd "$work" && timeout 120 "${runner[@]}" "$scp" "${args[@]}" <"$input" >"$work/$name.stdout" 2>"$work/$name.stderr")
  code=$?
  missing_err=
  if [ -f "${scp%.scp}.err" ]; then
    while IFS= read -r want; do
      grep -qF -- "$want" "$work/$name.stderr" || missing_err="$missing_err[$want]"
    done <"${scp%.scp}.err"
  fi
  # Lines end in CR LF on every build: the expected files hold LF, which stands for CR LF.
  perl -pe 's/\n/\r\n/' "${scp%.scp}.out" >"$work/$name.expected"
  if [ "$code" = "$expected_code" ] && [ -z "$missing_err" ] && cmp -s "$work/$name.stdout" "$work/$name.expected"; then
    pass=$((pass + 1))
  else
    fail=$((fail + 1))
    echo "FAIL [$mode] $name: exit code $code (expected $expected_code)${missing_err:+; standard error lacks $missing_err}"
    diff -u "$work/$name.expected" "$work/$name.stdout" | cat -A | head -20
    head -5 "$work/$name.stderr"
  fi
done
echo "script tests [$mode]: $pass passed, $fail failed, $skip skipped"
[ "$fail" = 0 ]
