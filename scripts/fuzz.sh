#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, AddressSanitizer) in build-fuzz/
# and runs each on its committed seed corpus for a bounded time.
# Fails when a target crashes, leaks or times out.
#   FUZZ_SECONDS  time per target (default 60)
# The seeds under fuzz/corpus/ were written by the game's own stream writer;
# inputs the fuzzer finds go to a temporary directory, not into the repository.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-fuzz"
seconds="${FUZZ_SECONDS:-60}"
targets=(course_stream string_list base64 course_world)

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DDRIFTGRID_FUZZ=ON \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target "${targets[@]/#/fuzz_}"

status=0
for target in "${targets[@]}"; do
    found="$(mktemp -d)"
    echo "fuzz_$target: ${seconds}s"
    if ! "$build/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -max_len=65536 -print_final_stats=1 -artifact_prefix="$build/crash-$target-" \
        "$found" "$root/fuzz/corpus/$target"; then
        echo "fuzz_$target FAILED; the input that broke it is in $build/crash-$target-*" >&2
        status=1
    fi
    rm -rf "$found"
done
exit $status
