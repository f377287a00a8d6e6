#!/usr/bin/env python3
"""Fills a running driftgrid-server with players, courses and runs, through
its own endpoints, so the same seed serves either database back end.

    seed.py --url http://127.0.0.1:PORT --out DIR [--players 2000]
            [--courses 20000] [--runs 300000]

The server must run with its rate limits off. DIR gets players.txt (one
"deviceId playerId [ownedCourseId ...]" per line, for the wrk scripts) and
course.b64 (a valid course for uploads).
"""
import argparse
import json
import multiprocessing
import os
import subprocess
import sys
import tempfile
import time
import http.client
import urllib.parse

PER_OWNER = 15  # the per-player limit of live courses

_conn = None
_base = None
_variants = []


def _connect(url, variants):
    global _conn, _base, _variants
    _variants = variants
    _base = urllib.parse.urlparse(url)
    _conn = http.client.HTTPConnection(_base.hostname, _base.port, timeout=60)


def _call(method, path, device, body=None):
    headers = {"X-Device-Id": device}
    if body is not None:
        body = json.dumps(body, separators=(",", ":"))
        headers["Content-Type"] = "application/json"
    for attempt in range(5):
        try:
            _conn.request(method, path, body=body, headers=headers)
            reply = _conn.getresponse()
            data = reply.read()
            if reply.status == 200:
                return json.loads(data) if data else {}
            if reply.status in (429, 503):
                time.sleep(0.2 * (attempt + 1))
                continue
            raise RuntimeError(f"{method} {path}: {reply.status} {data[:200]!r}")
        except (ConnectionError, http.client.HTTPException):
            _conn.close()
            time.sleep(0.1)
    raise RuntimeError(f"{method} {path}: no answer after retries")


def device_of(i):
    return f"load-device-{i:06d}"


def make_player(i):
    reply = _call("GET", f"/players?deviceId={device_of(i)}", device_of(i))
    return i, reply["id"]


def make_courses(job):
    """One owner's courses: distinct data each, so none is a repeat."""
    index, player_id, count = job
    device = device_of(index)
    for j in range(count):
        _call("POST", "/courses", device,
              {"id": -1, "name": f"Course {index}-{j}", "data": _variants[j], "ownerId": player_id})
    page = _call("GET", f"/courses?playerId={player_id}&query=Yours&ownerId={player_id}"
                 f"&offset=0&limit={PER_OWNER}", device)
    return index, [row["course"]["id"] for row in page["courses"]]


def make_runs(job):
    """Runs for a slice of (course, player) pairs, each pair once."""
    start, end, course_ids, players = job
    for n in range(start, end):
        course = course_ids[n % len(course_ids)]
        k = n // len(course_ids)
        # Distinct players for one course: k * 137 never repeats below 2000.
        index, player_id = players[(n % len(course_ids) + k * 137 + 1) % len(players)]
        # How often a course is cleared and liked depends on the course, so
        # the Hardest, Easiest and Best orders have something to sort.
        h = (course * 2654435761 + k * 40503) & 0xFFFFFFFF
        cleared = (h % 100) < (course * 7) % 100
        like = (h >> 8) % 5 < 2
        dislike = not like and (h >> 12) % 7 == 0
        _call("POST", "/courses/run", device_of(index),
              {"courseId": course, "playerId": player_id, "like": like, "dislike": dislike,
               "report": False, "cleared": cleared})
    return end - start


def course_variants(tool, count):
    """`count` valid 80 x 360 courses that differ only in their duration."""
    base = json.loads(subprocess.run([tool, "new", "--to", "json"], check=True,
                                     capture_output=True).stdout)
    out = []
    with tempfile.TemporaryDirectory() as tmp:
        for i in range(count):
            base["duration"] = 30 + i
            path = os.path.join(tmp, "c.json")
            with open(path, "w") as f:
                json.dump(base, f)
            text = subprocess.run([tool, "convert", path, "-", "--to", "base64"], check=True,
                                  capture_output=True).stdout.decode().strip()
            out.append(text)
    return out


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--url", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--players", type=int, default=2000)
    parser.add_argument("--courses", type=int, default=20000)
    parser.add_argument("--runs", type=int, default=300000)
    parser.add_argument("--jobs", type=int, default=8)
    parser.add_argument("--course-tool",
                        default=os.path.join(here, "../../build/tools/course_tool/driftgrid-course"))
    args = parser.parse_args()
    owners = -(-args.courses // PER_OWNER)
    if owners > args.players:
        sys.exit(f"{args.courses} courses need at least {owners} players")
    os.makedirs(args.out, exist_ok=True)

    variants = course_variants(args.course_tool, PER_OWNER + 1)
    with open(os.path.join(args.out, "course.b64"), "w") as f:
        f.write(variants.pop())

    started = time.time()
    with multiprocessing.Pool(args.jobs, _connect, (args.url, variants)) as pool:
        players = sorted(pool.map(make_player, range(args.players), chunksize=50))
        print(f"{len(players)} players in {time.time() - started:.0f} s", flush=True)

        jobs = []
        left = args.courses
        for index, player_id in players[:owners]:
            jobs.append((index, player_id, min(PER_OWNER, left)))
            left -= PER_OWNER
        owned = dict(pool.imap_unordered(make_courses, jobs, chunksize=4))
        course_ids = sorted(c for ids in owned.values() for c in ids)
        print(f"{len(course_ids)} courses in {time.time() - started:.0f} s", flush=True)

        step = 5000
        slices = [(s, min(s + step, args.runs), course_ids, players)
                  for s in range(0, args.runs, step)]
        done = sum(pool.imap_unordered(make_runs, slices))
        print(f"{done} runs in {time.time() - started:.0f} s", flush=True)

    with open(os.path.join(args.out, "players.txt"), "w") as f:
        for index, player_id in players:
            ids = " ".join(str(c) for c in owned.get(index, []))
            f.write(f"{device_of(index)} {player_id} {ids}".rstrip() + "\n")


if __name__ == "__main__":
    main()
