#!/usr/bin/env python3
"""Slow clients for driftgrid-server: connections that send nothing, and
connections that send their request head one header line at a time.

    slow_clients.py --port PORT [--idle 3000] [--trickle 70] [--interval 8]
                    [--duration 60] [--sources 40] [--ready FILE]

Each kind is kept at its count for the whole run: a connection the server
closes (at its head deadline, say) is opened again at once, as an attacker
would. Connections come from --sources loopback addresses (127.0.1.1 and
up), so that the server's per-address cap is not what turns them away.
Once every connection has been opened the first time, FILE (--ready) is
written. Every 5 s, and at the end, a line tells how many are open, how
many times the server closed one, and how many it refused (503, or a
connection that could not be made). Loopback only: the target is always
127.0.0.1.
"""
import argparse
import asyncio
import resource
import sys
import time


class Counts:
    def __init__(self):
        self.open_idle = 0
        self.open_trickle = 0
        self.closed_by_server = 0
        self.refused = 0
        self.lines_sent = 0


async def hold(kind, index, args, counts, stop):
    source = f"127.0.1.{index % args.sources + 1}"
    while not stop.is_set():
        try:
            reader, writer = await asyncio.wait_for(
                asyncio.open_connection("127.0.0.1", args.port, local_addr=(source, 0)), 10)
        except (OSError, asyncio.TimeoutError):
            counts.refused += 1
            await asyncio.sleep(0.5)
            continue
        attr = "open_idle" if kind == "idle" else "open_trickle"
        setattr(counts, attr, getattr(counts, attr) + 1)
        try:
            if kind == "trickle":
                writer.write(b"GET /healthz HTTP/1.1\r\nHost: 127.0.0.1\r\n")
                await writer.drain()
            line = 0
            while not stop.is_set():
                wait = args.interval if kind == "trickle" else 3600
                try:
                    data = await asyncio.wait_for(reader.read(4096), wait)
                except asyncio.TimeoutError:
                    # Still open: a trickler sends its next header line.
                    writer.write(f"X-Slow-{line}: {'a' * 20}\r\n".encode())
                    await writer.drain()
                    counts.lines_sent += 1
                    line += 1
                    continue
                if data.startswith(b"HTTP/1.1 503"):
                    counts.refused += 1
                else:
                    counts.closed_by_server += 1
                break
        except (OSError, ConnectionError):
            counts.closed_by_server += 1
        finally:
            setattr(counts, attr, getattr(counts, attr) - 1)
            writer.close()
        await asyncio.sleep(0.05)


async def report(counts, stop, start):
    while not stop.is_set():
        try:
            await asyncio.wait_for(stop.wait(), 5)
        except asyncio.TimeoutError:
            pass
        print(f"slow clients at {time.monotonic() - start:5.1f} s: {counts.open_idle} idle and "
              f"{counts.open_trickle} trickling open, closed by the server {counts.closed_by_server} "
              f"times, refused {counts.refused}, header lines sent {counts.lines_sent}", flush=True)


async def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--idle", type=int, default=3000)
    parser.add_argument("--trickle", type=int, default=70)
    parser.add_argument("--interval", type=float, default=8)
    parser.add_argument("--duration", type=float, default=60)
    parser.add_argument("--sources", type=int, default=40)
    parser.add_argument("--ready")
    args = parser.parse_args()
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    want = args.idle + args.trickle + 256
    if soft < want:
        resource.setrlimit(resource.RLIMIT_NOFILE, (min(want, hard), hard))
    counts, stop, start = Counts(), asyncio.Event(), time.monotonic()
    tasks = [asyncio.create_task(hold("idle", i, args, counts, stop)) for i in range(args.idle)]
    tasks += [asyncio.create_task(hold("trickle", i, args, counts, stop))
              for i in range(args.trickle)]
    tasks.append(asyncio.create_task(report(counts, stop, start)))
    # Ready once all have been opened the first time.
    while counts.open_idle + counts.open_trickle + counts.closed_by_server + counts.refused < (
            args.idle + args.trickle) and time.monotonic() - start < 30:
        await asyncio.sleep(0.1)
    print(f"slow clients: {counts.open_idle} idle and {counts.open_trickle} trickling open after "
          f"{time.monotonic() - start:.1f} s", flush=True)
    if args.ready:
        with open(args.ready, "w") as f:
            f.write("ready\n")
    await asyncio.sleep(max(0.0, args.duration - (time.monotonic() - start)))
    stop.set()
    for t in tasks:
        t.cancel()
    await asyncio.gather(*tasks, return_exceptions=True)
    print(f"slow clients done: closed by the server {counts.closed_by_server} times, refused "
          f"{counts.refused}, header lines sent {counts.lines_sent}", flush=True)


if __name__ == "__main__":
    try:
        asyncio.run(main())
    except KeyboardInterrupt:
        sys.exit(1)
