#!/usr/bin/env bash
# Message and input boxes, Ask and custom dialogs under Wine, driven by a second process as a user
# would: it finds the window, types into it, presses its buttons; the script prints what it received.
# Runs inside a Wine session (scripts/wine-env.sh started).
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
wine=${WINE64:-/usr/lib/wine/wine64}
exe="$root/build/win64/corvex.exe"
tool="$root/build/win64/corvex_testtool.exe"
suite=dialogs
keep_var=DIALOG_TESTS_KEEP
# shellcheck source=check_lib.sh
source "$root/tests/wine/check_lib.sh"
# A failed check shows what the script of the case printed.
on_fail() { if [ -n "${name:-}" ]; then sed 's/^/  | /' "$work/$name.out"; fi; }

# start NAME SCRIPT-TEXT: runs the script in the background, output in $work/NAME.out; returns when it
# has printed "ready".
start() {
  name=$1
  printf '%b' "$2" >"$work/$name.scp"
  timeout 60 "$wine" "$exe" "$work/$name.scp" >"$work/$name.out" 2>/dev/null &
  pid=$!
  pids+=("$pid")
  for _ in $(seq 1 300); do
    grep -q ready "$work/$name.out" 2>/dev/null && return 0
    sleep 0.05
  done
  return 1
}
finished() {  # the background run ends within 20 s
  local t=0
  while kill -0 "$pid" 2>/dev/null; do
    sleep 0.1
    t=$((t + 1))
    if [ "$t" -ge 200 ]; then kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; return 1; fi
  done
  wait "$pid" 2>/dev/null
  return 0
}
has() { grep -qF -- "$1" "$work/$name.out"; }
tool() { "$wine" "$tool" "$@" | tr -d '\r'; }
# retry COMMAND...: the window may not be there yet.
retry() {
  for _ in $(seq 1 50); do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  return 1
}

# ---- Message windows -----------------------------------------------------------------------------
start msg 'Message>first\r\nMessage>second, with a comma\r\nSOWriteLn>ready\r\nWait>20\r\n'
check "two messages share one window" "[ \"\$(tool count 'Tarvane Message')\" = 1 ]"
check "the shared window shows the second text" "[ \"\$(tool text 'Tarvane Message' 0)\" = 'second, with a comma' ]"
kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null

start multi 'Let>MSG_MULTI=1\r\nLet>APP_TITLE=Multi\r\nMessage>one\r\nMessage>two\r\nSOWriteLn>ready\r\nWait>20\r\n'
check "MSG_MULTI=1 opens a window per message" "[ \"\$(tool count 'Multi Message')\" = 2 ]"
kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null

# A modal message closes the shared window that is open without waiting and takes its place; once it
# is closed, later messages share one window again (the old window's end must not forget the new one).
start shared 'Message>free\r\nSOWriteLn>ready\r\nMessageModal>modal\r\nMessage>c\r\nMessage>d\r\nSOWriteLn>shown\r\nWait>20\r\n'
retry tool wait 'Tarvane Message' 100
sleep 0.3
check "MessageModal replaces the open shared window" "[ \"\$(tool count 'Tarvane Message')\" = 1 ] && [ \"\$(tool text 'Tarvane Message' 0)\" = modal ]"
retry tool click 'Tarvane Message' '&OK'
for _ in $(seq 1 50); do has shown && break; sleep 0.1; done
check "after it, messages share one window again" "[ \"\$(tool count 'Tarvane Message')\" = 1 ]"
kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null

start modal 'SOWriteLn>ready\r\nMessageModal>wait for me\r\nSOWriteLn>after\r\n'
retry tool wait 'Tarvane Message' 100
sleep 0.3
check "MessageModal waits" "! has after"
retry tool click 'Tarvane Message' '&OK'
check "OK closes it and the script goes on" "finished && has after"

# ---- Input and Ask -------------------------------------------------------------------------------
start input 'SOWriteLn>ready\r\nInput>v,Your name:,Bob\r\nSOWriteLn>[%v%]\r\n'
retry tool wait 'Tarvane Input' 100
check "the default is in the edit" "[ \"\$(tool text 'Tarvane Input' 0)\" = Bob ]"
tool settext 'Tarvane Input' 0 'Ann Lee'
retry tool click 'Tarvane Input' OK
check "OK stores what was typed" "finished && has '[Ann Lee]'"

start cancel 'Let>v=old\r\nSOWriteLn>ready\r\nInput>v,Name\r\nSOWriteLn>[%v%]\r\n'
retry tool click 'Tarvane Input' Cancel
check "Cancel stores the empty string" "finished && has '[]'"

