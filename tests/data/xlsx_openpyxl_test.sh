#!/usr/bin/env bash
# A workbook made by openpyxl is read by the runtime, and the workbook the runtime saves is read back
# by openpyxl. Usage: tests/data/xlsx_openpyxl_test.sh native|win64
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
mode=${1:-native}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
/usr/bin/python3 "$root/tests/data/make_book.py" make "$work/in.xlsx" || exit 1
case "$mode" in
  native) runner=("$root/build/native/corvex") ;;
  win64) runner=("${WINE64:-/usr/lib/wine/wine64}" "$root/build/win64/corvex.exe") ;;
esac
(cd "$work" && timeout 120 "${runner[@]}" "$root/tests/data/xlsx.scp" /IN=in.xlsx /OUT=out.xlsx </dev/null \
  >"$work/out" 2>"$work/err")
tr -d '\r' <"$work/out" >"$work/actual"
status=0
if ! cmp -s "$work/actual" "$root/tests/data/xlsx.out"; then
  echo "xlsx [$mode]: the runtime read the workbook wrongly"
  diff "$root/tests/data/xlsx.out" "$work/actual"
  head -c 2000 "$work/err"
  status=1
fi
/usr/bin/python3 "$root/tests/data/make_book.py" read "$work/out.xlsx" >"$work/py" 2>&1
if ! cmp -s "$work/py" "$root/tests/data/xlsx_expected_py.out"; then
  echo "xlsx [$mode]: openpyxl read the runtime's workbook wrongly"
  diff "$root/tests/data/xlsx_expected_py.out" "$work/py"
  status=1
fi
[ $status = 0 ] && echo "xlsx with openpyxl [$mode]: passed"
exit $status
