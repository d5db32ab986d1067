#!/usr/bin/env bash
# The control commands under Wine against our target program's controls (edits, buttons, a check box,
# a list view with sub-items, a tree view with a collapsed branch, a toolbar, a menu bar), compared
# with what the target logs, and the tree search against Wine's regedit. Image search on
# the screen: a painted quadrant found where the target reports it.
# Runs inside a Wine session (scripts/wine-env.sh started).
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
wine=${WINE64:-/usr/lib/wine/wine64}
exe="$root/build/win64/corvex.exe"
target="$root/build/win64/target_app.exe"
suite=controls
keep_var=CONTROLS_TESTS_KEEP
# shellcheck source=check_lib.sh
source "$root/tests/wine/check_lib.sh"
# As winpath, for script texts that printf %b reads (each backslash doubled).
winesc() { local p; p=$(winpath "$1"); printf '%s' "${p//\\/\\\\}"; }
target() {
  local name=$1
  shift
  "$wine" "$target" "$(winpath "$work/$name.log")" "$@" >/dev/null 2>&1 &
  pids+=($!)
  for _ in $(seq 1 300); do
    grep -q '^ready' "$work/$name.log" 2>/dev/null && return 0
    sleep 0.05
  done
  echo "target $name did not start"
  return 1
}
run() {
  local name=$1 text=$2
  shift 2
  # A UTF-8 mark, so that the non-ASCII texts of the scripts are read as written.
  { printf '\xEF\xBB\xBF'; printf '%b' "$text"; } >"$work/$name.scp"
  (cd "$work" && timeout 120 "$wine" "$exe" "$work/$name.scp" "$@" >"$work/$name.out" 2>/dev/null)
}
expect() { printf '%b' "$2" >"$work/$1.expected"; }

# --- Buttons, check boxes, texts, FindObject, menus, toolbar, list and tree ---------------------------
target ctl top "Controls Main" 50 50 700 500 menu "File|Open=101|Recent>|One=111|Two=112|<|Save=102;Edit|Copy=201" \
  toolbar 3 edit "first edit" 10 40 200 24 edit "second; edit" 10 70 200 24 button "  Press Me " 10 100 100 30 \
  check "Tick Box" 10 140 100 24 \
  listview "Alpha:a1:a2|Größe:g1|beta:b1:Zweite Spalte|Beta Two:x" 230 40 300 150 \
  tree "Root+|>Child One|>Child Two|>>Grandchild|Ünïcode|Last" 230 200 300 200
script='Let>w=Controls Main\n'
script+='GetControlText>%w%,Edit,1,a\nGetControlText>%w%,Edit,2,b\nGetControlText>%w%,Edit,3,c\nGetControlText>No Such Window,Edit,1,d\nSOWriteLn>[%a%] [%b%] [%c%] [%d%]\n'
script+='GetWindowHandle>%w%,h\nFindObject>%h%,Edit,second; edit,0,oh,lft,tp,rgt,btm,ox\nSOWriteLn>find [%ox%]\nFindObject>%h%,Edit,,2,oh,lft,tp,rgt,btm,ox\nLet>wd={%rgt%-%lft%}\nSOWriteLn>find [%ox%] %wd%\n'
script+='SetControlText>%w%,Edit,2,changed text\nGetControlText>%w%,Edit,2,b\nSOWriteLn>[%b%]\n'
script+='SetObjectText>%oh%,by handle\nGetControlText>%w%,Edit,2,b\nSOWriteLn>[%b%]\n'
script+='GetCheckBox>%w%,Tick Box,k\nSetCheckBox>%w%,Tick Box,true\nGetCheckBox>%w%,Tick Box,k2\nGetCheckBox>%w%,tick box,k3\nSOWriteLn>check %k% %k2% %k3%\n'
script+='PushButton>%w%,Press Me\nPushButton>%w%,press me\nWait>0.3\n'
for q in "Alpha,0,0,0" "beta,0,0,1" "BETA,0,0,0" "beta,0,1,0" "grö,0,1,0" "b1,1,0,1" "zweite,2,1,0" "nothing,0,0,0"; do
  script+="GetListItem>%w%,SysListView32,0,$q,li,lh\nSOWriteLn>list $q %li%\n"
