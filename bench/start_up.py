#!/usr/bin/env python3
"""Times the start-up of whole quessel processes converting one small text file.

Runs each given quessel in turn on the same entry (so that the machine's load falls on
all alike), 40 times each, without a display, the trace to /dev/null, and prints per
program the median wall-clock time and the median processor time (user and system) of
a run. XDG folders and HOME point at scratch ones.

    bench/start_up.py old/quessel build/quessel
"""
import os
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

from scratch_home import scratch_environment

RUNS = 40


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    programs = [os.path.abspath(program) for program in sys.argv[1:]]
    scratch = tempfile.mkdtemp(prefix="quessel-start-")
    try:
        home = os.path.join(scratch, "home")
        env = scratch_environment(home)
        with open(os.path.join(scratch, "hello.txt"), "w", encoding="ascii") as f:
            f.write("hello\n")
        times = {program: [] for program in programs}
        for _ in range(RUNS):
            for program in programs:
                before = resource.getrusage(resource.RUSAGE_CHILDREN)
                start = time.monotonic()
                subprocess.run([program, "hello.txt"], env=env, cwd=scratch,
                               stdout=subprocess.DEVNULL, check=True)
                wall = time.monotonic() - start
                after = resource.getrusage(resource.RUSAGE_CHILDREN)
                cpu = (after.ru_utime + after.ru_stime) - (before.ru_utime + before.ru_stime)
                times[program].append((wall, cpu))
        for program, runs in times.items():
            wall = statistics.median(run[0] for run in runs) * 1000
            cpu = statistics.median(run[1] for run in runs) * 1000
            print(f"{program}: wall {wall:.1f} ms, CPU {cpu:.1f} ms")
    finally:
        shutil.rmtree(scratch)


if __name__ == "__main__":
    main()
