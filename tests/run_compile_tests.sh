#!/usr/bin/env bash
# End-to-end checks of the container on one build: compile a script with options, inspect the blocks,
# run the result; and the marker texts never occur in the built runtime outside its identifier block.
# Usage: tests/run_compile_tests.sh native|win64|win32
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
mode=$1
tool="python3 $root/tests/container_tool.py"
pass=0
fail=0
check() {  # name, condition command...
  local name=$1
  shift
  if "$@"; then pass=$((pass + 1)); else fail=$((fail + 1)); echo "FAIL [$mode] $name"; fi
}

case "$mode" in
  native) exe="$root/build/native/corvex"; run=(timeout 60) ;;
  win64) exe="$root/build/win64/corvex.exe"; run=(timeout 60 "${WINE64:-/usr/lib/wine/wine64}") ;;
  win32) exe="$root/build/win32/corvex.exe"; run=() ;;
  *) echo "usage: $0 native|win64|win32" >&2; exit 2 ;;
esac

check "no marker texts in the runtime" $tool markers "$exe"
check "runtime starts with its identifier block only" test "$($tool blocks "$exe")" = "GUID"

if [ "$mode" != win32 ]; then
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  printf 'SOWriteLn>A=%%A%% B=%%B%% P=%%MACRO_PARMS%%\r\nExit>7\r\nSOWriteLn>not reached\r\n' >"$work/a.scp"
  (cd "$work" && "${run[@]}" "$exe" -COMPILE a.scp out.exe -QUIET -OPTS:/A=1 /B=two words </dev/null >/dev/null 2>&1)
  check "compile writes the executable" test -f "$work/out.exe"
  check "blocks in order" test "$($tool blocks "$work/out.exe")" = "GUID SCRIPT1 COMMANDLINE CDT"
  out=$(cd "$work" && "${run[@]}" "$work/out.exe" </dev/null 2>/dev/null | tr -d '\r')
  code=${PIPESTATUS[0]}
  (cd "$work" && "${run[@]}" "$work/out.exe" </dev/null >/dev/null 2>&1)
  code=$?
  check "compiled script output" test "$out" = "A=1 B=two words P=A=1 /B=two words"
  check "compiled script exit code" test "$code" = 7
  check "stored script not readable in the file" bash -c "! grep -q 'SOWriteLn' '$work/out.exe'"

  # Without options: no option block, empty parameter text.
  (cd "$work" && "${run[@]}" "$exe" -COMPILE a.scp plain.exe -QUIET </dev/null >/dev/null 2>&1)
  check "blocks without options" test "$($tool blocks "$work/plain.exe")" = "GUID SCRIPT1 CDT"
  out=$(cd "$work" && "${run[@]}" "$work/plain.exe" </dev/null 2>/dev/null | tr -d '\r')
  check "no parameters" test "$out" = "A=%A% B=%B% P="

  # Runtime switches among the options are not script parameters.
  (cd "$work" && "${run[@]}" "$exe" -COMPILE a.scp sw.exe -QUIET "-OPTS:-NOSTOPKEY /A=1" </dev/null >/dev/null 2>&1)
  out=$(cd "$work" && "${run[@]}" "$work/sw.exe" </dev/null 2>/dev/null | tr -d '\r')
  check "switches left out of the parameters" test "$out" = "A=1 B=%B% P=A=1"

  # -DEL deletes the script after a successful build, and only then.
  cp "$work/a.scp" "$work/d.scp"
  (cd "$work" && "${run[@]}" "$exe" -COMPILE d.scp d.exe -QUIET -DEL </dev/null >/dev/null 2>&1)
  check "-DEL builds" test -f "$work/d.exe"
  check "-DEL deletes the script" test ! -e "$work/d.scp"
  cp "$work/a.scp" "$work/e.scp"
  (cd "$work" && "${run[@]}" "$exe" -COMPILE e.scp "$work/missing/e.exe" -QUIET -DEL </dev/null >/dev/null 2>&1)
  check "-DEL keeps the script of a failed build" test -f "$work/e.scp"

  # A compiled executable cannot compile again: it runs its own script.
  (cd "$work" && "${run[@]}" "$work/plain.exe" -COMPILE a.scp again.exe -QUIET </dev/null >/dev/null 2>&1)
  check "stored script wins over -COMPILE" test ! -e "$work/again.exe"

  if [ "$mode" = win64 ]; then
    # Replacing the main icon rewrites the executable; the blocks must survive and the new icon's
    # image must be inside the result.
    python3 - "$work/new.ico" <<'PY'
import struct, sys
w = h = 16
xor = bytes([0x11, 0x22, 0x33, 0xFF]) * (w * h)
img = struct.pack('<IiiHHIIiiII', 40, w, h * 2, 1, 32, 0, len(xor) + 64, 0, 0, 0, 0) + xor + bytes(64)
open(sys.argv[1], 'wb').write(struct.pack('<HHH', 0, 1, 1) + struct.pack('<BBBBHHII', w, h, 0, 0, 1, 32, len(img), 22) + img)
PY
    (cd "$work" && "${run[@]}" "$exe" -COMPILE a.scp icon.exe -QUIET "-OPTS:/A=5 -ICON:new.ico" </dev/null >/dev/null 2>&1)
    check "blocks after icon replacement" test "$($tool blocks "$work/icon.exe")" = "GUID SCRIPT1 COMMANDLINE CDT"
    check "new icon inside" python3 -c "import sys; d=open('$work/icon.exe','rb').read(); sys.exit(0 if bytes([0x11,0x22,0x33,0xFF])*64 in d else 1)"
    out=$(cd "$work" && "${run[@]}" "$work/icon.exe" </dev/null 2>/dev/null | tr -d '\r')
    check "icon executable runs" test "$out" = "A=5 B=%B% P=A=5"
  fi

  if [ "$mode" = native ]; then
    err=$(cd "$work" && "$exe" -COMPILE a.scp "$work/missing/x.exe" -QUIET 2>&1 >/dev/null)
    check "missing destination folder" test "$err" = "Error: Destination Folder Does Not Exist."
    err=$(cd "$work" && "$exe" -COMPILE nothere.scp x.exe 2>&1 >/dev/null)
    check "missing script" test "$err" = "Error: nothere.scp does not exist."
  fi
fi
echo "compile tests [$mode]: $pass passed, $fail failed"
[ "$fail" = 0 ]