done
script+='GetListItem>%w%,NoSuchClass,0,Alpha,0,0,0,li,lh\nSOWriteLn>list none %li% %lh%\n'
for q in "Root,0,0" "Child Two,0,1" "Grandchild,0,0" "ünï,1,0" "last,0,0" "Last,0,1"; do
  script+="GetTreeNode>%w%,SysTreeView32,0,$q,ti,th\nSOWriteLn>tree $q %ti%\n"
done
script+='Toolbar>%w%,0,1\nGetCursorPos>cx,cy\nSOWriteLn>cursor %cx% %cy%\n'
run ctl "$script"
expect ctl '[first edit] [second; edit] [##NOSUCHOBJECT##] [##NOSUCHWINDOW##]\nfind [second; edit]\nfind [second; edit] 200\n[changed text]\n[by handle]\ncheck 0 1 -1\n'
for q in "Alpha,0,0,0 0" "beta,0,0,1 2" "BETA,0,0,0 2" "beta,0,1,0 2" "grö,0,1,0 1" "b1,1,0,1 2" "zweite,2,1,0 2" "nothing,0,0,0 -1"; do
  printf 'list %s\n' "$q" >>"$work/ctl.expected"
done
printf 'list none -1 0\n' >>"$work/ctl.expected"
for q in "Root,0,0 0" "Child Two,0,1 2" "Grandchild,0,0 -1" "ünï,1,0 3" "last,0,0 4" "Last,0,1 4"; do
  printf 'tree %s\n' "$q" >>"$work/ctl.expected"
done
head -n -1 "$work/ctl.out" >"$work/ctl.main"
same "control texts, FindObject, check box, list and tree searches" "$work/ctl.expected" "$work/ctl.main"
# The button was clicked once (the caption with other letter case does not match): the window got its
# notification. (Menus of other processes cannot be read under Wine: SelectMenu is tested on a window
# of the unit tests' own process.)
check "one click of the trimmed caption" "[ \$(grep -c '^WM_COMMAND Controls_Main 0 ' '$work/ctl.log') = 1 ]"
read -r ox oy _ _ < <(awk '$1 == "origin" && $2 == "Controls_Main" { print $3, $4, $5, $6 }' "$work/ctl.log")
read -r _ cx cy < <(tail -n 1 "$work/ctl.out" | tr -d '\r')
check "toolbar: mouse over the second button ($cx,$cy; client at $ox,$oy)" \
  "[ $cx -gt $((ox + 20)) ] && [ $cx -lt $((ox + 300)) ] && [ $cy -ge $oy ] && [ $cy -lt $((oy + 40)) ]"

# --- regedit: its tree view and list view -------------------------------------------------------------
# regedit opens at the key it showed last: first at none, so that its branches stay collapsed.
"$wine" reg delete 'HKCU\Software\Microsoft\Windows\CurrentVersion\Applets\Regedit' /v LastKey /f >/dev/null 2>&1
"$wine" regedit >/dev/null 2>&1 &
pids+=($!)
run regedit 'Let>WW_TIMEOUT=30\nWaitWindowOpen>Registry Editor\nWait>1\nGetTreeNode>Registry Editor,SysTreeView32,0,HKEY_CURRENT_USER,0,0,ti,th\nGetTreeNode>Registry Editor,SysTreeView32,0,Software,0,0,tj,th\nIf>ti>0\nSOWriteLn>tree found\nEndif\nIf>th>0\nSOWriteLn>tree handle\nEndif\nSOWriteLn>collapsed %tj%\nCloseWindow>Registry Editor\nWaitWindowClosed>Registry Editor\n'
expect regedit 'tree found\ntree handle\ncollapsed -1\n'
same "regedit tree" "$work/regedit.expected" "$work/regedit.out"
# Then at a key with values; its list view holds them, whose texts regedit hands over as pointers to its
# own strings (not copied into the request's buffer).
"$wine" reg add 'HKCU\Software\Microsoft\Windows\CurrentVersion\Applets\Regedit' /v LastKey \
  /d 'HKEY_LOCAL_MACHINE\System\CurrentControlSet\Control\Session Manager\Environment' /f >/dev/null 2>&1
