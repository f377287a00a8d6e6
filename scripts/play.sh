#!/usr/bin/env bash
# Builds the game and the course server, starts a local server on a free
# loopback port (its SQLite file in the game's data directory), points the
# game at it and stops the server when the game exits. Extra arguments go to
# the game.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build" -j"$(nproc)" --target driftgrid driftgrid-server

# The game's data directory, as the game finds it.
data="${DRIFTGRID_DATA_DIR:-${XDG_DATA_HOME:-$HOME/.local/share}/driftgrid}"
mkdir -p "$data"
run="$(mktemp -d)"
server_pid=""
stop_server() {
    if [ -n "$server_pid" ] && kill -0 "$server_pid" 2>/dev/null; then
        kill -TERM "$server_pid" 2>/dev/null || true
        wait "$server_pid" 2>/dev/null || true
    fi
    rm -rf "$run"
}
trap stop_server EXIT

# A local server has one player: every course shows in the public lists,
# verified or not.
"$root/build/tools/server/driftgrid-server" --host 127.0.0.1 --port 0 \
    --port-file "$run/port" --database "sqlite:$data/courses.db" --drain-seconds 0 \
    --log-format text --public-lists all >"$data/server.log" 2>&1 &
server_pid=$!
for _ in $(seq 1 100); do
    [ -s "$run/port" ] && break
    if ! kill -0 "$server_pid" 2>/dev/null; then
        echo "play.sh: the course server did not start; see $data/server.log" >&2
        exit 1
    fi
    sleep 0.05
done
[ -s "$run/port" ] || { echo "play.sh: the course server did not start in time" >&2; exit 1; }
port="$(cat "$run/port")"

status=0
"$root/build/driftgrid" --server "http://127.0.0.1:$port/" "$@" || status=$?
exit "$status"
