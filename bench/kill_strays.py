#!/usr/bin/env python3
"""Kills a batch re-conversion at random moments and counts the hidden files it leaves.

A batch of ENTRIES text files is converted once, then converted again over its own point
files and killed with SIGKILL at a moment drawn evenly from the middle 90% of a whole
batch's run time, KILLS times. Before each batch every point file is made stale in place
(its first byte changed, its type kept), so that every conversion replaces it rather than
leaving an unchanged file as it is. After each kill every point file must be whole and
typed, the new or the stale one (all the entries share one icon, so every point file has
the same bytes); every hidden `.NAME.MARK-XXXXXX` new since the last kill is counted, and
those cut short or untyped among them, and the most there at once after a kill. Strays
are left where they are, as a user's would be: a later batch that takes a hidden name in
the folder removes those of runs that ended. At the end one more batch runs to its end,
and what hidden files remain after it is counted.

With --no-unnamed-files LIB (build/bench/libno_unnamed_files.so) the program runs as on
a file system without O_TMPFILE (vfat, exFAT, NFS): every new file starts under a hidden
name.

    bench/kill_strays.py build/quessel [--entries 3000] [--kills 60] [--folder /tmp]
                         [--no-unnamed-files build/bench/libno_unnamed_files.so]
"""
import argparse
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import time


def run_batch(program, folder, names, preload):
    environment = dict(os.environ)
    if preload:
        environment["LD_PRELOAD"] = preload
    return subprocess.Popen([program, *names], cwd=folder, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL, env=environment)


def hidden_names(folder):
    return {name for name in os.listdir(folder) if name.startswith(".")}


def is_whole(path, *references):
    with open(path, "rb") as f:
        if f.read() not in references:
            return False
    try:
        return os.getxattr(path, "user.mime_type") == b"text/plain"
    except OSError:
        return False


# The point file with its first byte changed: what a conversion must replace.
def stale_of(reference):
    return bytes([reference[0] ^ 1]) + reference[1:]


def make_stale(folder, names, stale):
    for name in names:
        with open(os.path.join(folder, name + ".trelvix"), "r+b") as f:
            f.write(stale[:1])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    parser.add_argument("--entries", type=int, default=3000)
    parser.add_argument("--kills", type=int, default=60)
    parser.add_argument("--folder", default="/tmp")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--no-unnamed-files", metavar="LIB", default="")
    args = parser.parse_args()
    program = os.path.abspath(args.program)
    preload = os.path.abspath(args.no_unnamed_files) if args.no_unnamed_files else ""
    random.seed(args.seed)
    folder = tempfile.mkdtemp(prefix="kill-strays-", dir=args.folder)
    try:
        names = [f"entry{i}.txt" for i in range(args.entries)]
        for i, name in enumerate(names):
            with open(os.path.join(folder, name), "w") as f:
                f.write(f"{i}\n")
        run_batch(program, folder, names, preload).wait()
        with open(os.path.join(folder, names[0] + ".trelvix"), "rb") as f:
            reference = f.read()
        stale = stale_of(reference)
        make_stale(folder, names, stale)
        start = time.monotonic()
        run_batch(program, folder, names, preload).wait()
        batch_seconds = time.monotonic() - start

        strays = cut_short = broken = most = 0
        seen = set()
        for _ in range(args.kills):
            delay = batch_seconds * random.uniform(0.05, 0.95)
            make_stale(folder, names, stale)
            batch = run_batch(program, folder, names, preload)
            time.sleep(delay)
            batch.send_signal(signal.SIGKILL)
            batch.wait()
            hidden = hidden_names(folder)
            for name in hidden - seen:
                strays += 1
                cut_short += not is_whole(os.path.join(folder, name), reference)
            seen = hidden
            most = max(most, len(hidden))
            for name in os.listdir(folder):
                if name.endswith(".trelvix"):
                    broken += not is_whole(os.path.join(folder, name), reference, stale)
        make_stale(folder, names, stale)
        run_batch(program, folder, names, preload).wait()
        remaining = len(hidden_names(folder))
        path = "without O_TMPFILE" if preload else "with O_TMPFILE where the folder has it"
        print(f"{args.kills} kills of a {args.entries}-entry batch over stale point files "
              f"({batch_seconds:.2f} s each), {path}: {strays} hidden files left "
              f"({cut_short} cut short or untyped), at most {most} there at once after a "
              f"kill, {len(seen)} after the last, {remaining} after one more whole batch; "
              f"{broken} point files not whole or untyped")
        return 1 if broken else 0
    finally:
        shutil.rmtree(folder)


if __name__ == "__main__":
    sys.exit(main())
