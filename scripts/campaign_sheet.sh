#!/usr/bin/env bash
# Renders the story campaign's contact sheet: every course small, its pieces as
# icons, with its map number (B for a boss, F for a final section), tier, id, name
# and its idea or else a short list of its pieces and special ground.
#   scripts/campaign_sheet.sh [OUT.png] [BUILD_DIR] [--scale N] [--columns N]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="${1:-$root/build/campaign_sheet.png}"
build="${2:-$root/build}"
shift $(( $# > 2 ? 2 : $# ))
cmake --build "$build" --target driftgrid-course -j3 >/dev/null
python3 "$root/scripts/campaign_sheet.py" "$build/tools/course_tool/driftgrid-course" \
    "$root/content/story/courses.tsv" "$out" "$@"
