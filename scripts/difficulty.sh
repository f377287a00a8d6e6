#!/usr/bin/env bash
# Measures how hard every story course plays: each course of content/story
# is played by the simulated noisy player of `driftgrid-course difficulty`,
# one course per process, at most 8 at once, and the lines are summed up by
# `driftgrid-course difficulty-report` into a Markdown page (the rank
# correlation with the story's order, the jumps between neighbours, the
# stored runs that came close to losing, the whole table).
#
#   scripts/difficulty.sh build                        # page on standard output
#   scripts/difficulty.sh build docs/difficulty.md     # page into a file
#   TRIES=50 SEED=7 JOBS=4 scripts/difficulty.sh build out.md
#
# TRIES per course (default 50) and SEED (default 1) give the same table
# every time; JOBS processes at once (default: the cores, at most 8); TABLE
# names a file to keep the raw tab-separated lines in. Exits 0 when every
# course was measured, 1 when one failed (named on standard error), 2 for
# wrong arguments.
set -euo pipefail
export LC_ALL=C
root="$(cd "$(dirname "$0")/.." && pwd)"

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
    echo "usage: $0 BUILD [PAGE] (a build tree with tools/course_tool/driftgrid-course)" >&2
    exit 2
fi
tool="$1/tools/course_tool/driftgrid-course"
if [ ! -x "$tool" ]; then
    echo "$0: no driftgrid-course at $tool" >&2
    exit 2
fi
page="${2:--}"
tries="${TRIES:-50}"
seed="${SEED:-1}"
jobs="${JOBS:-$(nproc)}"
[ "$jobs" -gt 8 ] && jobs=8

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
campaign="$root/content/story"
mkdir -p "$work/lines" "$work/home"

started=$SECONDS
# The ids of the table, skipping its header.
cut -f1 "$campaign/courses.tsv" | tail -n +2 >"$work/ids"
export tool campaign tries seed work
if ! xargs -P "$jobs" -I{} sh -c \
    'HOME="$work/home" "$tool" difficulty "$campaign" --only "$1" --tries "$tries" --seed "$seed" \
        >"$work/lines/$1.tsv" 2>"$work/lines/$1.err" || { cat "$work/lines/$1.err" >&2; exit 1; }' \
    _ {} <"$work/ids"; then
    echo "$0: some courses could not be measured" >&2
    exit 1
fi
# One header, then every course's line.
{
    head -n 1 "$(ls "$work"/lines/*.tsv | head -n 1)"
    for f in "$work"/lines/*.tsv; do tail -n +2 "$f"; done
} >"$work/table.tsv"
[ -n "${TABLE:-}" ] && cp "$work/table.tsv" "$TABLE"
"$tool" difficulty-report "$work/table.tsv" -o "$page"
echo "difficulty: $(wc -l <"$work/ids") courses, $tries tries each, in $((SECONDS - started)) s" >&2
