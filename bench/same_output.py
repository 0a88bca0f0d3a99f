#!/usr/bin/env python3
"""Checks that a change for speed leaves every output byte as it was.

Makes fixed batches of entries in a scratch folder (the user-like mix the batch benchmark
converts, the older all-small mix, large photos and a set of awkward entries: images of
every layout gdk-pixbuf hands over, misleading names, links, cached and failed
thumbnails; and SVGs), converts them with the given quessel, and prints one line per output: the
SHA-256 of each point file, of its type attribute and of the whole trace (with the
bitmap's address, which differs from run to run, and the scratch folder masked).

    bench/same_output.py build/quessel > before.txt
    ... change, rebuild ...
    bench/same_output.py build/quessel | diff before.txt -

XDG folders and HOME point at scratch ones; the icon theme is the system's Adwaita, from
a settings.ini of the scratch configuration, with no display; the file manager drawn for
is Nautilus, through a stand-in folder opener, whichever file managers are installed.
"""
import gzip
import hashlib
import os
import random
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import urllib.parse
import zlib

from scratch_home import name_folder_opener, name_icon_theme, scratch_environment

TEXT_KINDS = [
    ("txt", "plain notes, line {i}\n"),
    ("c", "#include <stdio.h>\nint main(void) {{ return {i}; }}\n"),
    ("h", "#pragma once\nint f{i}(void);\n"),
    ("cpp", "#include <vector>\nint g{i}() {{ return {i}; }}\n"),
    ("py", "#!/usr/bin/env python3\nprint({i})\n"),
    ("sh", "#!/bin/sh\necho {i}\n"),
    ("md", "# Heading {i}\n\nSome *text*.\n"),
    ("html", "<!DOCTYPE html>\n<html><body>{i}</body></html>\n"),
    ("css", "body {{ margin: {i}px; }}\n"),
    ("js", "function f{i}() {{ return {i}; }}\n"),
    ("json", "{{\"entry\": {i}}}\n"),
    ("xml", "<?xml version=\"1.0\"?>\n<entry n=\"{i}\"/>\n"),
]


def png_bytes(width, height, pixels, colour_type=6, depth=8, palette=None, text=()):
    """A PNG of raw rows (bytes of one row each, without the filter byte)."""
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))
    raw = b"".join(b"\0" + row for row in pixels)
    out = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(
        ">IIBBBBB", width, height, depth, colour_type, 0, 0, 0))
    if palette is not None:
        out += chunk(b"PLTE", palette)
    for key, value in text:
        out += chunk(b"tEXt", key.encode() + b"\0" + value.encode())
    return out + chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b"")


