#!/usr/bin/env python3
"""Measures the peak memory of whole quessel processes converting long batches.

Makes 100,000 small text files in a scratch folder, four folders deep as in a user's
folder (`p0..p9/q/r/s/file00000.txt`, 25 characters a path), then runs the given
quessel once per batch size and launch form and prints its peak resident set size (the
kernel's maximum RSS of the process, as `/usr/bin/time -f %M` reports it) and its
wall-clock time. Each process converts every entry it is given into a fresh point file;
the trace goes to /dev/null. The launch forms:

- argv: relative paths as a shell passes them, from the scratch folder;
- uris: `file://` URIs of the absolute paths, as a desktop launches the program.

    bench/peak_memory.py build/quessel              # 1, 10,000 and 100,000 entries
    bench/peak_memory.py build/quessel 1 20000      # other batch sizes

The largest batch writes about 6 GB of point files, removed after each run; the whole
run takes a few minutes. XDG folders and HOME point at scratch ones; the icon theme is
the system's Adwaita, with no display.
"""
import os
import resource
import shutil
import subprocess
import sys
import tempfile
import urllib.parse

from scratch_home import name_icon_theme, scratch_environment

FOLDERS = 10
FILES_PER_FOLDER = 10_000
DEFAULT_SIZES = (1, 10_000, 100_000)
STACK_LIMIT = 128 * 1024 * 1024


def make_entries(root):
    """The relative paths of the files made, in folder order."""
    entries = []
    for folder in range(FOLDERS):
        directory = os.path.join(root, f"p{folder}", "q", "r", "s")
        os.makedirs(directory)
        for i in range(FILES_PER_FOLDER):
            entry = os.path.join(f"p{folder}", "q", "r", "s",
                                 f"file{folder * FILES_PER_FOLDER + i:05d}.txt")
            with open(os.path.join(root, entry), "w", encoding="ascii") as f:
                f.write(f"notes, line {i}\n")
            entries.append(entry)
    return entries


def spread(entries, count):
    """`count` entries taken evenly over every folder."""
    step = max(1, len(entries) // count)
    return entries[::step][:count]


def remove_point_files(root, chosen):
    for entry in chosen:
        try:
            os.unlink(os.path.join(root, entry + ".trelvix"))
        except FileNotFoundError:
            pass


def peak_kilobytes(program, arguments, env, root, report):
    """Runs one process; its maximum RSS in KB, its wall-clock seconds and its status.

    Through GNU time, which forks the program from its own small process: the peak the
    kernel keeps for a process counts what it held before exec, which for a child of
    this script would be the script's own memory.
    """
    done = subprocess.run(["/usr/bin/time", "-f", "%M %e", "-o", report, program, *arguments],
                          env=env, cwd=root, stdout=subprocess.DEVNULL, check=False)
    with open(report, encoding="ascii") as f:
        peak, seconds = f.read().split()[-2:]
    return int(peak), float(seconds), done.returncode


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    program = os.path.abspath(sys.argv[1])
    sizes = [int(size) for size in sys.argv[2:]] or DEFAULT_SIZES
    # The kernel takes arguments up to a quarter of the stack limit: 100,000 URIs need
    # more than the usual 8 MB allows.
    resource.setrlimit(resource.RLIMIT_STACK, (STACK_LIMIT, resource.getrlimit(resource.RLIMIT_STACK)[1]))
    # A short folder name: the kernel takes at most 6 MB of arguments, whatever the stack
    # limit, and 100,000 URIs of 46 characters are 5.5 MB with their pointers.
    scratch = tempfile.mkdtemp(prefix="qp", dir="/tmp")
    try:
        root = scratch
        home = os.path.join(scratch, "home")
        env = scratch_environment(home)
        name_icon_theme(env, "Adwaita")
        entries = make_entries(root)
        print(f"{'entries':>8} {'launch':>6} {'peak KB':>8} {'seconds':>8}")
        for count in sizes:
            chosen = spread(entries, count)
            uris = ["file://" + urllib.parse.quote(os.path.join(root, entry)) for entry in chosen]
            for form, arguments in (("argv", chosen), ("uris", uris)):
                peak, seconds, status = peak_kilobytes(program, arguments, env, root,
                                                       os.path.join(scratch, "time"))
                remove_point_files(root, chosen)
                note = "" if status == 0 else f"  (exit {status})"
                print(f"{count:>8} {form:>6} {peak:>8} {seconds:>8.2f}{note}", flush=True)
    finally:
        shutil.rmtree(scratch)


if __name__ == "__main__":
    main()
