#!/usr/bin/env bash
# Load figures for driftgrid-server on SQLite and on PostgreSQL: seeds each
# with players, courses and runs through the server itself, then runs wrk
# against a server pinned to two cores:
#   lists: wrk -t2 -c8 -d30s --latency, list pages only (lists.lua), then
#          the same at -c256
#   mixed: wrk -t2 -c200 -d30s --timeout 10s --latency, lists, fetches, runs
#          and uploads (mixed.lua)
# Not part of scripts/test.sh: it takes minutes and prints figures, it
# asserts nothing.
#
#   bench/server_load/run.sh [sqlite] [postgresql]      (both by default)
# Settings: COURSES (20000), RUNS (300000), PLAYERS (2000), DURATION (30s),
# SERVER_CPUS (0,1), LOAD_CPUS (2,3), DRIFTGRID_PG_FSYNC (on here),
# MIXED_THREADS (the server's --threads for each mixed run: "default 64";
# "default" leaves the option out, so the server takes as many as its
# database has connections).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
courses="${COURSES:-20000}"
runs="${RUNS:-300000}"
players="${PLAYERS:-2000}"
duration="${DURATION:-30s}"
server_cpus="${SERVER_CPUS:-0,1}"
load_cpus="${LOAD_CPUS:-2,3}"
read -r -a mixed_threads <<<"${MIXED_THREADS:-default 64}"
backends=("$@")
[ ${#backends[@]} -gt 0 ] || backends=(sqlite postgresql)

for tool in wrk taskset python3 psql; do
    command -v "$tool" >/dev/null || { echo "run.sh needs $tool" >&2; exit 1; }
done
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build" -j"$(nproc)" --target driftgrid-server driftgrid-course >/dev/null
server_bin="$root/build/tools/server/driftgrid-server"

work="$(mktemp -d)"
server_pid=""
stop_server() {
    if [ -n "$server_pid" ]; then
        kill -TERM "$server_pid" 2>/dev/null || true
        wait "$server_pid" 2>/dev/null || true
        server_pid=""
    fi
}
cleanup() {
    stop_server
    rm -rf "$work"
}
trap cleanup EXIT

# start_server DATABASE [taskset cpus [threads]]: sets server_pid and port.
start_server() {
    local database="$1" cpus="${2:-}" threads="${3:-default}"
    rm -f "$work/port"
    local pin=() more=()
    [ -z "$cpus" ] || pin=(taskset -c "$cpus")
    [ "$threads" = default ] || more=(--threads "$threads")
    "${pin[@]}" "$server_bin" --port 0 --port-file "$work/port" --database "$database" \
        --rate-limits off --public-lists all --drain-seconds 0 "${more[@]}" >/dev/null 2>"$work/server.err" &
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

measure() {
    local name="$1" database="$2"
    echo "== $name: seeding $players players, $courses courses, $runs runs"
    start_server "$database"
    python3 "$here/seed.py" --url "http://127.0.0.1:$port" --out "$work/$name" \
        --players "$players" --courses "$courses" --runs "$runs" \
        --course-tool "$root/build/tools/course_tool/driftgrid-course"
    stop_server

    start_server "$database" "$server_cpus"
    local url="http://127.0.0.1:$port"
    # A 15-row page as the game asks for it, for its size on the wire.
    local device player
    read -r device player _ <"$work/$name/players.txt"
    python3 - "$port" "$device" "$player" <<'PY'
import http.client, sys
port, device, player = sys.argv[1:]
c = http.client.HTTPConnection("127.0.0.1", int(port))
c.request("GET", f"/courses?playerId={player}&query=Newest&ownerId={player}&offset=15&limit=30",
          headers={"X-Device-Id": device})
r = c.getresponse()
body = r.read()
head = len(f"HTTP/1.1 {r.status} {r.reason}\r\n") + sum(len(k) + len(v) + 4 for k, v in r.getheaders()) + 2
rows = body.count(b'"course"')
print(f"one Newest page (page 2): {rows} rows, {head} bytes of headers"
      f" + {len(body)} of body = {head + len(body)} on the wire")
PY
    taskset -c "$load_cpus" wrk -t2 -c8 -d5s -s "$here/lists.lua" "$url" -- \
        "$work/$name/players.txt" "$courses" >/dev/null
    echo "== $name: list pages, wrk -t2 -c8 -d$duration, server on cpus $server_cpus"
    taskset -c "$load_cpus" wrk -t2 -c8 -d"$duration" --latency -s "$here/lists.lua" "$url" -- \
        "$work/$name/players.txt" "$courses"
    echo "== $name: list pages, wrk -t2 -c256 -d$duration"
    taskset -c "$load_cpus" wrk -t2 -c256 -d"$duration" --latency -s "$here/lists.lua" "$url" -- \
        "$work/$name/players.txt" "$courses"
    stop_server
    for threads in "${mixed_threads[@]}"; do
        start_server "$database" "$server_cpus" "$threads"
        echo "== $name: mixed load, wrk -t2 -c200 -d$duration, server --threads $threads"
        # Answers slower than wrk's usual 2 s still count as answers (and in
        # the latencies); a timeout left is a request that got none.
        taskset -c "$load_cpus" wrk -t2 -c200 -d"$duration" --timeout 10s --latency \
            -s "$here/mixed.lua" \
            "http://127.0.0.1:$port" -- "$work/$name/players.txt" "$courses" "$work/$name/course.b64"
        stop_server
    done
}

for backend in "${backends[@]}"; do
    case "$backend" in
    sqlite) measure sqlite "sqlite:$work/courses.db" ;;
    postgresql)
        # shellcheck source=../../scripts/pg_cluster.sh
        source "$root/scripts/pg_cluster.sh"
        trap 'stop_server; pg_cluster_stop; rm -rf "$work"' EXIT
        DRIFTGRID_PG_FSYNC="${DRIFTGRID_PG_FSYNC:-on}" pg_cluster_start
        psql "$DRIFTGRID_TEST_POSTGRES" -qc "CREATE DATABASE load"
        measure postgresql "$DRIFTGRID_TEST_POSTGRES dbname=load"
        ;;
    *)
        echo "unknown back end $backend (sqlite or postgresql)" >&2
        exit 2
        ;;
    esac
done
