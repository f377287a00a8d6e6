#!/usr/bin/env bash
# Lays every course design (content/story/designs/*.design) from a seed with
# the course tool of a build tree, renders each to OUT/NAME.png and, with
# PROVE=SECONDS, asks the prover for a winning run within that budget and
# prints what it says. Exits 1 when a design does not build.
#
#   scripts/render_designs.sh build /tmp/designs
#   SEED=7 PROVE=30 scripts/render_designs.sh build /tmp/designs
set -euo pipefail
export LC_ALL=C
root="$(cd "$(dirname "$0")/.." && pwd)"

if [ $# -ne 2 ]; then
    echo "usage: $0 BUILD OUT (a build tree with driftgrid-course, a folder for the pictures)" >&2
    exit 2
fi
tool="$1/tools/course_tool/driftgrid-course"
if [ ! -x "$tool" ]; then
    echo "$0: no driftgrid-course at $tool" >&2
    exit 2
fi
out="$2"
mkdir -p "$out"
seed="${SEED:-1}"
failed=0
for design in "$root"/content/story/designs/*.design; do
    name="$(basename "$design" .design)"
    if ! "$tool" design "$design" --seed "$seed" -o "$out/$name.course" >"$out/$name.txt"; then
        echo "$name: does not build" >&2
        failed=1
        continue
    fi
    "$tool" render "$out/$name.course" "$out/$name.png" --scale 3 >/dev/null
    line="$name: $(grep '^pieces:' "$out/$name.txt")"
    if [ -n "${PROVE:-}" ]; then
        verdict="$("$tool" prove "$out/$name.course" --budget "$PROVE" --seeds 2 2>&1 |
            grep -E '^(found|not found|unwinnable)' | head -1 || true)"
        line="$line => ${verdict:-no answer}"
    fi
    echo "$line"
done
exit "$failed"
