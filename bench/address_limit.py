#!/usr/bin/env python3
"""Converts batches of pictures under an address-space limit, as `ulimit -v` sets one, and
counts the batches that crash or whose output differs from an unlimited run without
thumbnail workers.

    bench/address_limit.py build/quessel [KIB [BATCHES [PICTURES]]]

KIB is the limit in KiB (default 150000), BATCHES how many batches (default 10) of
PICTURES pictures (default 100: photos of 64 to 1,600 px, PNG and JPEG, made with
ImageMagick's plasma). Each batch runs with the thumbnail workers as the program starts
them; its point files are compared byte for byte with those of the unlimited run. The
environment is a scratch home as in bench/same_output.py.
"""
import os
import resource
import subprocess
import sys

from scratch_home import scratch_batch


def make_pictures(root, count):
    entries = []
    for i in range(count):
        edge = 64 + (i * 157) % 1537
        path = os.path.join(root, f"photo{i}.{'jpg' if i % 2 else 'png'}")
        subprocess.run(["convert", "-seed", str(i), "-size", f"{edge}x{edge * 3 // 4}",
                        "plasma:", path], check=True)
        entries.append(path)
    return entries


def point_files(entries):
    out = {}
    for entry in entries:
        try:
            with open(entry + ".trelvix", "rb") as f:
                out[entry] = f.read()
            os.unlink(entry + ".trelvix")
        except OSError:
            out[entry] = None
    return out


def main():
    program = os.path.abspath(sys.argv[1])
    kib = int(sys.argv[2]) if len(sys.argv) > 2 else 150000
    batches = int(sys.argv[3]) if len(sys.argv) > 3 else 10
    count = int(sys.argv[4]) if len(sys.argv) > 4 else 100
    with scratch_batch("quessel-limit-") as (root, env):
        entries = make_pictures(root, count)
        plain_env = dict(env, QUESSEL_THUMBNAIL_THREADS="0")
        subprocess.run([program, *entries], env=plain_env, cwd=root, stdout=subprocess.DEVNULL,
                       check=True)
        expected = point_files(entries)
        limited_env = {k: v for k, v in env.items() if k != "QUESSEL_THUMBNAIL_THREADS"}

        def limit():
            resource.setrlimit(resource.RLIMIT_AS, (kib * 1024, kib * 1024))
        crashed = differed = 0
        for _ in range(batches):
            done = subprocess.run([program, *entries], env=limited_env, cwd=root,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                  preexec_fn=limit, check=False)
            crashed += done.returncode != 0
            differed += point_files(entries) != expected
        print(f"{batches} batches of {count} pictures at ulimit -v {kib}, "
              f"{len(os.sched_getaffinity(0))} cores: {crashed} crashed, {differed} differed")


if __name__ == "__main__":
    main()
