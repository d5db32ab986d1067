#!/usr/bin/env bash
# Events, VBScript, DLL calls and imported commands end to end: scripts run by the 64-bit runtime under
# Wine print what they saw. Runs inside a Wine session (scripts/wine-env.sh started).
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
wine=${WINE64:-/usr/lib/wine/wine64}
build="$root/build/win64"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
pass=0
fail=0
winpath() { echo "Z:${1//\//\\}"; }

# run NAME EXPECTED SCRIPT: the script's output (line ends removed) must equal EXPECTED.
run() {
  local name=$1 expected=$2
  printf '%b' "$3" >"$work/$name.scp"
  local got
  got=$(cd "$work" && timeout 60 "$wine" "$work/corvex.exe" "$(winpath "$work/$name.scp")" 2>/dev/null | tr -d '\r')
  if [ "$got" = "$expected" ]; then
    pass=$((pass + 1))
  else
    fail=$((fail + 1))
    echo "FAIL events/ext: $name"
    echo "  expected: $expected"
    echo "  got:      $got"
  fi
}

# The runtime in a folder of its own, with an imports folder beside it.
cp "$build/corvex.exe" "$build/cx_test_dll.dll" "$work/"
mkdir -p "$work/imports"
cp "$build/cx_test_dll.dll" "$work/imports/cxtest.dll"
cat >"$work/imports/cxtest.ini" <<'INI'
[Initialization]
FunctionName=ImportInit
[Terminate]
FunctionName=ImportTerm
[Finalization]
FunctionName=ImportFin
[Greet]
FunctionName=Greeting
Parms=2
Parm1=BUFFER
Parm1_EOL=RESULT
[Plus2]
FunctionName=AddInts
Parms=2
INI
export CX_TEST_DLL_LOG
CX_TEST_DLL_LOG=$(winpath "$work/dll.log")

# Two blocks: the second keeps the first one's Sub and global; a Sub runs with and without arguments.
run vbscript "2|Hello Ann and Bob|a,b|34" \
  'VBSTART\r\nDim g\r\nSub Greet(a, b)\r\n  g = "Hello " & a & " and " & b\r\nEnd Sub\r\nVBEND\r\nVBEval>1+1,r\r\nVBRun>Greet,Ann,Bob\r\nVBEval>g,h\r\nVBEval>"a" & "," & "b",c\r\nVBSTART\r\nSub Twice\r\n  g = g & g\r\nEnd Sub\r\nVBEND\r\nVBRun>Twice\r\nVBEval>Len(g),n\r\nSOWriteLn>%r%|%h%|%c%|%n%\r\n'

run dll_system "ticks|1" \
  'LibFunc>kernel32.dll,GetTickCount,t\r\nIf>t>0\r\nSOWrite>ticks\r\nEndIf\r\nLibFunc>user32.dll,MessageBeep,b,0\r\nSOWriteLn>|%b%\r\n'

run dll_ours "42|7|abcd|4" \
  'LibLoad>cx_test_dll.dll,h\r\nLibFunc>h,AddInts,r,40,2\r\nLet>x=1\r\nLibFunc>h,SetRef,s,REF:x\r\nLet>buf_SIZE=4\r\nLet>buf=\r\nLibFunc>h,FillA,f,buf,4\r\nLibFuncW>h,FillW,w,buf,4\r\nLength>w_1,wl\r\nLibFree>h\r\nSOWriteLn>%r%|%s_1%|%f_1%|%wl%\r\n'

# A function that writes to address 0: the line's error (not shown here), the run goes on. Also a
# fault inside a system function that had linked its own exception frame (Wine's lstrlenA): the frame
# is unlinked with the abandoned call, or the next exception of the run would end it.
run dll_crash "3|Error Calling DLL: Access violation|Error Calling DLL: Access violation" \
  'Let>IGNOREERRORS=1\r\nLibFunc>cx_test_dll.dll,WriteNull,r,1\r\nLibFunc>kernel32,lstrlenA,n,0\r\nLibFunc>cx_test_dll.dll,AddInts,s,1,2\r\nMidStr>r,1,35,r\r\nMidStr>n,1,35,n\r\nSOWriteLn>%s%|%r%|%n%\r\n'

rm -f "$work/dll.log"
run imports "hello|5|x" \
  'Let>g=x\r\nGreet>g,0,res\r\nPlus2>2,3,sum\r\nPlus2>2,few\r\nSOWriteLn>%g%|%sum%|x\r\n'
# Loaded once at the start, finalised once at the end although the library added five sections.
if [ "$(tr -d '\r' <"$work/dll.log" 2>/dev/null | tr '\n' ' ')" = "init fin " ]; then
  pass=$((pass + 1))
else
  fail=$((fail + 1))
  echo "FAIL events/ext: import library load and end calls: $(tr '\n' ' ' <"$work/dll.log" 2>/dev/null)"
fi

# The subroutine field is resolved like the others: the flag variable must not be named like the
# subroutine (a variable hit would turn Hit into its value).
run pixel_event "pixel" \
  'GetPixelColor>0,0,c\r\nLet>seen=0\r\nONEvent>PIXEL_COLOR,0:0,%c%,Hit\r\nLet>k=0\r\nLabel>w\r\nWait>0.01\r\nLet>k=k+1\r\nIf>{(%seen%=0) AND (%k%<500)},w\r\nIf>seen=1\r\nSOWriteLn>pixel\r\nEndIf\r\nExit>0\r\nSRT>Hit\r\nLet>seen=1\r\nEND>Hit\r\n'

run window_event "opened|closed" \
  'Let>state=\r\nONEvent>WINDOW_OPEN,Untitled - Notepad,0,Opened\r\nRun>notepad.exe\r\nLet>k=0\r\nLabel>w\r\nWait>0.05\r\nLet>k=k+1\r\nIf>{(%state%<>"closed") AND (%k%<600)},w\r\nSOWriteLn>%seen%|%state%\r\nExit>0\r\nSRT>Opened\r\nLet>seen=opened\r\nCloseWindow>Untitled - Notepad\r\nWaitWindowClosed>Untitled - Notepad\r\nLet>state=closed\r\nEND>Opened\r\n'

echo "events/ext tests: $pass passed, $fail failed"
[ "$fail" = 0 ]