"$wine" regedit >/dev/null 2>&1 &
pids+=($!)
run reglist 'Let>WW_TIMEOUT=30\nWaitWindowOpen>Registry Editor\nWait>1\nGetListItem>Registry Editor,SysListView32,0,(Default),0,0,0,li,lh\nSOWriteLn>default value %li%\nGetListItem>Registry Editor,SysListView32,0,ComSpec,0,0,0,li,lh\nIf>li>0\nSOWriteLn>named value found\nEndif\nCloseWindow>Registry Editor\n'
expect reglist 'default value 0\nnamed value found\n'
same "regedit list view" "$work/reglist.expected" "$work/reglist.out"

# --- Accessibility: the target's own accessible tree ---------------------------------------------------
target acc top "Access Main" 100 100 400 320 accessible
read -r ax ay _ _ < <(awk '$1 == "origin" && $2 == "Access_Main" { print $3, $4, $5, $6 }' "$work/acc.log")
run acc 'UIA>Access Main,L\nSOWrite>%L%\nUIG>Access Main,Name,V,P\nSOWriteLn>[%V%] [%P%]\nUIP>Access Main,Inner,P\nSOWriteLn>[%P%]\nUIC>Access Main,Save\nUIS>Access Main,Name,Zed\nUIZ>Access Main,Status\nUIF>Access Main,Open\nUIC>Access Main,name\n'
{
  printf 'Toolbar= [%d,%d,200x30]\n Open= [%d,%d,40x30]\n Save= [%d,%d,40x30]\n' $ax $ay $ax $ay $((ax + 40)) $ay
  printf 'Form= [%d,%d,300x200]\n Name=Ann [%d,%d,100x20]\n Name=Bob [%d,%d,100x20]\n' $ax $((ay + 40)) $((ax + 10)) $((ay + 50)) $((ax + 10)) $((ay + 80))
  printf '  Inner= [%d,%d,10x10]\nStatus=Ready [%d,%d,300x20]\n' $((ax + 5)) $((ay + 5)) $ax $((ay + 250))
  printf '[Ann|Bob] [%d,%d,100,20|%d,%d,100,20]\n[%d,%d,10,10]\n' $((ax + 10)) $((ay + 50)) $((ax + 10)) $((ay + 80)) $((ax + 5)) $((ay + 5))
} >"$work/acc.expected"
same "accessible list, values and positions" "$work/acc.expected" "$work/acc.out"
grep '^acc ' "$work/acc.log" >"$work/acc.actions"
printf 'acc default Save\nacc value Name=Zed\nacc select 2 Status\nacc select 1 Open\n' >"$work/acc.actions.expected"
same "accessible actions on the first match only" "$work/acc.actions.expected" "$work/acc.actions"

# --- Screen text capture through our capture library (GetWord.dll beside the runtime) -------------------
target txt top "Text Main" 800 600 300 200 button "Label One" 10 10 100 24 edit "Edit Two" 10 40 100 24
read -r tx ty _ _ < <(awk '$1 == "origin" && $2 == "Text_Main" { print $3, $4, $5, $6 }' "$work/txt.log")
run txt "GetTextInit\nGetWindowTextEx>Text Main,t\nSOWriteLn>%t%\nGetTextPos>^Edit T,L,T,R,B\nSOWriteLn>pos %L% %T%\nGetTextAtPoint>$((tx + 15)),$((ty + 15)),w,p\nSOWriteLn>at [%w%]\nLet>WST_TIMEOUT=5\nWaitScreenText>Label One\nSOWriteLn>wait %WST_RESULT%\nLet>WST_TIMEOUT=0.5\nWaitScreenText>Not Shown Anywhere\nSOWriteLn>wait %WST_RESULT%\n"
printf 'Text Main\nLabel One\nEdit Two\npos %d %d\nat [Label One]\nwait TRUE\nwait FALSE\n' $((tx + 10)) $((ty + 40)) >"$work/txt.expected"
same "window labels, text position, text at a point, waits" "$work/txt.expected" "$work/txt.out"

