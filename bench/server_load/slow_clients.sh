#!/usr/bin/env bash
# Slow clients against driftgrid-server on SQLite, pinned to two cores:
#   1. list pages alone: wrk -t2 -c8 and -c256 (lists.lua);
#   2. then 3,000 connections that send nothing and 70 that send a header
#      line every 8 s (slow_clients.py), kept open for the whole phase (the
#      server closes each at its head deadline, and it is opened again);
#      meanwhile /healthz (healthz.lua, wrk -t1 -c8) and list pages (-c8);
#   3. after they leave: the server's threads, memory (VmRSS) and open
#      descriptors against what they were before them.
# Not part of scripts/test.sh: it takes minutes and prints figures, it
# asserts nothing.
#
#   bench/server_load/slow_clients.sh
# Settings: COURSES (20000), RUNS (300000), PLAYERS (2000), DURATION (20s),
# IDLE (3000), TRICKLE (70), INTERVAL (8), SERVER_CPUS (0,1), LOAD_CPUS (2,3),
# SLOW_CPUS (4: the slow clients' own core), SERVER_BIN (the build's
# driftgrid-server; another binary compares), SERVER_ARGS (more options),
# SEED_DIR (a folder for the seeded database: reused when it has one, kept
# when it had none).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
courses="${COURSES:-20000}"
runs="${RUNS:-300000}"
players="${PLAYERS:-2000}"
duration="${DURATION:-20s}"
idle="${IDLE:-3000}"
trickle="${TRICKLE:-70}"
interval="${INTERVAL:-8}"
server_cpus="${SERVER_CPUS:-0,1}"
load_cpus="${LOAD_CPUS:-2,3}"
slow_cpus="${SLOW_CPUS:-4}"
read -r -a server_args <<<"${SERVER_ARGS:-}"

for tool in wrk taskset python3; do
    command -v "$tool" >/dev/null || { echo "slow_clients.sh needs $tool" >&2; exit 1; }
done
if [ -z "${SERVER_BIN:-}" ]; then
    cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build "$root/build" -j"$(nproc)" --target driftgrid-server driftgrid-course >/dev/null
fi
server_bin="${SERVER_BIN:-$root/build/tools/server/driftgrid-server}"

work="$(mktemp -d)"
server_pid=""
slow_pid=""
stop_server() {
    if [ -n "$server_pid" ]; then
        kill -TERM "$server_pid" 2>/dev/null || true
        wait "$server_pid" 2>/dev/null || true
        server_pid=""
    fi
}
cleanup() {
    [ -z "$slow_pid" ] || kill "$slow_pid" 2>/dev/null || true
    stop_server
    rm -rf "$work"
}
trap cleanup EXIT

# start_server [taskset cpus]: sets server_pid and port.
start_server() {
    local cpus="${1:-}"
    rm -f "$work/port"
    local pin=()
    [ -z "$cpus" ] || pin=(taskset -c "$cpus")
    "${pin[@]}" "$server_bin" --port 0 --port-file "$work/port" --database "sqlite:$work/courses.db" \
        --rate-limits off --public-lists all --drain-seconds 0 "${server_args[@]}" \
        >/dev/null 2>"$work/server.err" &
    server_pid=$!
    for _ in $(seq 200); do
        [ -s "$work/port" ] && break
        sleep 0.05
    done
    if [ ! -s "$work/port" ]; then
        cat "$work/server.err" >&2
        exit 1
    fi
    port="$(cat "$work/port")"
}

# What the server holds: threads, resident memory, open descriptors.
snapshot() {
    local threads rss fds
    threads="$(awk '/^Threads:/ {print $2}' "/proc/$server_pid/status")"
    rss="$(awk '/^VmRSS:/ {print $2}' "/proc/$server_pid/status")"
    fds="$(find "/proc/$server_pid/fd" -mindepth 1 -maxdepth 1 | wc -l)"
    printf '%-34s threads %4s  VmRSS %7s kB  descriptors %5s\n' "$1" "$threads" "$rss" "$fds"
}

seed="${SEED_DIR:-}"
if [ -n "$seed" ] && [ -s "$seed/courses.db" ] && [ -s "$seed/players.txt" ]; then
    echo "== seeded database from $seed"
    cp "$seed/courses.db" "$work/courses.db"
    cp "$seed/players.txt" "$seed/course.b64" "$work/"
else
    echo "== seeding $players players, $courses courses, $runs runs"
    start_server
    python3 "$here/seed.py" --url "http://127.0.0.1:$port" --out "$work" \
        --players "$players" --courses "$courses" --runs "$runs" \
        --course-tool "$root/build/tools/course_tool/driftgrid-course"
    stop_server
    if [ -n "$seed" ]; then
        mkdir -p "$seed"
        cp "$work/courses.db" "$work/players.txt" "$work/course.b64" "$seed/"
    fi
fi

start_server "$server_cpus"
url="http://127.0.0.1:$port"
lists() {
    taskset -c "$load_cpus" wrk -t2 -c"$1" -d"$duration" --latency -s "$here/lists.lua" "$url" -- \
        "$work/players.txt" "$courses" | grep -E '^(requests/s|2xx)'
}
taskset -c "$load_cpus" wrk -t2 -c8 -d5s -s "$here/lists.lua" "$url" -- \
    "$work/players.txt" "$courses" >/dev/null
echo "== list pages, wrk -t2 -c8 -d$duration, server on cpus $server_cpus"
lists 8
echo "== list pages, wrk -t2 -c256 -d$duration"
lists 256
sleep 6  # the load's connections have closed
snapshot "before the slow clients:"

echo "== $idle idle and $trickle trickling connections (a header line every ${interval} s)"
seconds="${duration%s}"
taskset -c "$slow_cpus" python3 "$here/slow_clients.py" --port "$port" --idle "$idle" \
    --trickle "$trickle" --interval "$interval" --duration "$((2 * seconds + 20))" \
    --ready "$work/ready" &
slow_pid=$!
for _ in $(seq 600); do
    [ -f "$work/ready" ] && break
    sleep 0.1
done
# Past the first head deadline: the server is closing and they are coming back.
sleep 12
snapshot "with the slow clients:"
echo "== /healthz with them, wrk -t1 -c8 -d$duration"
taskset -c "$load_cpus" wrk -t1 -c8 -d"$duration" --latency -s "$here/healthz.lua" "$url" -- \
    "$work/players.txt" | grep -E '^(requests/s|2xx)'
echo "== list pages with them, wrk -t2 -c8 -d$duration"
lists 8
wait "$slow_pid" || true
slow_pid=""
sleep 8  # past the keep-alive time and the lingering closes
snapshot "after the slow clients left:"
