#!/usr/bin/env bash
# A throwaway PostgreSQL cluster for the tests: its own data folder, reached
# only through a Unix socket in a temporary folder, never over TCP.
#
#   scripts/pg_cluster.sh COMMAND [ARG...]
#       starts a cluster, runs COMMAND with DRIFTGRID_TEST_POSTGRES set to
#       its conninfo, stops the cluster and deletes its folder however
#       COMMAND ends, and exits with COMMAND's status.
#   source scripts/pg_cluster.sh; pg_cluster_start; ...; pg_cluster_stop
#       the same from a script with a trap of its own.
#
# PostgreSQL refuses to run as root, so as root the server runs as the
# `postgres` user (the Debian package creates it); as anyone else it runs as
# that user. The folder is made outside /tmp because the test run mounts a
# private /tmp of its own; the socket stays reachable from there.

pg_cluster_dir=""
pg_cluster_owner=""

# Prints the folder of initdb and pg_ctl: those on PATH, else the newest of
# Debian's versioned installs.
pg_cluster_bindir() {
    if command -v initdb >/dev/null 2>&1 && command -v pg_ctl >/dev/null 2>&1; then
        dirname "$(command -v pg_ctl)"
        return
    fi
    local newest
    newest="$(printf "%s\n" /usr/lib/postgresql/*/bin | sort -V | tail -n 1)"
    if [ -z "$newest" ] || [ ! -x "$newest/pg_ctl" ]; then
        echo "pg_cluster: no PostgreSQL server found (install the postgresql package)" >&2
        return 1
    fi
    echo "$newest"
}

# Runs a command as the cluster's owner, from the cluster's folder (the
# caller's may be closed to that user, /root for one).
pg_cluster_as_owner() {
    if [ "$(id -u)" -eq 0 ]; then
        (cd "$pg_cluster_dir" && runuser -u "$pg_cluster_owner" -- "$@")
    else
        "$@"
    fi
}

pg_cluster_start() {
    local bin
    bin="$(pg_cluster_bindir)" || return 1
    if [ "$(id -u)" -eq 0 ]; then
        pg_cluster_owner=postgres
        if ! id "$pg_cluster_owner" >/dev/null 2>&1; then
            echo "pg_cluster: there is no postgres user to run the server as" >&2
            return 1
        fi
    else
        pg_cluster_owner="$(id -un)"
    fi
    pg_cluster_dir="$(mktemp -d "${DRIFTGRID_PG_PARENT:-/var/tmp}/driftgrid-pg.XXXXXX")" ||
        return 1
    # Clients of any user must reach the socket; the data folder itself
    # stays private to the owner, as initdb demands.
    chmod 755 "$pg_cluster_dir"
    [ "$(id -u)" -ne 0 ] || chown "$pg_cluster_owner" "$pg_cluster_dir"
    if ! pg_cluster_as_owner "$bin/initdb" -D "$pg_cluster_dir/data" -A trust -U test \
        -E UTF8 --locale=C.UTF-8 >"$pg_cluster_dir/initdb.log" 2>&1; then
        echo "pg_cluster: initdb failed:" >&2
        cat "$pg_cluster_dir/initdb.log" >&2
        pg_cluster_stop
        return 1
    fi
    # fsync off: only the server under test is ever killed in the tests,
    # never the machine, so nothing committed can be lost, and every commit
    # is much faster (DRIFTGRID_PG_FSYNC=on for figures that count the
    # disk). Parallel tests each open a pool of connections.
    if ! pg_cluster_as_owner "$bin/pg_ctl" -D "$pg_cluster_dir/data" \
        -l "$pg_cluster_dir/server.log" -w -t 60 \
        -o "-k $pg_cluster_dir -c listen_addresses='' -c max_connections=400 -c fsync=${DRIFTGRID_PG_FSYNC:-off}" \
        start >/dev/null; then
        echo "pg_cluster: the server did not start:" >&2
        cat "$pg_cluster_dir/server.log" >&2
        pg_cluster_stop
        return 1
    fi
    export DRIFTGRID_TEST_POSTGRES="host=$pg_cluster_dir user=test dbname=postgres"
    export DRIFTGRID_PG_CTL="$bin/pg_ctl"
    export DRIFTGRID_PG_DATA="$pg_cluster_dir/data"
}

pg_cluster_stop() {
    [ -n "$pg_cluster_dir" ] || return 0
    if [ -f "$pg_cluster_dir/data/postmaster.pid" ]; then
        local bin
        if bin="$(pg_cluster_bindir)"; then
            pg_cluster_as_owner "$bin/pg_ctl" -D "$pg_cluster_dir/data" -m immediate -w \
                stop >/dev/null 2>&1 || true
        fi
    fi
    rm -rf "$pg_cluster_dir"
    pg_cluster_dir=""
    unset DRIFTGRID_TEST_POSTGRES DRIFTGRID_PG_CTL DRIFTGRID_PG_DATA
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
    set -euo pipefail
    if [ $# -eq 0 ]; then
        echo "usage: $0 COMMAND [ARG...]" >&2
        exit 2
    fi
    trap pg_cluster_stop EXIT
    trap 'exit 130' INT TERM
    pg_cluster_start
    status=0
    "$@" || status=$?
    exit $status
fi