# --- Image search on the screen and in a window ---------------------------------------------------------
target img top "Image Target" 200 150 200 100 quad 255 65280 16711680 65535
read -r ix iy iw ih < <(awk '$1 == "origin" && $2 == "Image_Target" { print $3, $4, $5, $6 }' "$work/img.log")
/usr/bin/python3 -c "
from PIL import Image
Image.new('RGB', (20, 10), (0, 0, 255)).save('$work/blue.bmp')
im = Image.new('RGB', (20, 10), (0, 0, 255)); im.putpixel((19, 9), (1, 2, 3)); im.save('$work/odd.bmp')
q = Image.new('RGB', (20, 20))
for x in range(20):
    for y in range(20):
        q.putpixel((x, y), [(255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 0)][(x >= 10) + 2 * (y >= 10)])
q.save('$work/quad.bmp')"
run img "FindImagePos>$(winesc "$work/blue.bmp"),SCREEN,0,0,X,Y,N\nSOWriteLn>screen %N% %X_0% %Y_0%\nFindImagePos>$(winesc "$work/blue.bmp"),WINDOW:Image Target,0,0,X,Y,N\nSOWriteLn>window %N% %X_0% %Y_0%\nFindImagePos>$(winesc "$work/odd.bmp"),SCREEN,0,0,X,Y,N\nSOWriteLn>odd %N%\nLet>WSI_TIMEOUT=1\nWaitScreenImage>$(winesc "$work/odd.bmp")\nSOWriteLn>wait %WSI_RESULT% %WSI_TIMEDOUT%\nWaitScreenImage>$(winesc "$work/blue.bmp")\nSOWriteLn>wait %WSI_RESULT% %WSI_TIMEDOUT%\n"
# The blue quadrant is the bottom left one: (0, ih/2) .. (iw/2, ih) of the client area.
bx=$ix
by=$((iy + ih / 2))
check "blue quadrant found on the screen at its top left ($(head -1 "$work/img.out" | tr -d '\r'))" \
  "head -1 '$work/img.out' | tr -d '\r' | grep -qx 'screen [0-9]* $bx $by'"
check "the same in the window, in screen coordinates" "sed -n 2p '$work/img.out' | tr -d '\r' | grep -qx 'window [0-9]* $bx $by'"
check "an image not on the screen: 0, and the wait times out" \
  "sed -n 3,4p '$work/img.out' | tr -d '\r' | tr '\n' '|' | grep -qx 'odd 0|wait 0 TRUE|'"
# The four quadrants meet at the client area's centre: the own matcher and the external library
# (built with the project, beside the runtime) both find them there.
run quad "FindImagePos>$(winesc "$work/quad.bmp"),SCREEN,0,0,X,Y,N\nSOWriteLn>own %N% %X_0% %Y_0%\nFindImagePos>$(winesc "$work/quad.bmp"),SCREEN,0.9,0,X,Y,N,CCOEFF\nSOWriteLn>ext %N% %X_0% %Y_0%\n"
printf 'own 1 %d %d\next 1 %d %d\n' $((ix + iw / 2 - 10)) $((iy + ih / 2 - 10)) $((ix + iw / 2 - 10)) $((iy + ih / 2 - 10)) >"$work/quad.expected"
same "a four-colour needle by the own matcher and by the external library" "$work/quad.expected" "$work/quad.out"
check "a wait for a shown image ends at once" "sed -n 5p '$work/img.out' | tr -d '\r' | grep -qx 'wait [1-9][0-9]* FALSE'"

echo "controls tests: $pass passed, $fail failed"
[ "$fail" = 0 ]
