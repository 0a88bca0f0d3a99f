#!/usr/bin/env python3
"""Kills a batch re-conversion at random moments and counts the hidden files it leaves.

A batch of ENTRIES text files is converted once, then converted again over its own point
files and killed with SIGKILL at a moment drawn evenly from the middle 90% of a whole
batch's run time, KILLS times. After each kill every point file must be whole and typed
(all the entries share one icon, so every point file has the same bytes), and every
hidden `.NAME.XXXXXX` left behind is counted, checked the same way, and removed.

    bench/kill_strays.py build/quessel [--entries 3000] [--kills 60] [--folder /tmp]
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


def run_batch(program, folder, names):
    return subprocess.Popen([program, *names], cwd=folder, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)


def is_whole(path, reference):
    with open(path, "rb") as f:
        if f.read() != reference:
            return False
    try:
        return os.getxattr(path, "user.mime_type") == b"text/plain"
    except OSError:
        return False


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    parser.add_argument("--entries", type=int, default=3000)
    parser.add_argument("--kills", type=int, default=60)
    parser.add_argument("--folder", default="/tmp")
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()
    program = os.path.abspath(args.program)
    random.seed(args.seed)
    folder = tempfile.mkdtemp(prefix="kill-strays-", dir=args.folder)
    try:
        names = [f"entry{i}.txt" for i in range(args.entries)]
        for i, name in enumerate(names):
            with open(os.path.join(folder, name), "w") as f:
                f.write(f"{i}\n")
        run_batch(program, folder, names).wait()
        with open(os.path.join(folder, names[0] + ".trelvix"), "rb") as f:
            reference = f.read()
        start = time.monotonic()
        run_batch(program, folder, names).wait()
        batch_seconds = time.monotonic() - start

        strays = broken = 0
        for _ in range(args.kills):
            delay = batch_seconds * random.uniform(0.05, 0.95)
            batch = run_batch(program, folder, names)
            time.sleep(delay)
            batch.send_signal(signal.SIGKILL)
            batch.wait()
            for name in os.listdir(folder):
                path = os.path.join(folder, name)
                if name.startswith("."):
                    strays += 1
                    broken += not is_whole(path, reference)
                    os.unlink(path)
                elif name.endswith(".trelvix"):
                    broken += not is_whole(path, reference)
        print(f"{args.kills} kills of a {args.entries}-entry batch over existing point files "
              f"({batch_seconds:.2f} s each): {strays} hidden files left, "
              f"{broken} files not whole or untyped")
        return 1 if broken else 0
    finally:
        shutil.rmtree(folder)


if __name__ == "__main__":
    sys.exit(main())
