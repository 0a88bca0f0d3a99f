#!/usr/bin/env python3
"""Fails each stat, open and read of a quessel run in turn, and counts the runs that
swapped in a wrong icon.

Usage: read_faults.py BUILD_DIR [--jobs N] [--theme NAME] [--manager DESKTOP_ID]
                      [--desktop NAME] [--cached-thumbnail]

For a text file, one whose name gives no type, and a 64 px PNG in a scratch home (scratch_home.py, GTK's settings naming
the theme), one run without a fault writes the good point file and lists every call the
preloaded library (tests/ReadFaults.cpp) counts; then one run for each call, that call
failing with EIO, over an earlier point file. A run must either write the good point file
or leave the earlier one; any other point file is a swap, printed with the call that failed.
"""
import argparse
import hashlib
import concurrent.futures
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import urllib.parse
import zlib

from scratch_home import name_folder_opener, name_icon_theme, scratch_environment

EARLIER = b"; an earlier point file\n"


def png_bytes(size, texts=(), colour=b"\xff\0\0\xff"):
    """A `size` px RGBA picture, a square of `colour` on transparency, with tEXt chunks."""
    rows = b""
    for y in range(size):
        row = b"\0"
        for x in range(size):
            inside = size // 4 <= x < 3 * size // 4 and size // 4 <= y < 3 * size // 4
            row += colour if inside else b"\0\0\0\0"
        rows += row

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff))

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)) +
            b"".join(chunk(b"tEXt", key + b"\0" + value) for key, value in texts) +
            chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def write_png(path, size, cache=None):
    """A `size` px picture at `path`; with `cache`, its normal thumbnail there too, blue
    where the picture is red, so that a swap of one for the other shows."""
    with open(path, "wb") as f:
        f.write(png_bytes(size))
    if cache:
        uri = "file://" + urllib.parse.quote(os.path.abspath(path))
        folder = os.path.join(cache, "thumbnails", "normal")
        os.makedirs(folder, exist_ok=True)
        texts = ((b"Thumb::URI", uri.encode()),
                 (b"Thumb::MTime", str(int(os.stat(path).st_mtime)).encode()))
        with open(os.path.join(folder, hashlib.md5(uri.encode()).hexdigest() + ".png"), "wb") as f:
            f.write(png_bytes(128, texts, b"\0\0\xff\xff"))


def run(quessel, library, env, entry, fail_at, log):
    """The point file a run leaves for `entry`, the N-th call failing, and its exit status;
    every call it counted written to `log`."""
    point_file = entry + ".trelvix"
    with open(point_file, "wb") as f:
        f.write(EARLIER)
    run_env = dict(env, LD_PRELOAD=library, READ_FAULT_AT=str(fail_at), READ_FAULT_LOG=log)
    status = subprocess.run([quessel, entry], env=run_env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL, timeout=60).returncode
    with open(point_file, "rb") as f:
        return f.read(), status


def calls_of(log):
    """The counted calls of a run's log: index -> "KIND PATH"; the one that failed under -1."""
    calls = {}
    with open(log, encoding="utf-8", errors="replace") as f:
        for line in f:
            index, _, call = line.rstrip("\n").partition(" ")
            calls[-1 if index.endswith("!") else int(index)] = call
    return calls


def one_entry(args, home, env, name, make):
    """Runs every fault for one entry in a folder of its own: (runs, swaps)."""
    folder = os.path.join(home, "work-" + name)
    os.makedirs(folder)
    entry = os.path.join(folder, name)
    make(entry)
    log = os.path.join(home, name + ".calls")
    good, status = run(args.quessel, args.library, env, entry, 0, log)
    if status != 0 or good == EARLIER:
        sys.exit(f"{name}: the run without a fault failed ({status})")
    calls = calls_of(log)

    def fault(n):
        # Each fault in a folder of its own, so that runs can go side by side.
        copy = os.path.join(home, f"run-{name}-{n}")
        os.makedirs(copy)
        make(os.path.join(copy, name))
        try:
            log = os.path.join(copy, "calls")
            left, status = run(args.quessel, args.library, env, os.path.join(copy, name), n, log)
            # The calls of one run may come in another order than those of another.
            return n, left, status, calls_of(log).get(-1, "none")
        finally:
            shutil.rmtree(copy, ignore_errors=True)

    swaps = []
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        for n, left, status, failed in pool.map(fault, calls):
            if left not in (good, EARLIER):
                swaps.append((n, status, failed))
    for n, status, call in swaps:
        print(f"{name}: call {n} ({call}) failing: another point file (exit {status})")
    print(f"{name}: {len(swaps)} of {len(calls)} runs swapped the icon")
    return len(calls), len(swaps)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--jobs", type=int, default=6)
    parser.add_argument("--theme", default="Adwaita")
    parser.add_argument("--manager", default="org.gnome.Nautilus.desktop")
    parser.add_argument("--desktop", default="", help="XDG_CURRENT_DESKTOP, e.g. GNOME")
    parser.add_argument("--cached-thumbnail", action="store_true",
                        help="the PNG has a thumbnail in the cache, as one the file manager showed")
    args = parser.parse_args()
    args.quessel = os.path.abspath(os.path.join(args.build, "quessel"))
    args.library = os.path.abspath(os.path.join(args.build, "tests", "libread_faults.so"))
    home = tempfile.mkdtemp(prefix="read-faults-")
    try:
        env = scratch_environment(home)
        env["QUESSEL_THUMBNAIL_THREADS"] = "0"
        env["XDG_CURRENT_DESKTOP"] = args.desktop
        name_icon_theme(env, args.theme)
        name_folder_opener(env, args.manager)
        swapped = 0
        # "notes" has no name GIO knows: its type comes from its first bytes.
        for name, make in (("report.txt", lambda p: open(p, "w").write("a report\n")),
                           ("notes", lambda p: open(p, "w").write("some notes\n")),
                           ("square.png", lambda p: write_png(
                               p, 64, env["XDG_CACHE_HOME"] if args.cached_thumbnail else None))):
            swapped += one_entry(args, home, env, name, make)[1]
        return 1 if swapped else 0
    finally:
        shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
