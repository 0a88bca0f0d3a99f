#!/usr/bin/env python3
"""Times batches that meet hostile SVGs: small files whose drawing never ends within the
drawing helper's time, so that each drawing costs that whole time.

Makes COUNT such SVGs (default 10) in a scratch folder and converts them in one batch,
with the thumbnail workers as the program starts them and with none
(QUESSEL_THUMBNAIL_THREADS=0); then COUNT text files under a theme whose text icon is such
an SVG. Each batch runs RUNS times (default 3); prints the wall time of each run and
their median. Run it on as many cores as measured, e.g. on 8:

    taskset -c 0-7 bench/hostile_svgs.py build/quessel 10 3

XDG folders and HOME point at scratch ones, the theme is the system's Adwaita and the file
manager drawn for is Nautilus (as bench/same_output.py).
"""
import os
import statistics
import subprocess
import sys
import time

from scratch_home import name_icon_theme, scratch_batch


def svg_bomb():
    """Six levels of ten <use> each: a million blurred squares, minutes of drawing."""
    svg = ("<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink'"
           " width='32' height='32'><defs>"
           "<filter id='f' x='-10' y='-10' width='20' height='20'>"
           "<feGaussianBlur stdDeviation='4'/></filter>"
           "<g id='a0'><rect width='32' height='32' fill='#ff0000' filter='url(#f)'/></g>")
    for level in range(1, 7):
        svg += f"<g id='a{level}'>" + f"<use xlink:href='#a{level - 1}'/>" * 10 + "</g>"
    return svg + "</defs><use xlink:href='#a6'/></svg>\n"


def hostile_theme(env):
    """A theme of the scratch home, named in its settings, whose text icon is a bomb."""
    theme = os.path.join(env["XDG_DATA_HOME"], "icons", "Hostile")
    os.makedirs(os.path.join(theme, "32x32", "mimetypes"))
    with open(os.path.join(theme, "index.theme"), "w", encoding="ascii") as f:
        f.write("[Icon Theme]\nName=Hostile\nInherits=hicolor\nDirectories=32x32/mimetypes\n\n"
                "[32x32/mimetypes]\nSize=32\nType=Fixed\n")
    for name in ("text-x-generic", "text-plain"):
        with open(os.path.join(theme, "32x32", "mimetypes", name + ".svg"), "w",
                  encoding="ascii") as f:
            f.write(svg_bomb())
    name_icon_theme(env, "Hostile")


def report(label, times):
    shown = " ".join(f"{t:.2f}" for t in times)
    print(f"{label}: {shown} s, median {statistics.median(times):.2f} s")


def timed_run(program, entries, env, cwd):
    start = time.monotonic()
    subprocess.run([program, *entries], env=env, cwd=cwd, stdout=subprocess.DEVNULL, check=False)
    return time.monotonic() - start


def main():
    program = os.path.abspath(sys.argv[1])
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 10
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 3
    with scratch_batch("quessel-svgs-") as (root, env):
        entries = [f"bomb{i}.svg" for i in range(count)]
        for name in entries:
            with open(os.path.join(root, name), "w", encoding="ascii") as f:
                f.write(svg_bomb())
        print(f"{count} hostile SVGs in one batch, {len(os.sched_getaffinity(0))} cores")
        for label, threads in (("workers as started", None), ("no workers", "0")):
            run_env = dict(env)
            run_env.pop("QUESSEL_THUMBNAIL_THREADS", None)
            if threads is not None:
                run_env["QUESSEL_THUMBNAIL_THREADS"] = threads
            report(label, [timed_run(program, entries, run_env, root) for _ in range(runs)])
        texts = [f"note{i}.txt" for i in range(count)]
        for name in texts:
            with open(os.path.join(root, name), "w", encoding="ascii") as f:
                f.write("a note\n")
        hostile_theme(env)
        report(f"{count} text files under a theme whose text icon is hostile",
               [timed_run(program, texts, env, root) for _ in range(runs)])


if __name__ == "__main__":
    main()
