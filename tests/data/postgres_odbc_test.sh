#!/usr/bin/env bash
# Runs tests/data/postgres.scp against a PostgreSQL server of its own: a fresh cluster in a temporary
# folder, owned by the unprivileged postgres account, listening on 127.0.0.1 only with a password
# login, stopped by its process id at the end.
# Usage: tests/data/postgres_odbc_test.sh native|win64
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
mode=${1:-native}
bin=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n1)
work=$(mktemp -d)
chmod 755 "$work"
pid=
cleanup() {
  [ -n "$pid" ] && kill -TERM "$pid" 2>/dev/null && while kill -0 "$pid" 2>/dev/null; do sleep 0.2; done
  rm -rf "$work"
}
trap cleanup EXIT

password=$(head -c 18 /dev/urandom | base64 | tr -d '/+=')
echo "$password" >"$work/pw"
chown postgres "$work" "$work/pw"
runuser -u postgres -- "$bin/initdb" -D "$work/data" -U postgres --auth=scram-sha-256 --pwfile="$work/pw" \
  -E UTF8 --locale=C.UTF-8 >"$work/initdb.log" 2>&1 || { cat "$work/initdb.log"; exit 1; }
port=$(/usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
runuser -u postgres -- "$bin/postgres" -D "$work/data" -h 127.0.0.1 -p "$port" -k "$work" \
  >"$work/server.log" 2>&1 &
for _ in $(seq 100); do
  [ -f "$work/data/postmaster.pid" ] && pid=$(head -n1 "$work/data/postmaster.pid")
  [ -n "$pid" ] && "$bin/pg_isready" -q -h 127.0.0.1 -p "$port" && break
  sleep 0.2
done
[ -n "$pid" ] || { echo "postgres did not start"; cat "$work/server.log"; exit 1; }

conn="Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=$port;Database=postgres;UID=postgres;PWD=$password"
case "$mode" in
  native) runner=("$root/build/native/corvex") ;;
  win64) runner=("${WINE64:-/usr/lib/wine/wine64}" "$root/build/win64/corvex.exe") ;;
esac
(cd "$work" && timeout 120 "${runner[@]}" "$root/tests/data/postgres.scp" "/CONN=$conn" </dev/null \
  >"$work/out" 2>"$work/err")
tr -d '\r' <"$work/out" >"$work/actual"
if cmp -s "$work/actual" "$root/tests/data/postgres.out"; then
  echo "postgres through ODBC [$mode]: passed"
else
  echo "postgres through ODBC [$mode]: FAILED"
  diff "$root/tests/data/postgres.out" "$work/actual"
  head -c 2000 "$work/err"
  exit 1
fi
