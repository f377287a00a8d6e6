#!/bin/bash
# Frame time of the windowed game playing a story course by its stored run,
# under Xvfb with software GL on one core:
#
#   bench/windowed_frame.sh BUILD_DIR [COURSE] [CORE]
#
# COURSE is a story course number (default 142), CORE the one core the game
# is pinned to (default 3). The game draws 720x1280 (the runs' screen),
# every frame advancing 1/60 s, so that two builds draw the same frames;
# it prints the frame-time percentiles (--stats) and the CPU time used.
set -euo pipefail
build=${1:?usage: windowed_frame.sh BUILD_DIR [COURSE] [CORE]}
course=${2:-142}
core=${3:-3}
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
zcat "$root/content/story/courses/$course.course.gz" > "$work/course"
# In a --play session the course takes its first input in frame 70, once
# the opening cover has lifted.
python3 "$root/bench/run_to_script.py" "$root/content/story/runs/$course.run" 70 > "$work/script"
mkdir "$work/home"
# CPU time holds up better than frame times on a busy machine; it counts the
# X server too.
TIMEFORMAT="cpu %U s user, %S s system (game and X server)"
time (HOME="$work/home" LIBGL_ALWAYS_SOFTWARE=1 LP_NUM_THREADS=1 \
    xvfb-run -a -s "-screen 0 720x1280x24" \
    taskset -c "$core" "$build/driftgrid" --size 720x1280 --fixed-dt 1/60 --stats \
    --script "$work/script" --play "$work/course" 2>&1 | awk '/frame time/ { print }')
