#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, address and undefined-behaviour sanitizers) in build/fuzz
# and runs them.
#   scripts/fuzz.sh TARGET [seconds]   one target (default 60 s)
#   scripts/fuzz.sh all [seconds]      every target, two at a time (CI: fails on the first finding)
#   scripts/fuzz.sh build              builds every target, runs none
#   scripts/fuzz.sh list               the target names
# Seeds come from fuzz/corpus/TARGET (read only); what a run learns is kept in build/fuzz/corpus/TARGET
# and a finding is written to build/fuzz/findings/. Each run prints its executions and exec/s.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir="$root/build/fuzz"
targets=()
for f in "$root"/fuzz/*.cpp; do
  n=$(basename "$f" .cpp)
  [ "$n" = fuzz_support ] || targets+=("$n")
done

what=${1:-}
seconds=${2:-60}
if [ -z "$what" ]; then
  echo "usage: scripts/fuzz.sh TARGET|all|build|list [seconds]" >&2
  exit 2
fi
if [ "$what" = list ]; then
  printf '%s\n' "${targets[@]}"
  exit 0
fi

launcher=()
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$(dirname "$root")}
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
# The fuzz targets read text and files: the commands that drive the desktop, the network and other
# programs are left out of this build, which keeps its first compile short.
exclude='/(desktop/(KeyFeeder|SendKeys|key_feed|keyboard_commands|mouse_commands|screen_|wait_command|window_commands|window_listing|window_waits|desktop_wait)'
exclude+='|dialogs/(dialog_commands|dialog_define|dialog_window|input|message)|ext/'
exclude+='|host/(check_mode|compile_mode|handler_tables|host_events|icon_file|main_form|startup)'
exclude+='|net/(curl_path|ftp_|http_|local_files|online_check|pop3_|smtp_|telnet_|transfer)'
exclude+='|data/(aes_gcm|crypto_commands|db_|format_commands|lib_path|stream_cipher|zip_commands)'
exclude+='|system/(clipboard_|environment_|file_commands|folder_commands|ini_commands|process_|program_|registry_))'
if [ ! -f "$dir/build.ninja" ]; then
  cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVEX_FUZZ=ON \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ "-DCORVEX_EXCLUDE=$exclude" "${launcher[@]}" >/dev/null || exit 1
fi
if [ "$what" = all ] || [ "$what" = build ]; then
  run=("${targets[@]}")
else
  [ -f "$root/fuzz/$what.cpp" ] || { echo "no fuzz target $what (scripts/fuzz.sh list)" >&2; exit 2; }
  run=("$what")
fi
cmake --build "$dir" -j "$(nproc)" --target "${run[@]/#/fuzz_}" >/dev/null || {
  cmake --build "$dir" -j 1 --target "${run[@]/#/fuzz_}" 2>&1 | tail -40
  exit 1
}

[ "$what" = build ] && exit 0

mkdir -p "$dir/findings" "$dir/logs"
one() {  # target seconds
  local t=$1 s=$2 args=()
  mkdir -p "$dir/corpus/$t"
  [ -f "$root/fuzz/dict/$t.dict" ] && args+=("-dict=$root/fuzz/dict/$t.dict")
  local seeds=()
  [ -d "$root/fuzz/corpus/$t" ] && seeds+=("$root/fuzz/corpus/$t")
  "$dir/fuzz/fuzz_$t" -max_total_time="$s" -rss_limit_mb=2048 -timeout=10 -max_len=8192 -print_final_stats=1 \
    -artifact_prefix="$dir/findings/$t-" "${args[@]}" "$dir/corpus/$t" "${seeds[@]}" >"$dir/logs/$t.log" 2>&1
  local code=$?
  local runs rate
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$dir/logs/$t.log" | tail -1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$dir/logs/$t.log" | tail -1)
  if [ "$code" = 0 ]; then
    printf 'fuzz %-16s ok       %10s runs %7s exec/s\n' "$t" "${runs:-?}" "${rate:-?}"
  else
    printf 'fuzz %-16s FINDING  (exit %s) see %s\n' "$t" "$code" "$dir/logs/$t.log"
    grep -m1 -A12 -E '^==[0-9]+==ERROR|runtime error|deadly signal|timeout' "$dir/logs/$t.log" | head -30
  fi
  return "$code"
}

failed=0
if [ "${#run[@]}" = 1 ]; then
  one "${run[0]}" "$seconds" || failed=1
else
  # Two at a time: the machine has two cores.
  i=0
  while [ $i -lt ${#run[@]} ]; do
    one "${run[$i]}" "$seconds" &
    a=$!
    b=
    if [ $((i + 1)) -lt ${#run[@]} ]; then
      one "${run[$((i + 1))]}" "$seconds" &
      b=$!
    fi
    wait "$a" || failed=1
    [ -n "$b" ] && { wait "$b" || failed=1; }
    i=$((i + 2))
  done
fi
exit "$failed"