def rgba_picture(width, height, seed, channels=4, opaque=False):
    rng = random.Random(seed)
    base = [rng.randrange(256) for _ in range(4)]
    rows = []
    for y in range(height):
        row = bytearray()
        for x in range(width):
            r = (base[0] + 3 * x + rng.randrange(24)) & 255
            g = (base[1] + 2 * y + rng.randrange(24)) & 255
            b = (base[2] + x * y // 7) & 255
            a = 255 if opaque else (base[3] + 5 * x - 3 * y) & 255
            row += bytes((r, g, b, a)[:channels])
        rows.append(bytes(row))
    return rows


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def magick(path, *args):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    subprocess.run(["convert", *args, path], check=True)


def user_mix(root, entries):
    """1,000 entries four folders deep: 600 text files of 12 kinds, 300 RGBA PNGs of
    16 to 256 px, 100 folders."""
    rng = random.Random(16)
    for i in range(1000):
        folder = os.path.join(root, "mix", f"p{i // 100}", "q", "r", "s")
        kind = i % 10
        if kind < 6:
            ext, text = TEXT_KINDS[i % 12]
            path = os.path.join(folder, f"f{i}.{ext}")
            write(path, text.format(i=i).encode())
        elif kind < 9:
            edge = rng.randrange(16, 257)
            other = rng.randrange(16, 257) if i % 3 == 0 else edge
            path = os.path.join(folder, f"image{i}.png")
            write(path, png_bytes(edge, other, rgba_picture(edge, other, i)))
        else:
            path = os.path.join(folder, f"folder{i}")
            os.makedirs(path, exist_ok=True)
        entries.append(path)


def small_mix(root, entries):
    """The older mix: 400 text files, 300 16 px PNGs of one colour, 300 folders."""
    image = png_bytes(16, 16, [bytes((0x33, 0x66, 0xcc, 0xff)) * 16] * 16)
    for i in range(1000):
        base = os.path.join(root, "small", str(i))
        if i % 10 < 4:
            write(base + ".txt", f"note {i}\n".encode())
            entries.append(base + ".txt")
        elif i % 10 < 7:
            write(base + ".png", image)
            entries.append(base + ".png")
        else:
            os.makedirs(base, exist_ok=True)
            entries.append(base)


def odd_entries(root, cache, entries):
    """Images of every layout, misleading names, links and thumbnails of the cache."""
    odd = os.path.join(root, "odd")
    shapes = [(20, 20), (32, 32), (33, 33), (31, 45), (64, 64), (100, 60), (128, 128),
              (129, 50), (200, 7), (3, 300), (256, 256), (500, 300)]
    for w, h in shapes:
        for name, channels, ctype, opaque in (("rgba", 4, 6, False), ("rgb", 3, 2, True),
                                              ("opaque-rgba", 4, 6, True)):
            path = os.path.join(odd, f"{name}-{w}x{h}.png")
            write(path, png_bytes(w, h, rgba_picture(w, h, w * h, channels, opaque), ctype))
            entries.append(path)
        grey = [bytes((x * 7 + y) & 255 for x in range(w)) for y in range(h)]
        entries.append(os.path.join(odd, f"grey-{w}x{h}.png"))
        write(entries[-1], png_bytes(w, h, grey, 0))
        palette = bytes(range(0, 256, 1)) * 3
        indexed = [bytes((x + y) & 255 for x in range(w)) for y in range(h)]
        entries.append(os.path.join(odd, f"palette-{w}x{h}.png"))
        write(entries[-1], png_bytes(w, h, indexed, 3, palette=palette[:768]))
        entries.append(os.path.join(odd, f"photo-{w}x{h}.jpg"))
        magick(entries[-1], "-seed", str(w + h), "-size", f"{w}x{h}", "plasma:", "-quality", "90")
    for w, h, form in ((2400, 1600, "jpg"), (1600, 2400, "jpg"), (300, 200, "gif"),
                       (90, 40, "bmp"), (48, 48, "tiff"), (2000, 1000, "png")):
        entries.append(os.path.join(odd, f"large-{w}x{h}.{form}"))
        magick(entries[-1], "-seed", str(w), "-size", f"{w}x{h}", "plasma:")
    wide = png_bytes(40, 40, rgba_picture(40, 40, 7))
    for name, data in (("png-bytes-no-extension", wide), ("png-bytes.txt", wide),
                       ("text-named.png", b"not a picture\n"), ("empty", b""),
                       ("empty.png", b""), ("truncated.png", wide[:len(wide) // 2]),
                       ("script", b"#!/bin/sh\necho hi\n"), ("binary", bytes(range(256)) * 4),
                       ("page.html", b"<html></html>\n"), ("noext-html", b"<html><body>\n"),
                       ("Makefile", b"all:\n\ttrue\n"), ("README", b"read me\n")):
        entries.append(os.path.join(odd, "named", name))
        write(entries[-1], data)
    os.chmod(os.path.join(odd, "named", "script"), 0o755)
    os.makedirs(os.path.join(odd, "folder"), exist_ok=True)
    entries.append(os.path.join(odd, "folder"))
    links = os.path.join(odd, "links")
    os.makedirs(links, exist_ok=True)
    for name, target in (("to-image", "../rgba-64x64.png"), ("to-folder", "../folder"),
                         ("to-text", "../named/README"), ("broken", "../nothing-here")):
        os.symlink(target, os.path.join(links, name))
        entries.append(os.path.join(links, name))
    os.symlink("odd", os.path.join(root, "linked-folder"))
    entries.append(os.path.join(root, "linked-folder", "rgba-100x60.png"))
    entries.append(os.path.join(root, "linked-folder", "links", "..", "folder"))
    # Cached thumbnails, valid and stale, and a failure record.
    normal = os.path.join(cache, "thumbnails", "normal")
    failed = os.path.join(cache, "thumbnails", "fail", "gnome-thumbnail-factory")
    for name, where, stale in (("cached.png", normal, False), ("stale.png", normal, True),
                               ("failed.png", failed, False)):
        path = os.path.join(odd, "thumbs", name)
        write(path, png_bytes(90, 90, rgba_picture(90, 90, 3)))
        uri = "file://" + urllib.parse.quote(os.path.realpath(path))
        mtime = int(os.stat(path).st_mtime) + (5 if stale else 0)
        thumb = png_bytes(128, 128, rgba_picture(128, 128, 11), text=(
            ("Thumb::URI", uri), ("Thumb::MTime", str(mtime))))
        write(os.path.join(where, hashlib.md5(uri.encode()).hexdigest() + ".png"), thumb)
        entries.append(path)


def svg_entries(root, entries):
    """SVGs drawn by the helper as thumbnails: small and large, of odd shapes, compressed,
    broken, misleading, and one whose drawing outlasts the helper's time."""
    svgs = os.path.join(root, "svgs")
    os.makedirs(svgs, exist_ok=True)

    def svg(width, height, shapes):
        return (f"<svg xmlns='http://www.w3.org/2000/svg' width='{width}' height='{height}'>"
                + shapes + "</svg>\n").encode()
    files = []
    for i, (w, h) in enumerate(((16, 16), (32, 32), (48, 20), (20, 300), (1000, 1000),
                                (40000, 20000))):
        files.append((f"shape-{w}x{h}.svg", svg(w, h, (
            f"<rect width='{w // 2}' height='{h}' fill='#{i * 40:02x}80ff'/>"
            f"<circle cx='{w // 2}' cy='{h // 2}' r='{min(w, h) // 3}' fill='#ff8000'"
            " fill-opacity='0.5'/>"))))
    paths = "".join(f"<path d='M{i} 0 L{64 - i} 64' stroke='#{(i * 37) % 256:02x}2040'/>"
                    for i in range(0, 64, 2))
    files.append(("many-paths.svg", svg(64, 64, paths)))  # over a kilobyte
    files.append(("compressed.svgz", gzip.compress(svg(32, 32, "<rect width='9' height='32'/>"), mtime=0)))
    files.append(("broken.svg", b"<svg xmlns='http://www.w3.org/2000/svg'><rect width="))
    files.append(("not-an-svg.svg", b"plain text\n"))
    files.append(("png-bytes.svg", png_bytes(20, 20, rgba_picture(20, 20, 5))))
    bomb = ("<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink'"
            " width='32' height='32'><defs><filter id='f'><feGaussianBlur stdDeviation='4'/>"
            "</filter><g id='a0'><rect width='32' height='32' filter='url(#f)'/></g>")
    for level in range(1, 7):
        bomb += f"<g id='a{level}'>" + f"<use xlink:href='#a{level - 1}'/>" * 10 + "</g>"
    files.append(("endless.svg", (bomb + "</defs><use xlink:href='#a6'/></svg>\n").encode()))
    for name, data in files:
        entries.append(os.path.join(svgs, name))
        write(entries[-1], data)


def digest(data):
    return hashlib.sha256(data).hexdigest()


def main():
    program = os.path.abspath(sys.argv[1])
    scratch = tempfile.mkdtemp(prefix="quessel-same-")
    try:
        root = os.path.join(scratch, "entries")
        home = os.path.join(scratch, "home")
        env = scratch_environment(home)
        name_icon_theme(env, "Adwaita")
        name_folder_opener(env, "org.gnome.Nautilus.desktop")
        batches = []
        for name, make in (("user mix", lambda e: user_mix(root, e)),
                           ("small mix", lambda e: small_mix(root, e)),
                           ("odd entries", lambda e: odd_entries(root, env["XDG_CACHE_HOME"], e)),
                           ("svgs", lambda e: svg_entries(root, e))):
            entries = []
            make(entries)
            batches.append((name, entries))
        for name, entries in batches:
            for run in ("fresh", "over"):
                done = subprocess.run([program, *entries], env=env, cwd=root,
                                      stdout=subprocess.PIPE, check=False)
                trace = re.sub(rb"bits = [0-9a-f]+,", b"bits = ADDRESS,", done.stdout)
                trace = trace.replace(scratch.encode(), b"SCRATCH")
                print(f"{name} {run}: exit {done.returncode}, trace {digest(trace)}")
            for entry in entries:
                point_file = entry + ".trelvix"
                shown = os.path.relpath(point_file, root)
                try:
                    with open(point_file, "rb") as f:
                        data = f.read()
                    kind = os.getxattr(point_file, "user.mime_type", follow_symlinks=False)
                except OSError as error:
                    print(f"{shown}: {error.strerror}")
                    continue
                print(f"{shown}: {digest(data)} {kind.decode()}")
    finally:
        shutil.rmtree(scratch)


if __name__ == "__main__":
    main()
