#!/usr/bin/env bash
# The XL commands on the spreadsheet application's automation object. Natively and where it is not
# registered, choosing it gives "ERR" handles. Under Wine a stand-in of ours (cx_fake_sheet_app.dll) is
# registered for the test's duration, and what it was asked to do is compared with what the script did.
# Usage: tests/data/xl_app_test.sh native|win64
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
mode=${1:-native}
work=$(mktemp -d)
wine=${WINE64:-/usr/lib/wine/wine64}
key='HKLM\Software\Classes\Excel.Application'
clsid='{9E3A51C4-0B7D-4E62-A1F8-3C5D7E9B2A40}'
registered=0
cleanup() {
  if [ $registered = 1 ]; then
    "$wine" reg delete "$key" /f >/dev/null 2>&1
    "$wine" reg delete "HKLM\\Software\\Classes\\CLSID\\$clsid" /f >/dev/null 2>&1
  fi
  rm -rf "$work"
}
trap cleanup EXIT
case "$mode" in
  native) runner=("$root/build/native/corvex") ;;
  win64) runner=("$wine" "$root/build/win64/corvex.exe") ;;
esac
status=0
run() {  # script, expected output
  (cd "$work" && CX_FAKE_SHEET_LOG="$work/log" timeout 120 "${runner[@]}" "$root/tests/data/$1" </dev/null \
    >"$work/out" 2>"$work/err")
  local code=$?
  tr -d '\r' <"$work/out" >"$work/actual"
  if [ $code != 0 ] || ! cmp -s "$work/actual" "$root/tests/data/$2"; then
    echo "spreadsheet application [$mode] $1: unexpected results (exit $code)"
    diff "$root/tests/data/$2" "$work/actual"
    head -c 2000 "$work/err"
    status=1
  fi
}
run xl_app_missing.scp xl_app_missing.out
if [ "$mode" = win64 ]; then
  dll=$root/build/win64/cx_fake_sheet_app.dll
  registered=1
  "$wine" reg add "$key\\CLSID" /ve /d "$clsid" /f >/dev/null 2>&1 &&
    "$wine" reg add "HKLM\\Software\\Classes\\CLSID\\$clsid\\InprocServer32" /ve /d "Z:${dll//\//\\}" /f >/dev/null 2>&1 &&
    "$wine" reg add "HKLM\\Software\\Classes\\CLSID\\$clsid\\InprocServer32" /v ThreadingModel /d Apartment /f >/dev/null 2>&1 ||
    { echo "spreadsheet application [$mode]: the stand-in could not be registered"; exit 1; }
  printf 'password:secret\nsheet:S\n1,1=inside\n' >"$work/locked.txt"
  run xl_app.scp xl_app.out
  if ! cmp -s "$work/log" "$root/tests/data/xl_app_calls.out"; then
    echo "spreadsheet application [$mode]: the application was asked for other things"
    diff "$root/tests/data/xl_app_calls.out" "$work/log"
    status=1
  fi
  tr -d '\r' <"$work/saved.txt" >"$work/saved"
  if ! printf 'sheet:Data\nsheet:Sheet1\n1,2=hello\n' | cmp -s - "$work/saved"; then
    echo "spreadsheet application [$mode]: the saved workbook differs"; cat "$work/saved"; status=1
  fi
fi
[ $status = 0 ] && echo "spreadsheet application [$mode]: passed"
exit $status
