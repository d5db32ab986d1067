#!/usr/bin/env bash
# Binary (.xls) workbooks written by xlwt are read by the runtime; damaged ones are reported as
# errors of the line. Usage: tests/data/xls_xlwt_test.sh native|win64
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
mode=${1:-native}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
/usr/bin/python3 "$root/tests/data/make_xls.py" "$work" || exit 1
case "$mode" in
  native) runner=("$root/build/native/corvex") ;;
  win64) runner=("${WINE64:-/usr/lib/wine/wine64}" "$root/build/win64/corvex.exe") ;;
esac
(cd "$work" && timeout 120 "${runner[@]}" "$root/tests/data/xls.scp" </dev/null >"$work/out" 2>"$work/err")
code=$?
tr -d '\r' <"$work/out" >"$work/actual"
if [ $code != 0 ] || ! cmp -s "$work/actual" "$root/tests/data/xls.out"; then
  echo "xls [$mode]: the runtime read the workbooks wrongly (exit $code)"
  diff "$root/tests/data/xls.out" "$work/actual"
  head -c 2000 "$work/err"
  exit 1
fi
echo "xls with xlwt [$mode]: passed"
