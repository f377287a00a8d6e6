#!/usr/bin/env bash
# The AppStream screenshots, taken by the windowed game itself under Xvfb
# with --fixed-dt 1/60, so the same build draws the same pictures:
#   menu.png    the main menu (1280x720)
#   map.png     the story map (1280x720)
#   course.png  the first story course, the car just off the start
#               (720x1280, the phone screen the courses are made for)
# Usage: screenshots.sh GAME ASSETS OUTDIR
set -euo pipefail
game="$1" assets="$2" out="$3"
mkdir -p "$out"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export DRIFTGRID_ASSETS="$assets" HOME="$work/home" LC_ALL=C
mkdir -p "$work/home"

# The screen a run's last state dump names: each picture is checked to show
# the screen it is meant to, so a changed menu cannot pass a wrong picture.
screen_of() { python3 -c 'import json,sys; print(json.loads(sys.stdin.read().splitlines()[-1])["screen"])'; }
expect_screen() {
    local got
    got="$(screen_of <"$1")"
    if [ "$got" != "$2" ]; then
        echo "screenshots.sh: expected $2 for $3, the game showed $got" >&2
        exit 1
    fi
}
windowed() {
    local size="$1"
    shift
    xvfb-run -a -s "-screen 0 ${size}x24" "$game" --offline --fixed-dt 1/60 --size "$size" "$@"
}

# The main menu, then the story map behind its Story button (found in the
# headless game's state, the same layout at the same size).
story="$("$game" --headless --offline --data-dir "$work/probe" --size 1280x720 --frames 61 \
    --dump-at 60 | python3 -c '
import json, sys
state = json.load(sys.stdin)
print(*next(b["rect"]["center"] for b in state["buttons"] if b["caption"] == "Story"))')"
printf '60 screenshot %s\n70 click %s\n200 screenshot %s\n201 dump\n' \
    "$out/menu.png" "$story" "$out/map.png" >"$work/menu.script"
windowed 1280x720 --data-dir "$work/menu" --auto-complete --script "$work/menu.script" \
    --frames 202 >"$work/menu.json" 2>"$work/menu.err"
expect_screen "$work/menu.json" CourseSelectMenuScreen map.png

# The first course of the story, played: a tap starts the car.
first="$(awk -F'\t' 'NR == 2 { print $18 }' "$assets/story/courses.tsv")"
zcat "$assets/story/$first" >"$work/first.course"
printf '40 click 360 900\n160 screenshot %s\n161 dump\n' "$out/course.png" >"$work/course.script"
windowed 720x1280 --data-dir "$work/course" --play "$work/first.course" \
    --script "$work/course.script" --frames 162 >"$work/course.json" 2>"$work/course.err"
# Driving: the stop button is up.
python3 -c 'import json,sys; state = json.loads(sys.stdin.read().splitlines()[-1])
sys.exit(not any(b["caption"] == "StopButton" for b in state["buttons"]))' <"$work/course.json" ||
    { echo "screenshots.sh: the car is not driving in course.png" >&2; exit 1; }
