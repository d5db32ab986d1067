# Sourced by the Wine test scripts: a scratch folder removed at the end (kept when ${KEEP_VAR} is set),
# the programs started meanwhile ended by their ids, and the pass/fail counting of their checks.
# The sourcing script sets suite (the name in its messages) and keep_var first.
work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  if [ -n "${!keep_var:-}" ]; then echo "kept $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT
pass=0
fail=0
# check NAME CONDITION: the shell condition holds. A sourcing script may define on_fail to show what
# helps to understand a failure (it runs after the FAIL line).
check() {
  if eval "$2"; then
    pass=$((pass + 1))
  else
    fail=$((fail + 1))
    echo "FAIL $suite: $1"
    if declare -F on_fail >/dev/null; then on_fail; fi
  fi
}
# same NAME EXPECTED-FILE ACTUAL-FILE: the two agree line by line (CR removed).
same() {
  if diff <(tr -d '\r' <"$2") <(tr -d '\r' <"$3") >"$work/diff" 2>&1; then
    pass=$((pass + 1))
  else
    fail=$((fail + 1))
    echo "FAIL $suite: $1"
    head -30 "$work/diff"
  fi
}
winpath() { printf 'Z:%s' "${1//\//\\}"; }
