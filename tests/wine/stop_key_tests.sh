#!/usr/bin/env bash
# The stop and pause keys under Wine, pressed by a second process: Shift+Esc ends a wait and an open
# message box, Pause holds the script until pressed again, -NOSTOPKEY leaves the keys alone, and a
# close message to the main window stops the script. The limits only catch a stop that never comes:
# the machines are shared, so no latency is asserted here.
# Runs inside a Wine session (scripts/wine-env.sh started).
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
wine=${WINE64:-/usr/lib/wine/wine64}
exe="$root/build/win64/corvex.exe"
tool="$root/build/win64/corvex_testtool.exe"
suite="stop keys"
keep_var=STOP_KEY_TESTS_KEEP
# shellcheck source=check_lib.sh
source "$root/tests/wine/check_lib.sh"

# start NAME SCRIPT-TEXT [ARGS...]: runs the script in the background, output in $work/NAME.out.
start() {
  local name=$1 text=$2
  shift 2
  printf '%b' "$text" >"$work/$name.scp"
  timeout 60 "$wine" "$exe" "$work/$name.scp" "$@" >"$work/$name.out" 2>/dev/null &
  pid=$!
  pids+=("$pid")
  for _ in $(seq 1 200); do
    grep -q ready "$work/$name.out" 2>/dev/null && return 0
    sleep 0.05
  done
  return 1
}
# begin NAME SCRIPT-TEXT [ARGS...]: start, counted as a failure when the script never says it is ready.
begin() {
  start "$@"
  check "$1 starts and says ready" "[ $? = 0 ]"
}
# ended_within SECONDS: the background run has ended within that time.
ended_within() {
  local limit=$1 t=0
  while kill -0 "$pid" 2>/dev/null; do
    sleep 0.1
    t=$((t + 1))
    if [ "$t" -ge $((limit * 10)) ]; then kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; return 1; fi
  done
  wait "$pid" 2>/dev/null
  return 0
}

begin wait 'SOWriteLn>ready\r\nWait>30\r\nSOWriteLn>after\r\n'
sleep 0.3
"$wine" "$tool" keys stop
check "Shift+Esc ends a 30-second wait" "ended_within 15"
check "the line after the wait does not run" "! grep -q after '$work/wait.out'"

begin box 'SOWriteLn>ready\r\nCRX>a\r\nSOWriteLn>after\r\n'
"$wine" "$tool" wait Tarvane 10000
check "an error box is open" "[ \$? = 0 ] && kill -0 $pid"
"$wine" "$tool" keys stop
check "Shift+Esc ends the script while a message box is open" "ended_within 15"
check "nothing runs after the box" "! grep -q after '$work/box.out'"

# The error box's two answers: OK goes on with the next line, Abort stops the script.
for answer in OK '&Abort'; do
  begin "answer$answer" 'SOWriteLn>ready\r\nCRX>a\r\nSOWriteLn>after\r\n'
  "$wine" "$tool" wait Tarvane 10000
  for _ in $(seq 1 20); do
    "$wine" "$tool" click Tarvane "$answer" && break
    sleep 0.1
  done
  if [ "$answer" = OK ]; then
    check "OK in the error box goes on" "ended_within 15 && grep -q after '$work/answer$answer.out'"
  else
    check "Abort in the error box stops the script" "ended_within 15 && ! grep -q after '$work/answer$answer.out'"
  fi
done

begin pause 'SOWriteLn>ready\r\nLet>i=0\r\nWhile>i<30\r\nLet>i=i+1\r\nSOWriteLn>%i%\r\nWait>0.1\r\nEndWhile\r\nSOWriteLn>done\r\n'
sleep 0.5
"$wine" "$tool" keys pause
sleep 0.5
n1=$(wc -l <"$work/pause.out")
sleep 1
n2=$(wc -l <"$work/pause.out")
check "Pause holds the script" "[ $n1 = $n2 ] && kill -0 $pid && ! grep -q done '$work/pause.out'"
"$wine" "$tool" keys pause
check "Pause again lets it finish" "ended_within 10 && grep -q done '$work/pause.out'"

begin nostop 'SOWriteLn>ready\r\nWait>1.5\r\nSOWriteLn>after\r\n' -NOSTOPKEY
sleep 0.3
"$wine" "$tool" keys stop
check "-NOSTOPKEY: the keys were sent" "[ $? = 0 ]"
check "-NOSTOPKEY: Shift+Esc has no effect" "ended_within 10 && grep -q after '$work/nostop.out'"

begin close 'SOWriteLn>ready\r\nWait>30\r\nSOWriteLn>after\r\n'
sleep 0.3
for _ in $(seq 1 20); do
  "$wine" "$tool" close "Shift+Esc To Stop" && break
  sleep 0.1
done
check "a close message stops the script" "ended_within 15 && ! grep -q after '$work/close.out'"

# The application title becomes the main window's caption: a close message sent to the window by its
# new caption stops the script.
begin title 'Let>APP_TITLE=Nightly job\r\nSOWriteLn>ready\r\nWait>30\r\nSOWriteLn>after\r\n'
for _ in $(seq 1 20); do
  "$wine" "$tool" close "Nightly job" && break
  sleep 0.1
done
check "the main window is captioned with APP_TITLE" "ended_within 15 && ! grep -q after '$work/title.out'"

echo "stop key tests: $pass passed, $fail failed"
[ "$fail" = 0 ]
