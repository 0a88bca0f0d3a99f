#!/usr/bin/env python3
"""Kills the SVG drawing helper from outside and counts the earlier point files replaced;
then kills quessel while its helpers draw and counts the helpers still there 1 s later.

    bench/svg_helper_kills.py build/quessel [--svgs 400] [--kills 10]

SVGS SVGs, each a thousand blurred squares (about 0.3 s of drawing, within the helper's
time), are converted once; their point files are then replaced by a marker and the batch
runs again while every other `quessel-draw-svg` child of quessel is killed (SIGKILL) as
soon as it is seen. Each point file must then be the first run's or the marker: any other
is an icon taken for a helper killed from outside. Then KILLS times a batch of 10 SVGs that
never end within the helper's time is started, quessel is killed (SIGKILL) once its
helpers draw, and the helpers still alive 1 s later are counted (and killed). The
environment is a scratch home as in bench/same_output.py.
"""
import argparse
import os
import signal
import subprocess
import time

from hostile_svgs import svg_bomb
from scratch_home import scratch_batch

MARKER = b"; an earlier point file\n"


def slow_svg(i):
    """A thousand blurred squares of a colour and width of their own."""
    svg = ("<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink'"
           " width='32' height='32'><defs>"
           "<filter id='f' x='-10' y='-10' width='20' height='20'>"
           "<feGaussianBlur stdDeviation='4'/></filter>"
           f"<g id='a0'><rect width='{8 + i % 24}' height='32' "
           f"fill='#{i * 2654435761 % 0xffffff:06x}' filter='url(#f)'/></g>")
    for level in range(1, 4):
        svg += f"<g id='a{level}'>" + f"<use xlink:href='#a{level - 1}'/>" * 10 + "</g>"
    return svg + "</defs><use xlink:href='#a3'/></svg>\n"


def helpers_of(parent):
    """The live quessel-draw-svg processes whose parent is `parent`."""
    found = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{pid}/stat", encoding="ascii", errors="replace") as f:
                stat = f.read()
        except OSError:
            continue
        name = stat[stat.index("(") + 1:stat.rindex(")")]
        state, ppid = stat[stat.rindex(")") + 2:].split()[:2]
        if name.startswith("quessel-draw") and int(ppid) == parent and state != "Z":
            found.append(int(pid))
    return found


def kill(pid):
    try:
        os.kill(pid, signal.SIGKILL)
    except OSError:
        pass


def killed_helpers(program, entries, env, root):
    """Converts `entries` over markers, killing every other helper: (killed, kept, other)."""
    subprocess.run([program, *entries], env=env, cwd=root, stdout=subprocess.DEVNULL, check=True)
    first = {}
    for entry in entries:
        with open(os.path.join(root, entry + ".trelvix"), "rb") as f:
            first[entry] = f.read()
        with open(os.path.join(root, entry + ".trelvix"), "wb") as f:
            f.write(MARKER)
    batch = subprocess.Popen([program, *entries], env=env, cwd=root, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL)
    seen = set()
    while batch.poll() is None:
        for pid in helpers_of(batch.pid):
            if pid not in seen:
                seen.add(pid)
                if len(seen) % 2 == 0:
                    kill(pid)
    kept = other = 0
    for entry in entries:
        with open(os.path.join(root, entry + ".trelvix"), "rb") as f:
            left = f.read()
        kept += left == MARKER
        other += left not in (MARKER, first[entry])
    return len(seen) // 2, kept, other


def strays_after_kills(program, env, root, kills):
    """Kills quessel `kills` times while its helpers draw: the helpers left after 1 s."""
    bombs = [f"bomb{i}.svg" for i in range(10)]
    for name in bombs:
        with open(os.path.join(root, name), "w", encoding="ascii") as f:
            f.write(svg_bomb())
    strays = drawing = 0
    for _ in range(kills):
        batch = subprocess.Popen([program, *bombs], env=env, cwd=root, stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 5
        while not helpers_of(batch.pid) and time.monotonic() < deadline:
            time.sleep(0.01)
        helpers = helpers_of(batch.pid)
        drawing += len(helpers)
        batch.kill()
        batch.wait()
        time.sleep(1)
        left = [pid for pid in helpers if os.path.exists(f"/proc/{pid}") and
                open(f"/proc/{pid}/stat", encoding="ascii").read().split(") ")[1][0] != "Z"]
        strays += len(left)
        for pid in left:
            kill(pid)
    return drawing, strays


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    parser.add_argument("--svgs", type=int, default=400)
    parser.add_argument("--kills", type=int, default=10)
    args = parser.parse_args()
    program = os.path.abspath(args.program)
    with scratch_batch("quessel-svg-kills-") as (root, env):
        entries = [f"slow{i}.svg" for i in range(args.svgs)]
        for i, name in enumerate(entries):
            with open(os.path.join(root, name), "w", encoding="ascii") as f:
                f.write(slow_svg(i))
        killed, kept, other = killed_helpers(program, entries, env, root)
        print(f"{args.svgs} SVGs, {killed} helpers killed from outside: {kept} earlier point "
              f"files kept, {other} replaced by another icon")
        drawing, strays = strays_after_kills(program, env, root, args.kills)
        print(f"{args.kills} kills of quessel with {drawing} helpers drawing: {strays} helpers "
              f"left 1 s later")
        return 1 if other or strays else 0


if __name__ == "__main__":
    raise SystemExit(main())