start timeout 'Let>v=old\r\nLet>INPUT_TIMEOUT=300\r\nSOWriteLn>ready\r\nInput>v,Name,x\r\nSOWriteLn>[%v%]\r\n'
check "the input time-out stores the empty string" "finished && has '[]'"

start ask 'SOWriteLn>ready\r\nAsk>Go on?,r\r\nSOWriteLn>%r%\r\n'
retry tool click Tarvane '&Yes'
check "Ask answered Yes stores YES" "finished && has YES"

start askno 'SOWriteLn>ready\r\nAsk>Go on?,r\r\nSOWriteLn>%r%\r\n'
retry tool click Tarvane '&No'
check "Ask answered No stores NO" "finished && has NO"

start askt 'Let>ASK_TIMEOUT=500\r\nSOWriteLn>ready\r\nAsk>Go on?,r\r\nSOWriteLn>%r%\r\n'
check "the Ask time-out answers YES" "finished && has YES"

start stopinput 'Let>v=old\r\nSOWriteLn>ready\r\nInput>v,Name\r\nSOWriteLn>after\r\n'
retry tool wait 'Tarvane Input' 100
tool keys stop
check "the stop key ends the script while an input box is open" "finished && ! has after"

# ---- Keyword-notation dialogs --------------------------------------------------------------------
kw='Dialog>Dlg1\r\nCAPTION=Test %who%\r\nWIDTH=320\r\nHEIGHT=240\r\nEDIT=e1,10,10,100,%name%\r\n'\
'LISTBOX=lb,10,40,100,60,a%CRLF%b%CRLF%c\r\nCHECKBOX=ck,Tick,10,110,100,FALSE\r\n'\
'RADIOGROUP=rg,Pick,130,80,120,80,x%CRLF%y,0\r\nBUTTON=OK,150,10,75,25,1\r\nBUTTON=Cancel,150,40,75,25,2\r\n'\
'TABBOOK=tb,10,170,200,60\r\nTABPAGE=One\r\nTABPAGE=Two\r\nENDTABBOOK\r\nEndDialog>Dlg1\r\nLet>who=Ann\r\nLet>name=Bob\r\n'
start kwmodal "${kw}"'If>{%Dlg1.HANDLE%>0}\r\nIf>{%Dlg1.tbPage1.HANDLE%<>%Dlg1.tbPage2.HANDLE%}\r\nSOWriteLn>handles\r\nEndIf\r\nEndIf\r\n'\
'SOWriteLn>ready\r\nShow>Dlg1,r\r\nSOWriteLn>r=%r% e1=%Dlg1.e1% lb=%Dlg1.lb% ck=%Dlg1.ck% rg=%Dlg1.rg%\r\n'\
'GetDialogProperty>Dlg1,e1,Text,t\r\nLet>name=later\r\nSOWriteLn>template=%t%\r\nGetDialogProperty>Dlg1,e1,Nothing,v\r\nSOWriteLn>%v%\r\n'
retry tool wait 'Test Ann' 100
check "handle variables name real, distinct windows" "has handles"
check "the edit shows its template resolved" "[ \"\$(tool text 'Test Ann' 0)\" = Bob ]"
tool settext 'Test Ann' 0 Zed
tool select 'Test Ann' 0 b
tool check 'Test Ann' Tick
tool check 'Test Ann' y
retry tool click 'Test Ann' OK
check "a modal Show stores the button's result and ties the variables" "finished && has 'r=1 e1=Zed lb=b ck=True rg=y'"
check "the edit holds its template again" "has 'template=later'"
check "an unknown property reads NO_SUCH_PROPERTY" "has NO_SUCH_PROPERTY"

# A list's scroll width follows its font; setting the items it already holds clears the selection,
# as new items do.
start listfont 'Dialog>S1\r\nCAPTION=Scroll\r\nLISTBOX=lb,10,10,60,60,a rather long item%CRLF%b\r\nEndDialog>S1\r\n'\
'GetDialogProperty>S1,lb,ScrollWidth,w1\r\nSetDialogObjectFont>S1,lb,Arial,20,0,0\r\nGetDialogProperty>S1,lb,ScrollWidth,w2\r\n'\
'If>{%w2%>%w1%}\r\nSOWriteLn>wider\r\nEndIf\r\nSetDialogProperty>S1,lb,ItemIndex,1\r\n'\
'SetDialogProperty>S1,lb,Items,a rather long item%CRLF%b\r\nGetDialogProperty>S1,lb,ItemIndex,i\r\nSOWriteLn>index=%i%\r\nSOWriteLn>ready\r\n'
check "a list's scroll width follows a larger font" "finished && has wider"
check "setting a list's own items again clears its selection" "has index=-1"

