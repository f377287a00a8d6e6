#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, AddressSanitizer) in build-fuzz/
# and runs each on its committed seed corpus for a bounded time.
# Fails when a target crashes, leaks or times out.
#   FUZZ_BUDGET   seconds the whole fuzzing run may take (default 240); the
#                 targets run side by side, as many at once as there are cores
#                 (nproc), and share the budget
#   FUZZ_SECONDS  time per target instead (overrides FUZZ_BUDGET)
# The seeds under fuzz/corpus/ were written by the game's own stream writer;
# inputs the fuzzer finds go to a temporary directory, not into the repository.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-fuzz"
targets=(course_stream string_list base64 course_world course_file run_file server_json)
cores="$(nproc)"
at_once=$((cores < ${#targets[@]} ? cores : ${#targets[@]}))
rounds=$(((${#targets[@]} + at_once - 1) / at_once))
budget="${FUZZ_BUDGET:-240}"
seconds="${FUZZ_SECONDS:-$((budget / rounds))}"
if [ "$seconds" -lt 1 ]; then seconds=1; fi

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DDRIFTGRID_FUZZ=ON \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$cores" --target "${targets[@]/#/fuzz_}"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
echo "${#targets[@]} targets, $at_once at a time, ${seconds}s each"

# Runs one target; its output goes to $work/<target>.log.
fuzz() {
    local target="$1"
    mkdir -p "$work/found-$target"
    "$build/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -max_len=65536 -print_final_stats=1 -artifact_prefix="$build/crash-$target-" \
        "$work/found-$target" "$root/fuzz/corpus/$target" >"$work/$target.log" 2>&1
}

status=0
pids=()
names=()
finish() {  # waits for the running targets and reports each
    for i in "${!pids[@]}"; do
        local target="${names[$i]}"
        if wait "${pids[$i]}"; then
            echo "fuzz_$target: $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' \
                "$work/$target.log" | grep -o '[0-9]*$' || echo '?') runs, no failure"
        else
            tail -n 60 "$work/$target.log" >&2
            echo "fuzz_$target FAILED; the input that broke it is in $build/crash-$target-*" >&2
            status=1
        fi
    done
    pids=()
    names=()
}
for target in "${targets[@]}"; do
    fuzz "$target" &
    pids+=($!)
    names+=("$target")
    if [ "${#pids[@]}" -ge "$at_once" ]; then finish; fi
done
finish
exit $status
