#!/usr/bin/env python3
"""Makes tests/data/l-icon-view-64.png, the picture the point file tests hold the
thumbnailer to: the tests' L icon over their sample palette, drawn a second way, apart
from the program's own view code, as that view is meant to be (seen from 30 degrees to the
right and 25 degrees above, the depth 0.3 of the width, a square per visible point, far ones
first, halves rounded away from zero). Usage: make_view_reference.py OUT.png"""
import math, struct, sys, zlib


def l_icon_points():
    """The L icon's points in millionths, as the sample point file prints them."""
    f32 = lambda v: struct.unpack("f", struct.pack("f", v))[0]
    icon = [0] * 1024
    for r in range(3, 29):
        for c in range(6, 12):
            icon[r * 32 + c] = 40
    for r in range(23, 29):
        for c in range(12, 27):
            icon[r * 32 + c] = 170
    pal = lambda i: (0, 0, 0, 0) if i == 0 else (i, 255 - i, (i * 7) % 256, 255)
    pts = []
    for y in range(32):
        for x in range(32):
            r, g, b, a = pal(icon[y * 32 + x])
            v = [f32(x / 31.0), f32(y / 31.0), f32(a / 255.0), f32(r / 255.0), f32(g / 255.0),
                 f32(b / 255.0)]
            pts.append([round(float("%f" % t) * 1e6) for t in v])
    return pts


def turn(x, y, z):
    yaw, pitch = math.radians(30), math.radians(25)
    sy, cy, sp, cp = math.sin(yaw), math.cos(yaw), math.sin(pitch), math.cos(pitch)
    return (x * cy - z * sy, -x * sy * sp + y * cp - z * cy * sp, x * sy * cp + y * sp + z * cy * cp)


def half_away(v):
    return int(math.copysign(math.floor(abs(v) + 0.5), v))


def render(pts, size):
    depth = 0.3
    xs, ys = [0.0], [0.0]
    for c in range(8):
        v = turn((c & 1) - 0.5, (c >> 1 & 1) - 0.5, ((c >> 2) - 0.5) * depth)
        xs.append(v[0]); ys.append(v[1])
    extent = max(max(xs) - min(xs), max(ys) - min(ys))
    side = max(1, math.ceil(size / extent / 31))
    scale = max(0.0, (size - side) / extent)
    ox = size / 2 - scale * (min(xs) + max(xs)) / 2
    oy = size / 2 + scale * (min(ys) + max(ys)) / 2
    drawn = []
    for p in pts:
        if p[2] <= 0:
            continue
        v = turn(p[0] / 1e6 - 0.5, 0.5 - p[1] / 1e6, (p[2] / 1e6 - 0.5) * depth)
        drawn.append((v[2], ox + scale * v[0], oy - scale * v[1], p))
    drawn.sort(key=lambda d: d[0])
    image = [[(0, 0, 0, 0)] * size for _ in range(size)]
    byte = lambda m: (m * 255 + 500000) // 1000000
    for _, x, y, p in drawn:
        left, top = half_away(x - side / 2), half_away(y - side / 2)
        for row in range(max(top, 0), min(top + side, size)):
            for col in range(max(left, 0), min(left + side, size)):
                image[row][col] = (byte(p[3]), byte(p[4]), byte(p[5]), 255)
    return image


def png(image, path):
    raw = b"".join(b"\0" + bytes(c for px in row for c in px) for row in image)
    chunk = lambda t, d: struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d))
    size = len(image)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))



png(render(l_icon_points(), 64), sys.argv[1])
