#!/usr/bin/env bash
# Installs everything the builds and the tests need on a Debian bookworm machine (as root).
# Idempotent: quick when everything is already there.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config python3 ccache
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix
  libgcrypt20-dev libgcrypt-mingw-w64-dev libz-mingw-w64-dev
  libpcre2-dev libgtest-dev googletest
  wine wine64 xvfb x11-utils xdotool
  libcurl4-openssl-dev openssl vsftpd nginx-light python3-aiosmtpd dovecot-pop3d
  nlohmann-json3-dev libpugixml-dev libzip-dev libsqlite3-dev unixodbc-dev tcl
  python3-openpyxl python3-xlwt postgresql odbc-postgresql
  python3-pil
  python3-opencv
  chromium
  clang libclang-rt-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# Cross-built libraries live outside the repository, built once per machine.
CORVEX_DEPS=${CORVEX_DEPS:-/var/cache/corvex-deps}
mkdir -p "$CORVEX_DEPS"
here=$(cd "$(dirname "$0")" && pwd)
for lib in "$here"/deps/*.sh; do
  [ -e "$lib" ] || continue
  CORVEX_DEPS="$CORVEX_DEPS" bash "$lib"
done