start kwfree 'Dialog>D2\r\nCAPTION=Free\r\nBUTTON=Go,10,10,75,25,5\r\nEndDialog>D2\r\nShow>D2\r\nGetDialogAction>D2,a\r\nSOWriteLn>first=%a%\r\n'\
'SOWriteLn>ready\r\nLabel>l1\r\nWait>0.05\r\nGetDialogAction>D2,a\r\nIf>a=0,l1\r\nSOWriteLn>clicked=%a%\r\nResetDialogAction>D2\r\n'\
'Label>l2\r\nWait>0.05\r\nGetDialogAction>D2,a\r\nIf>a=0,l2\r\nSOWriteLn>closed=%a%\r\n'
retry tool click Free Go
sleep 0.3
tool close Free
check "a dialog shown without waiting reports 0, the click's result, then 2 when closed" \
  "finished && has first=0 && has clicked=5 && has closed=2"

start kwclose "${kw}"'SOWriteLn>ready\r\nShow>Dlg1,r\r\nSOWriteLn>r=%r%\r\n'
retry tool wait 'Test Ann' 100
tool close 'Test Ann'
check "the close box ends a modal Show with 2" "finished && has r=2"

start kwstop "${kw}"'SOWriteLn>ready\r\nShow>Dlg1,r\r\nSOWriteLn>after\r\n'
retry tool wait 'Test Ann' 100
tool keys stop
check "the stop key ends the script while a dialog is open" "finished && ! has after"

# A run's dialogs close when the run ends, whether or not Exit ran: a Macro is a run of its own.
printf '%b' 'Dialog>Inner\r\nCAPTION=Inner\r\nBUTTON=OK,10,10,75,25,1\r\nEndDialog>Inner\r\nShow>Inner\r\nIf>{%Inner.HANDLE%>0}\r\nSOWriteLn>inner shown\r\nEndIf\r\n' >"$work/inner.scp"
start runend 'Macro>%SCRIPT_DIR%\\inner.scp\r\nSOWriteLn>ready\r\nWait>20\r\n'
check "a dialog left open by a run is closed when the run ends" "has 'inner shown' && [ \"\$(tool count Inner)\" = 0 ]"
kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null

# ---- Form-text dialogs and properties --------------------------------------------------------------
form='Dialog>F1\r\nobject F1: TForm\r\n  Caption = '"'"'Form One'"'"'\r\n  ClientWidth = 300\r\n  ClientHeight = 200\r\n'\
'  object Edit1: TEdit\r\n    Left = 8\r\n    Top = 8\r\n    Width = 120\r\n    Height = 21\r\n    Text = '"'"'hello'"'"'\r\n  end\r\n'\
'  object CheckBox1: TCheckBox\r\n    Left = 8\r\n    Top = 40\r\n    Width = 97\r\n    Height = 17\r\n    Caption = '"'"'Box'"'"'\r\n  end\r\n'\
'  object B1: tCXButton\r\n    Left = 150\r\n    Top = 8\r\n    Width = 75\r\n    Height = 25\r\n    Caption = '"'"'Done'"'"'\r\n    ModalResult = 1\r\n  end\r\n'\
'  object L1: tCXListBox\r\n    Left = 8\r\n    Top = 70\r\n    Width = 100\r\n    Height = 60\r\n    Items.Strings = (\r\n      '"'"'p'"'"'\r\n      '"'"'q'"'"')\r\n  end\r\n'\
'end\r\nEndDialog>F1\r\n'
props='SetDialogProperty>F1,Edit1,Left,33\r\nGetDialogProperty>F1,Edit1,Left,p1\r\n'\
'SetDialogProperty>F1,CheckBox1,Checked,True\r\nGetDialogProperty>F1,CheckBox1,Checked,p2\r\n'\
'SetDialogProperty>F1,,Caption,Form, renamed\r\nGetDialogProperty>F1,,Caption,p3\r\n'\
'SetDialogProperty>F1,B1,BrowseStyle,fbSave\r\nGetDialogProperty>F1,B1,BrowseStyle,p4\r\n'\
'SetDialogObjectFont>F1,Edit1,Arial,12,1,255\r\nSetDialogObjectFont>F1,Edit1,Arial,12,2,255\r\nGetDialogProperty>F1,Edit1,Font.Style,p5\r\n'\
'SetDialogProperty>F1,L1,SelectedIndex,1\r\nGetDialogProperty>F1,L1,SelectedItems,p6\r\nGetDialogProperty>F1,L1,Text,p7\r\n'\
'SetDialogObjectVisible>F1,Edit1,yes\r\nGetDialogProperty>F1,Edit1,Visible,p8\r\n'\
'SOWriteLn>p1=%p1% p2=%p2% p3=%p3% p4=%p4% p5=%p5% p6=%p6% p8=%p8%\r\n'
start formmodal "${form}${props}"'SOWriteLn>ready\r\nShow>F1,r\r\nSOWriteLn>r=%r%\r\n'
check "property round trips of every kind" \
  "has 'p1=33 p2=True p3=Form, renamed p4=fbSave p5=[fsBold,fsItalic] p6=q p8=False'"
