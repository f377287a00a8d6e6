#!/usr/bin/env bash
# Makes the story campaign again from its seed: every course and final section
# in content/story/courses/, each proved by the autopilot with its winning runs
# in content/story/runs/, and the table content/story/courses.tsv. The same
# seed gives the same courses. Accepted attempts and runs that still win are
# kept; pass --retry ID,... to move courses on to their next attempt. The build
# never runs this: the campaign is authored data, committed. Every run it
# stores keeps its wheels a quarter of a cell clear of what kills.
#   scripts/make_campaign.sh [BUILD_DIR] [campaign options, see driftgrid-course campaign --help]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
[ $# -gt 0 ] && shift
seed=1224
cmake --build "$build" --target driftgrid-course -j3 >/dev/null
"$build/tools/course_tool/driftgrid-course" campaign "$root/content/story" --seed "$seed" --min-clearance 0.25 "$@"
