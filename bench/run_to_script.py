#!/usr/bin/env python3
"""Writes a stored run (a .run file) as an input script for the windowed game.

usage: run_to_script.py RUN FIRST_FRAME > script.txt

The run's pointer becomes mouse moves, presses and releases from script frame
FIRST_FRAME on (the frame in which the course built for play takes its first
input), so that `driftgrid --play COURSE --script script.txt --fixed-dt 1/60`
drives the course as the run did, in a window, on the run's screen size.
"""
import struct
import sys


def read_run(data):
    pos = 4  # "DGRN"

    def fixed(n):
        nonlocal pos
        value = int.from_bytes(data[pos:pos + n], "little")
        pos += n
        return value

    fixed(2)  # format
    fixed(4)  # simulation version
    fixed(8)  # course identity
    fixed(4)  # seed
    fixed(2)  # screen width
    height = fixed(2)
    pos += 16  # start times
    fixed(4)  # tap frame
    fixed(4)  # frames
    for _ in range(fixed(4)):  # frame deltas, run-length coded
        fixed(4)
        pos += 4
    samples = []
    for _ in range(fixed(4)):  # pointer samples, run-length coded
        count = fixed(4)
        flags = data[pos]
        x, y = struct.unpack("<ff", data[pos + 1:pos + 9])
        pos += 9
        samples += [(flags, x, y)] * count
    return height, samples


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    with open(sys.argv[1], "rb") as f:
        data = f.read()
    if data[:4] != b"DGRN":
        sys.exit(sys.argv[1] + ": not a run file")
    height, samples = read_run(data)
    first = int(sys.argv[2])
    held = False
    for i, (flags, x, y) in enumerate(samples):
        frame = first + i
        # Runs keep the origin at the bottom left, scripts at the top left.
        px, py = int(round(x)), int(round(height - y))
        if flags & 1 and not held:
            print(f"{frame} mouse down left {px} {py}")
            held = True
        elif not flags & 1 and held:
            print(f"{frame} mouse up left {px} {py}")
            held = False
        elif flags & 8:
            print(f"{frame} mouse move {px} {py}")
        if flags & 4:
            print(f"{frame} key press Space")
    print(f"{first + len(samples)} quit")


main()