retry tool click 'Form, renamed' Done
check "a button with a modal result ends the modal Show" "finished && has r=1"

# A dialog with OnTaskBar has no owner and a task-bar button of its own; showing it hides the program's.
task='Dialog>T1\r\nobject T1: TForm\r\n  Caption = '"'"'Task Form'"'"'\r\n  OnTaskBar = True\r\nend\r\nEndDialog>T1\r\n'
start taskbar "${task}"'Show>T1\r\nSOWriteLn>ready\r\nWait>20\r\n'
check "OnTaskBar: an application window without owner" "tool info 'Task Form' | grep -Eq 'visible=1 .*owner=0+ appwindow=1'"
check "OnTaskBar: the program's own window is hidden" "tool info 'Shift+Esc To Stop' | grep -q 'visible=0'"
kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null
start notask 'Dialog>T2\r\nobject T2: TForm\r\n  Caption = '"'"'Owned Form'"'"'\r\nend\r\nEndDialog>T2\r\nShow>T2\r\nSOWriteLn>ready\r\nWait>20\r\n'
check "without OnTaskBar the dialog is owned by the program's window" \
  "tool info 'Owned Form' | grep -Eq 'owner=0*[1-9a-fA-F][0-9a-fA-F]* appwindow=0' && tool info 'Shift+Esc To Stop' | grep -q 'visible=1'"
kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null

# The HTML viewer shows the document's text; the property reads back what was written.
html='Dialog>H1\r\nobject H1: TForm\r\n  Caption = '"'"'Html Form'"'"'\r\n  object V1: tCXHTMLViewer\r\n    Left = 8\r\n    Top = 8\r\n'\
'    Width = 200\r\n    Height = 100\r\n  end\r\nend\r\nEndDialog>H1\r\n'
start htmlview "${html}"'SetDialogProperty>H1,V1,HTML,<h1>Title</h1><p>a &amp; <b>b</b></p><ul><li>x</li></ul>\r\n'\
'GetDialogProperty>H1,V1,HTML,h\r\nSOWriteLn>h=%h%\r\nShow>H1\r\nSOWriteLn>ready\r\nWait>20\r\n'
check "the HTML property reads back as written" "has 'h=<h1>Title</h1><p>a &amp; <b>b</b></p><ul><li>x</li></ul>'"
check "the viewer shows the rendered text" "[ \"\$(tool text 'Html Form' 0)\" = \"\$(printf 'Title\n\na & b\n\n\xe2\x80\xa2 x')\" ]"
kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null

# The folder browser of a button, cancelled: the file name becomes empty.
browse='Dialog>B1\r\nobject B1: TForm\r\n  Caption = '"'"'Browse Form'"'"'\r\n  object Btn: tCXButton\r\n    Caption = '"'"'Pick'"'"'\r\n'\
'    BrowseStyle = fbFolder\r\n    Filename = '"'"'C:\\windows'"'"'\r\n  end\r\nend\r\nEndDialog>B1\r\n'
start browsecancel "${browse}"'SOWriteLn>ready\r\nSetDialogProperty>B1,Btn,DoBrowse,True\r\nGetDialogProperty>B1,Btn,Filename,f\r\n'\
'GetDialogProperty>B1,Btn,DoBrowse,d\r\nSOWriteLn>f=[%f%] d=%d%\r\n'
retry tool wait 'Browse for Folder' 100
retry tool click 'Browse for Folder' Cancel
check "a cancelled folder browse leaves an empty file name" "finished && has 'f=[] d=False'"

echo "dialog tests: $pass passed, $fail failed"
[ "$fail" = 0 ]
