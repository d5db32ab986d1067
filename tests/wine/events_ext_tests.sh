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

# Attached dialog handlers: a form-text dialog's button, edit and close box, each clicked or changed by
# a second process as a user would, and its menu item chosen by the command the menu sends (Wine's
# menus cannot be read from another process); the handlers count what reached them.
tool="$build/corvex_testtool.exe"
q="'"
form="Dialog>F1\r\nobject F1: TForm\r\n  Caption = ${q}Handler Form${q}\r\n  ClientWidth = 300\r\n  ClientHeight = 200\r\n"\
"  object Menu1: tCXMainMenu\r\n    object File1: tCXMenuItem\r\n      Caption = ${q}File${q}\r\n"\
"      object Open1: tCXMenuItem\r\n        Caption = ${q}Open${q}\r\n      end\r\n    end\r\n  end\r\n"\
"  object B1: tCXButton\r\n    Left = 8\r\n    Top = 8\r\n    Width = 75\r\n    Height = 25\r\n    Caption = ${q}Go${q}\r\n  end\r\n"\
"  object E1: TEdit\r\n    Left = 8\r\n    Top = 40\r\n    Width = 120\r\n    Height = 21\r\n  end\r\nend\r\nEndDialog>F1\r\n"
handlers='Let>nclick=0\r\nLet>nopen=0\r\nLet>nchange=0\r\nLet>nclose=0\r\n'\
'AddDialogHandler>F1,B1,OnClick,Clicked(a,b)\r\nAddDialogHandler>F1,Open1,OnClick,Opened\r\n'\
'AddDialogHandler>F1,E1,OnChange,Changed\r\nAddDialogHandler>F1,,OnClose,Closed\r\nShow>F1\r\n'\
'LibFunc>user32,GetMenu,m,%F1.HANDLE%\r\nLibFunc>user32,GetSubMenu,s,m,0\r\nLibFunc>user32,GetMenuItemID,id,s,0\r\n'\
'LibFunc>user32,PostMessageW,r,%F1.HANDLE%,273,id,0\r\nSOWriteLn>ready\r\n'\
'Let>k=0\r\nLabel>w\r\nWait>0.05\r\nLet>k=k+1\r\nIf>{(%nclose%=0) AND (%k%<400)},w\r\n'\
'If>nchange>0\r\nLet>nchange=some\r\nEndIf\r\nSOWriteLn>click=%nclick% %Clicked_var_1%%Clicked_var_2% open=%nopen% change=%nchange% close=%nclose% action=%Closed_Action%\r\nExit>0\r\n'\
'SRT>Clicked\r\nLet>nclick=nclick+1\r\nEND>Clicked\r\nSRT>Opened\r\nLet>nopen=nopen+1\r\nEND>Opened\r\n'\
'SRT>Changed\r\nLet>nchange=nchange+1\r\nEND>Changed\r\nSRT>Closed\r\nLet>nclose=nclose+1\r\nEND>Closed\r\n'
printf '%b' "${form}${handlers}" >"$work/adh.scp"
(cd "$work" && timeout 60 "$wine" "$work/corvex.exe" "$(winpath "$work/adh.scp")" >"$work/adh.out" 2>/dev/null) &
adh_pid=$!
for _ in $(seq 1 300); do grep -q ready "$work/adh.out" 2>/dev/null && break; sleep 0.05; done
drive() { for _ in $(seq 1 50); do "$wine" "$tool" "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done; return 1; }
drive click 'Handler Form' Go
drive settext 'Handler Form' 0 typed
sleep 0.5
drive close 'Handler Form'
wait "$adh_pid"
got=$(tr -d '\r' <"$work/adh.out" | grep '^click=')
# The edit reports a change for the new text and the tool one more, as typing would: how many reach
# the handler is the control's business.
if [ "$got" = "click=1 ab open=1 change=some close=1 action=1" ]; then
  pass=$((pass + 1))
else
  fail=$((fail + 1))
  echo "FAIL events/ext: dialog handlers"
  echo "  got: $(tr -d '\r' <"$work/adh.out" | tr '\n' ' ')"
fi

echo "events/ext tests: $pass passed, $fail failed"
[ "$fail" = 0 ]
