#!/usr/bin/env bash
# Builds everything and runs every check: the test suite, the suite again
# under AddressSanitizer and UndefinedBehaviorSanitizer, source formatting,
# the fuzz targets for a bounded time and the windowed end-to-end check.
#
# Every test runs with an empty HOME and a private TMPDIR; the run fails when a
# test leaves anything in either, or in /tmp. The long parts scale with the
# cores there are (nproc): the fuzzing time is a total budget, see fuzz.sh.
# The time each stage took is printed at the end.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
jobs="$(nproc)"
# Messages and sorting the same whatever the user's locale.
export LC_ALL=C

# Stage timings, printed however the run ends.
stage_names=()
stage_seconds=()
stage_name=""
stage_start=$SECONDS
end_stage() {
    if [ -n "$stage_name" ]; then
        stage_names+=("$stage_name")
        stage_seconds+=($((SECONDS - stage_start)))
    fi
    stage_name=""
}
stage() {
    end_stage
    stage_name="$1"
    stage_start=$SECONDS
    echo "== $1"
}
print_timings() {
    end_stage
    echo "Stage timings ($jobs cores):"
    for i in "${!stage_names[@]}"; do
        printf '  %-28s %5ds\n' "${stage_names[$i]}" "${stage_seconds[$i]}"
    done
    printf '  %-28s %5ds\n' total "$SECONDS"
}
# The throwaway PostgreSQL cluster the database tests use; stopped and
# deleted however the run ends.
# shellcheck source=scripts/pg_cluster.sh
source "$root/scripts/pg_cluster.sh"
trap 'pg_cluster_stop; print_timings' EXIT

# Runs ctest in build dir $2 (more ctest arguments follow) on $1 jobs, with an
# empty HOME and XDG_DATA_HOME and a TMPDIR of its own; fails when anything
# is left in them or appears in /tmp.
ctest_in_empty_home() {
    local jobs="$1" build="$2"
    shift 2
    local run
    run="$(mktemp -d /tmp/driftgrid-ctest.XXXXXX)"
    mkdir "$run/home" "$run/tmp"
    # X servers keep their socket folders and lock files in /tmp, whatever
    # TMPDIR says, and drop a lock only once they have shut down.
    local system='^\.((X11|ICE|XIM|font|Test)-unix|X[0-9]+-lock)$'
    local before after status=0
    before="$(ls -A /tmp)"
    (cd "$build" && env -u XDG_CONFIG_HOME -u XDG_CACHE_HOME -u XDG_RUNTIME_DIR \
        -u DRIFTGRID_DATA_DIR -u TEST_TMPDIR \
        HOME="$run/home" XDG_DATA_HOME="$run/home/.local/share" TMPDIR="$run/tmp" \
        ctest --output-on-failure -j"$jobs" "$@") || status=$?
    after="$(ls -A /tmp)"
    local left appeared
    left="$(find "$run/home" "$run/tmp" -mindepth 1 -maxdepth 3 | sed "s|^$run/||")"
    appeared="$(comm -13 <(echo "$before" | sort) <(echo "$after" | sort) |
        grep -vxF "$(basename "$run")" | grep -vE "$system" || true)"
    rm -rf "$run"
    if [ -n "$left" ] || [ -n "$appeared" ]; then
        echo "tests wrote outside their own temporary directories:" >&2
        [ -z "$left" ] || echo "$left" | sed 's/^/  left in the run'"'"'s /' >&2
        [ -z "$appeared" ] || echo "$appeared" | sed 's|^|  appeared in /tmp/|' >&2
        return 1
    fi
    return $status
}

# Where it can, the suite runs in a mount and network namespace of its own
# with an empty /tmp, so that only its own files are seen there (not those of
# other users of the machine) and its X servers cannot meet theirs.
private=()
case "$root/" in
/tmp/*) ;;  # the checkout itself would be hidden
*)
    for try in "--mount --net --fork" "--user --map-root-user --mount --net --fork"; do
        # shellcheck disable=SC2086
        if unshare $try sh -c 'mount -t tmpfs tmpfs /tmp' 2>/dev/null; then
            read -r -a private <<<"$try"
            break
        fi
    done
    ;;
esac
if [ ${#private[@]} -eq 0 ]; then
    echo "note: no private /tmp here (unshare failed); files other programs put in /tmp" \
        "while the tests run are blamed on the tests" >&2
fi
hermetic_ctest() {
    if [ ${#private[@]} -eq 0 ]; then
        ctest_in_empty_home "$jobs" "$@"
        return
    fi
    unshare "${private[@]}" bash -c "set -euo pipefail
        $(declare -f ctest_in_empty_home)
        mount -t tmpfs -o mode=1777 tmpfs /tmp
        # A new network namespace starts with its loopback down; the course
        # server and the game's HTTP client meet on it.
        ip link set lo up
        ctest_in_empty_home \"\$@\"" \
        _ "$jobs" "$@"
}

stage setup
"$root/scripts/setup.sh"

stage formatting
mapfile -t sources < <(git ls-files -co --exclude-standard -- \
    'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'tools/*.cpp' 'tools/*.h' \
    'fuzz/*.cpp' 'fuzz/*.h' | sort -u)
clang-format --dry-run --Werror "${sources[@]}"

echo "== layering"
if grep -rlE '#include\s*[<"](SDL|epoxy|GL/|box2d|curl/|sqlite3|libpq|imgui)' src \
    --include='*.cpp' --include='*.h' | grep -v '^src/platform/'; then
    echo "only src/platform/ may include SDL, GL, Box2D, curl, SQLite, libpq or ImGui" >&2
    exit 1
fi
"$root/scripts/check_layers.sh"

stage build
# Line tables only (-g1): enough for readable stack traces, and a quarter
# less compile time than full debug information on a small machine.
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" >/dev/null
cmake --build build -j"$jobs"

# The tests that need PostgreSQL find it through DRIFTGRID_TEST_POSTGRES;
# without it (a plain ctest) they skip.
stage postgresql
pg_cluster_start

stage test
hermetic_ctest build -LE shuffled

# Every test binary again, in a random order and twice over: a test that
# depends on another's leftovers or on running once fails here.
stage "test, shuffled and repeated"
hermetic_ctest build -L shuffled

# The Debian packages from build/, checked with lintian, desktop-file-validate,
# appstreamcli and systemd-analyze, then installed into a fresh debootstrap
# root where the game plays a stored run and the server answers as its
# unit starts it. Outside the private namespace of the test stages:
# debootstrap and apt fetch from the Debian mirror, which that namespace
# (loopback only) cannot reach. The test keeps the game and the server in a
# network namespace of its own.
stage packages
"$root/packaging/check.sh" build

# The sanitizer tree needs only the tests and the programs they run; the
# tools and benchmarks are built and checked in build/ above.
stage "sanitizer build"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DDRIFTGRID_SANITIZE=ON \
    -DCMAKE_CXX_FLAGS_DEBUG="-g1" >/dev/null
cmake --build build-asan -j"$jobs" --target all_tests

stage "sanitizer test"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    hermetic_ctest build-asan -LE shuffled

if [ -x "$root/scripts/fuzz.sh" ]; then
    stage fuzzing
    # Two and a half minutes in all keeps the whole run within its time on a
    # two-core machine; FUZZ_BUDGET asks for more.
    FUZZ_BUDGET="${FUZZ_BUDGET:-150}" "$root/scripts/fuzz.sh"
fi

end_stage
echo "All checks passed."
