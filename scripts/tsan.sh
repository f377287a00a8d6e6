#!/usr/bin/env bash
# Builds the play tests with ThreadSanitizer in a tree of their own
# (build-tsan, or $1) and runs them: four worlds on four threads must touch
# no state in common. Then the ghost tests, whose worlds play on workers
# beside the player's. Exits non-zero when TSan reports a race.
#
#   scripts/tsan.sh [BUILD_DIR]
#
# Not part of scripts/test.sh: a third build of the game costs more than the
# CI budget has left. Run it after a change to what a world reaches.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
tree="${1:-$root/build-tsan}"
jobs="$(nproc)"
[ "$jobs" -gt 8 ] && jobs=8

cmake -S "$root" -B "$tree" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDRIFTGRID_TSAN=ON \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" ${CMAKE_CXX_COMPILER_LAUNCHER:+-DCMAKE_CXX_COMPILER_LAUNCHER="$CMAKE_CXX_COMPILER_LAUNCHER"} >/dev/null
cmake --build "$tree" -j"$jobs" --target test_play test_runs

home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
HOME="$home" TMPDIR="$home" \
    TSAN_OPTIONS="suppressions=$root/scripts/tsan.supp second_deadlock_stack=1 halt_on_error=0 ${TSAN_OPTIONS:-}" \
    "$tree/test_play"
HOME="$home" TMPDIR="$home" \
    TSAN_OPTIONS="suppressions=$root/scripts/tsan.supp second_deadlock_stack=1 halt_on_error=0 ${TSAN_OPTIONS:-}" \
    "$tree/test_runs" --gtest_filter='Ghost*'
