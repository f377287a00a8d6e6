#!/usr/bin/env bash
# Redoes the hand edits of the story courses with the game's own editor:
# unpacks each course from the untouched generator result, paints it headless
# with its input script (written by strokes.py), packs it back and proves it.
#   content/story/edits/edit.sh [BUILD_DIR] [ID...]
# The generator result comes from the course's table line, with the table's
# time limit (the one its proved run gave), so the edit starts from the course
# as it shipped before the edit. The run is kept in runs/ID.run; when the run's
# time gives another limit (DurationFor), the campaign tool sets it.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
story="$(cd "$here/.." && pwd)"
build="$(cd "${1:-$story/../../build}" && pwd)"
shift $(( $# > 0 ? 1 : 0 ))
ids=("$@")
if [ ${#ids[@]} -eq 0 ]; then ids=(142 097 149); fi
game="$build/driftgrid"
tool="$build/tools/course_tool/driftgrid-course"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/data"
for id in "${ids[@]}"; do
    line="$(awk -F'\t' -v id="$id" '$1 == id' "$story/courses.tsv")"
    [ -n "$line" ] || { echo "edit.sh: no course $id in the table" >&2; exit 2; }
    seed="$(cut -f9 <<<"$line")"
    tier="$(cut -f8 <<<"$line")"
    attempt="$(cut -f10 <<<"$line")"
    course="$work/$id.course"
    duration="$(cut -f17 <<<"$line")"
    "$tool" generate --seed "$seed" --tier "$tier" --attempt "$attempt" -o "$work/$id.json" \
        >/dev/null
    sed -i "s/^  \"duration\": [0-9]*,/  \"duration\": $duration,/" "$work/$id.json"
    "$tool" convert "$work/$id.json" "$course" --to bytes
    "$game" --headless --size 1280x4000 --data-dir "$work/data" --edit "$course" \
        --script "$here/$id.script" >"$work/$id.dump"
    grep -q '"saves":1' "$work/$id.dump" || { echo "edit.sh: $id was not saved" >&2; exit 1; }
    "$tool" validate "$course" >/dev/null
    "$tool" prove "$course" -o "$story/runs/$id.run"
    gzip -n -9 -c <"$course" >"$story/courses/$id.course.gz"
    echo "$id: edited, proved and packed"
done
