#!/usr/bin/env bash
# Installs what is missing, builds the three targets and runs every test: unit tests natively and
# under Wine, script tests and container tests on the native and the 64-bit Windows build, and the
# checks of the 32-bit build that do not need to run it.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

bash scripts/setup.sh || exit 1
bash scripts/build.sh || exit 1

passed=0
failed=0
# Every step has a time bound: a run that stops too late (or never) fails its step instead of hanging CI.
step_limit=${CORVEX_STEP_LIMIT:-1200}
step() {  # name, command...
  local name=$1
  shift
  echo "=== $name"
  if timeout --kill-after=30 "$step_limit" "$@"; then
    passed=$((passed + 1))
  else
    local code=$?
    failed=$((failed + 1))
    [ "$code" = 124 ] && echo "=== TIMED OUT after ${step_limit}s: $name"
    echo "=== FAILED: $name"
  fi
}

step "unit tests (native)" build/native/corvex_tests --gtest_brief=1
step "script tests (native)" tests/run_script_tests.sh native
step "container tests (native)" tests/run_compile_tests.sh native
step "PostgreSQL through ODBC (native)" tests/data/postgres_odbc_test.sh native
step "xlsx with openpyxl (native)" tests/data/xlsx_openpyxl_test.sh native
step "xls with xlwt (native)" tests/data/xls_xlwt_test.sh native
step "spreadsheet application chosen (native)" tests/data/xl_app_test.sh native
step "container tests (win32, not run)" tests/run_compile_tests.sh win32
step "internet transfers (native, local servers)" /usr/bin/python3 tests/net/run_net_tests.py native
step "browser automation (native, chromium and a local server)" /usr/bin/python3 tests/browser/run_browser_tests.py native
step "command reference is current" bash scripts/check_reference.sh
# Every fuzz target for a bounded time, two at a time; a finding fails the step.
step "fuzz targets build (native, clang with sanitizers)" bash scripts/fuzz.sh build
step "fuzz targets (native, ${CORVEX_FUZZ_SECONDS:-40} s each)" bash scripts/fuzz.sh all "${CORVEX_FUZZ_SECONDS:-40}"

# shellcheck source=wine-env.sh
source scripts/wine-env.sh
trap wine_env_stop EXIT
wine_env_start
step "unit tests (win64 under Wine)" "$WINE64" build/win64/corvex_tests.exe --gtest_brief=1
step "script tests (win64 under Wine)" tests/run_script_tests.sh win64
step "container tests (win64 under Wine)" tests/run_compile_tests.sh win64
step "stop and pause keys (win64 under Wine)" tests/wine/stop_key_tests.sh
step "internet transfers (win64 under Wine, local servers)" /usr/bin/python3 tests/net/run_net_tests.py win64
step "browser automation (win64 under Wine, the host's chromium)" /usr/bin/python3 tests/browser/run_browser_tests.py win64
step "PostgreSQL through ODBC (win64 under Wine)" tests/data/postgres_odbc_test.sh win64
step "xlsx with openpyxl (win64 under Wine)" tests/data/xlsx_openpyxl_test.sh win64
step "xls with xlwt (win64 under Wine)" tests/data/xls_xlwt_test.sh win64
step "spreadsheet application over automation (win64 under Wine, a stand-in)" tests/data/xl_app_test.sh win64
step "message, input and custom dialogs (win64 under Wine)" tests/wine/dialog_tests.sh
step "windows, mouse and screen (win64 under Wine)" tests/wine/desktop_tests.sh
step "controls, image search (win64 under Wine)" tests/wine/controls_tests.sh
step "events, VBScript and DLL calls (win64 under Wine)" tests/wine/events_ext_tests.sh
wine_env_stop
trap - EXIT

echo "test steps: $passed passed, $failed failed"
[ "$failed" = 0 ]
