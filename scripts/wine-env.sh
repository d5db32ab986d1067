# Sourced by the scripts that run the Windows build: a private virtual display (Xvfb, display number
# chosen by the server itself) and a private Wine prefix inside the build tree. Only what was started
# here is ended here.
WINE64=/usr/lib/wine/wine64
_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export WINEPREFIX=${WINEPREFIX:-$_root/build/wineprefix}
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEDEBUG=${WINEDEBUG:--all}
_xvfb_pid=""

wine_env_start() {
  local fdfile
  fdfile=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fdfile" >/dev/null 2>&1 &
  _xvfb_pid=$!
  # A loaded machine may take several seconds to start the server; without a display Wine would fall
  # back to a driver with no screen at all (1024x768, no input), and every desktop test would fail.
  for _ in $(seq 1 600); do
    [ -s "$fdfile" ] && break
    sleep 0.1
  done
  if [ ! -s "$fdfile" ]; then
    echo "wine-env: the virtual display did not start" >&2
    rm -f "$fdfile"
    return 1
  fi
  export DISPLAY=":$(head -n1 "$fdfile")"
  rm -f "$fdfile"
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$WINEPREFIX"
    "$WINE64" wineboot --init >/dev/null 2>&1 || true
    wineserver -w 2>/dev/null || true
  fi
  # The virtual display has no window manager: Wine would wait up to 2 s for one to confirm every
  # top-level window that is hidden (a message box closing, the main window at exit). Windows the
  # driver does not hand to a window manager are hidden at once.
  if ! grep -q '"Managed"="N"' "$WINEPREFIX/user.reg" 2>/dev/null; then
    "$WINE64" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 || true
    wineserver -w 2>/dev/null || true
  fi
  # The Wine server, and the programs it starts for the first Wine process of a session (services,
  # device drivers, the desktop window's process), keep that process's standard handles open until
  # they end; a test that reads a run's output from a pipe would then wait for them long after the
  # run has ended. They are started here once, writing nowhere, and stay until wine_env_stop.
  wineserver -p </dev/null >/dev/null 2>&1 || true
  "$WINE64" wineboot </dev/null >/dev/null 2>&1 || true
}

wine_env_stop() {
  # The wineserver of this prefix only (WINEPREFIX is ours), then our own display server.
  WINEPREFIX="$WINEPREFIX" wineserver -k 2>/dev/null || true
  if [ -n "$_xvfb_pid" ]; then
    kill "$_xvfb_pid" 2>/dev/null || true
    wait "$_xvfb_pid" 2>/dev/null || true
    _xvfb_pid=""
  fi
}

wine_run() { "$WINE64" "$@"; }
