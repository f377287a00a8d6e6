#!/usr/bin/env python3
"""Writes the editor input scripts for the hand-edited story courses.

Each edit is a list of strokes in course cells; a stroke picks a palette entry
and drags the 7-cell square brush along its points. The editor runs headless
on a 1280x4000 screen, where the view shows cells x 15..64, y -3..124 and the
palette sits at the bottom.
"""
import sys

PALETTE = {"ground": (128, 3881), "rock": (540, 3881), "ice": (747, 3881)}


def screen(cx, cy):
    # Measured from two brush dabs: cell (19, 121) under (100, 100) and
    # cell (57, 12) under (1100, 3000).
    return round(100 + (cx - 19) * 1000 / 38), round(100 + (121 - cy) * 2900 / 109)


EDITS = {
    # A right-hand detour that leaves the lane above the start and comes back
    # past the old rock islet, and two rock outcrops beside the road.
    "142": [
        ("ground", [(44, 48), (52, 56), (57, 66), (57, 80), (52, 94), (44, 104), (36, 112)]),
        ("rock", [(61, 60), (62, 64)]),
        ("rock", [(24, 28), (22, 32)]),
    ],
    # A left-hand shortcut over the islet by the first bend, back into the
    # wide part of the lane, and a rock outcrop on the right.
    "097": [
        ("ground", [(38, 18), (32, 26), (28, 40), (27, 55), (30, 66), (34, 78), (42, 86)]),
        ("rock", [(62, 30), (64, 36)]),
    ],
    # An ice detour on the left, outside the walled stretch, over the islet,
    # rejoining where the walls open; a rock outcrop on the right.
    "149": [
        ("ice", [(20, 38), (16, 48), (16, 66), (20, 73), (26, 77)]),
        ("rock", [(56, 66), (58, 70)]),
    ],
}


def script(strokes):
    lines = ["# Written by strokes.py: picks palette entries, paints, saves with Ctrl+S."]
    frame = 10
    for entry, points in strokes:
        x, y = PALETTE[entry]
        lines.append(f"{frame} click {x} {y}")
        frame += 4
        sx, sy = screen(*points[0])
        lines.append(f"{frame} mouse move {sx} {sy}")
        frame += 1
        lines.append(f"{frame} mouse down left {sx} {sy}")
        for cx, cy in points[1:]:
            frame += 1
            sx, sy = screen(cx, cy)
            lines.append(f"{frame} mouse move {sx} {sy}")
        frame += 1
        lines.append(f"{frame} mouse up left {sx} {sy}")
        frame += 4
    lines += [f"{frame} key down Control", f"{frame + 1} key press S",
              f"{frame + 3} key up Control", f"{frame + 5} dump"]
    return "\n".join(lines) + "\n", frame + 8


if __name__ == "__main__":
    for course_id, strokes in EDITS.items():
        text, _ = script(strokes)
        with open(f"{course_id}.script", "w") as out:
            out.write(text)
