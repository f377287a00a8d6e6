#!/usr/bin/env bash
# Plays every stored campaign run (content/story/runs/*.run on its course from
# content/story/courses) with the driftgrid of two build trees, writes each
# one's tick trace and compares them byte for byte: a release build and a
# sanitizer build, or a tree before and after a change, must play every run
# the same. Prints one line per run that differs (with the first line where
# the traces part) and a summary; exits 0 when every trace and outcome agree,
# 1 when any differs or a replay failed, 2 for wrong arguments.
#
#   scripts/compare_traces.sh build build-asan
#   JOBS=4 KEEP=/tmp/traces scripts/compare_traces.sh build-a build-b
#
# JOBS runs that many replays at once (default: the cores, at most 8); KEEP
# names a folder to keep the traces in (default: a temporary one, removed).
set -euo pipefail
export LC_ALL=C
root="$(cd "$(dirname "$0")/.." && pwd)"

if [ $# -ne 2 ]; then
    echo "usage: $0 BUILD_A BUILD_B (two build trees with a driftgrid each)" >&2
    exit 2
fi
a="$(cd "$1" 2>/dev/null && pwd)/driftgrid" || a="$1/driftgrid"
b="$(cd "$2" 2>/dev/null && pwd)/driftgrid" || b="$2/driftgrid"
for bin in "$a" "$b"; do
    if [ ! -x "$bin" ]; then
        echo "$0: no driftgrid program at $bin" >&2
        exit 2
    fi
done
jobs="${JOBS:-$(nproc)}"
[ "$jobs" -gt 8 ] && jobs=8

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
out="${KEEP:-$work/traces}"
mkdir -p "$out" "$work/home" "$work/courses"

# One run: both replays, then the comparison; the verdict goes to a file.
compare_one() {
    local run="$1" name id course
    name="$(basename "$run" .run)"
    id="${name%.*}"  # 065.3 (a fight's third band order) is course 065
    course="$work/courses/$id.course"
    local verdict="$out/$name.verdict"
    for side in a b; do
        local bin="$a"
        [ "$side" = b ] && bin="$b"
        if ! HOME="$work/home" "$bin" --headless --replay "$run" --course "$course" \
            --trace "$out/$name.$side.trace" >"$out/$name.$side.json" 2>"$out/$name.$side.err"; then
            echo "$name: the replay with $bin failed: $(head -c 300 "$out/$name.$side.err")" >"$verdict"
            return
        fi
    done
    if ! cmp -s "$out/$name.a.trace" "$out/$name.b.trace"; then
        local line
        line="$(cmp "$out/$name.a.trace" "$out/$name.b.trace" 2>&1 | sed -n 's/.* line \([0-9]*\).*/\1/p')"
        if [ -z "$line" ]; then
            echo "$name: one trace ends early ($(wc -l <"$out/$name.a.trace") against $(wc -l <"$out/$name.b.trace") ticks)" >"$verdict"
        else
            {
                echo "$name: the traces part at tick $line of $(wc -l <"$out/$name.a.trace"):"
                echo "  A: $(sed -n "${line}p" "$out/$name.a.trace")"
                echo "  B: $(sed -n "${line}p" "$out/$name.b.trace")"
            } >"$verdict"
        fi
    elif ! cmp -s "$out/$name.a.json" "$out/$name.b.json"; then
        echo "$name: same trace, other outcome: $(cat "$out/$name.a.json") against $(cat "$out/$name.b.json")" >"$verdict"
    else
        echo "same $(wc -l <"$out/$name.a.trace")" >"$verdict"
    fi
}

runs=("$root"/content/story/runs/*.run)
for run in "${runs[@]}"; do
    name="$(basename "$run" .run)"
    id="${name%.*}"
    [ -f "$work/courses/$id.course" ] ||
        zcat "$root/content/story/courses/$id.course.gz" >"$work/courses/$id.course"
done

start=$SECONDS
running=0
for run in "${runs[@]}"; do
    compare_one "$run" &
    running=$((running + 1))
    if [ "$running" -ge "$jobs" ]; then
        wait -n
        running=$((running - 1))
    fi
done
wait

same=0
ticks=0
differ=0
for run in "${runs[@]}"; do
    name="$(basename "$run" .run)"
    verdict="$(cat "$out/$name.verdict")"
    if [[ "$verdict" == same* ]]; then
        same=$((same + 1))
        ticks=$((ticks + ${verdict#same }))
    else
        differ=$((differ + 1))
        echo "$verdict"
    fi
done
echo "${#runs[@]} runs, $ticks ticks: $same traces the same, $differ not ($((SECONDS - start)) s)"
[ "$differ" -eq 0 ]
