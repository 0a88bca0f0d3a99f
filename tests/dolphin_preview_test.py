#!/usr/bin/env python3
"""Dolphin shows a point file as its picture once quessel is installed, per user or system-wide.

For each way of installing, installs the build as a user does (under a scratch HOME's
~/.local, or under a scratch prefix named in XDG_DATA_DIRS, as /usr/local is by default)
after KDE's service cache was built, with no plugin path set, and opens a folder of two
point files, one all red and one all green, in the real Dolphin under an Xvfb of its own,
previews on. Dolphin's window must show both colours (its own pictures, and the generic
icon it shows without the plugin, have neither) within a bound; on failure the last
screenshot is kept.

Usage: python3 dolphin_preview_test.py BUILD_DIR [SKIP_REASON]. Exit 77 skips (with a reason:
the one given, or what is missing).
"""
import glob
import os
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time

SCREEN = (800, 600)
# Dolphin starts, finds the plugin and draws both previews well within this bound.
WAIT_SECONDS = 60
# A screenshot's pixel is of a point file's colour when every channel lies this near it.
TOLERANCE = 16
# A 64 px preview's front face covers far more pixels than this; a stray pixel of the
# same colour elsewhere in the window cannot reach it.
ENOUGH_PIXELS = 400
# Red and green: a picture with red and blue swapped shows no red.
COLOURS = {"red": (255, 0, 0), "green": (0, 255, 0)}
PLUGIN = "kf5/thumbcreator/quesselthumbnail.so"


def skip(reason):
    print("skipped: " + reason)
    sys.exit(77)


def fail(message):
    print("dolphin preview: " + message, file=sys.stderr)
    sys.exit(1)


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as out:
        out.write(text)


def point_file(path, colour):
    """A point file as quessel writes it: every pixel of a 32 x 32 icon opaque, one colour."""
    red, green, blue = (channel / 255 for channel in colour)
    lines = ["; trelvix object, written by quessel",
             "; Courtesy of Kestrune (quessel@kestrune.example)", "#N1024"]
    lines += ["#P%f %f %f %f %f %f" % (column / 31, row / 31, 1.0, red, green, blue)
              for row in range(32) for column in range(32)]
    write(path, "\n".join(lines) + "\n")


def set_up_home(home):
    """Dolphin's settings as a user who turned previews on in the icons view leaves them."""
    config = os.path.join(home, ".config")
    write(os.path.join(config, "dolphinrc"),
          "[General]\nGlobalViewProps=true\nShowFullPath=true\n[IconsMode]\nPreviewSize=64\n")
    write(os.path.join(home, ".local/share/dolphin/view_properties/global/.directory"),
          "[Dolphin]\nVersion=4\nViewMode=0\nPreviewsShown=true\n")


def environment(home):
    env = {key: value for key, value in os.environ.items()
           if not key.startswith(("XDG_", "KDE_", "QT_", "SUDO_", "DESKTOP_SESSION"))}
    env.update(HOME=home, XDG_CONFIG_HOME=home + "/.config", XDG_CACHE_HOME=home + "/.cache",
               XDG_DATA_HOME=home + "/.local/share", XDG_RUNTIME_DIR=home + "/.run",
               LC_ALL="C.UTF-8")
    os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700, exist_ok=True)
    return env


def install(build, prefix, env):
    """The build installed under `prefix` as a user does, once KDE's service cache is
    built, as a running KDE desktop has it."""
    subprocess.run(["kbuildsycoca5"], env=env, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, check=True)
    # The one component there is, so that the build folder's install record stays the
    # user's own.
    subprocess.run(["cmake", "--install", build, "--component", "Unspecified",
                    "--prefix", prefix], env=env, stdout=subprocess.DEVNULL, check=True)
    if not glob.glob(os.path.join(prefix, "lib/**/qt5/plugins", PLUGIN), recursive=True):
        fail("the install put no plugin under %s/lib/.../qt5/plugins/%s" % (prefix, PLUGIN))


def start_display():
    read_end, write_end = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                               "%dx%dx24" % SCREEN, "-nolisten", "tcp"],
                              pass_fds=(write_end,), stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as said:
        number = said.readline().strip()
    if not number:
        fail("Xvfb did not start")
    return server, ":" + number


def stop(process):
    if process.poll() is None:
        process.send_signal(signal.SIGTERM)
        try:
            process.wait(5)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def screen_pixels(env, shot):
    """The screen as xwd dumps it, as (red, green, blue) bytes: a true-colour picture of
    32-bit pixels, each channel of 8 bits under its mask."""
    subprocess.run(["xwd", "-root", "-silent", "-out", shot], env=env, check=True)
    with open(shot, "rb") as dump:
        data = dump.read()
    (header_size, _, _, _, width, height, _, byte_order, _, _, _, bits_per_pixel,
     bytes_per_line, _, red_mask, green_mask, blue_mask, _, _, colours) = \
        struct.unpack(">20I", data[:80])
    if bits_per_pixel != 32:
        fail("xwd wrote %d-bit pixels, not 32" % bits_per_pixel)
    start = header_size + 12 * colours
    order = "<" if byte_order == 0 else ">"
    shifts = [(mask & -mask).bit_length() - 1 for mask in (red_mask, green_mask, blue_mask)]
    screen = bytearray()
    for row in range(height):
        line = data[start + row * bytes_per_line:start + row * bytes_per_line + 4 * width]
        for (pixel,) in struct.iter_unpack(order + "I", line):
            screen += bytes((pixel >> shift) & 0xff for shift in shifts)
    return bytes(screen)


def pixels_of(screen, colour):
    near = lambda value, wanted: abs(value - wanted) <= TOLERANCE
    return sum(near(screen[i], colour[0]) and near(screen[i + 1], colour[1]) and
               near(screen[i + 2], colour[2]) for i in range(0, len(screen), 3))


def shown_colours(folder, env, shot):
    """How many pixels of each point file's colour Dolphin's window over `folder` shows,
    once both reach ENOUGH_PIXELS or at the bound."""
    # Dolphin on a session bus of its own, in a process group of its own with its
    # workers, all ended together.
    session = subprocess.Popen(["dbus-run-session", "--", "dolphin", "-qwindowgeometry",
                                "%dx%d+0+0" % SCREEN, "--new-window", folder],
                               env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                               start_new_session=True)
    try:
        deadline = time.monotonic() + WAIT_SECONDS
        while True:
            time.sleep(2)
            screen = screen_pixels(env, shot)
            counts = {name: pixels_of(screen, colour) for name, colour in COLOURS.items()}
            if min(counts.values()) >= ENOUGH_PIXELS or time.monotonic() > deadline:
                return counts
    finally:
        os.killpg(session.pid, signal.SIGTERM)
        try:
            session.wait(10)
        except subprocess.TimeoutExpired:
            os.killpg(session.pid, signal.SIGKILL)
            session.wait()


def check_install(build, where, points):
    """Installs the build `where` ("per user" or "system-wide") in a scratch HOME and
    looks at the point files in Dolphin; returns a failure message or None."""
    base = tempfile.mkdtemp(prefix="dolphin-preview-")
    home = os.path.join(base, "home")
    set_up_home(home)
    env = environment(home)
    # Only the system's own data folder besides, whatever else is installed here.
    env["XDG_DATA_DIRS"] = "/usr/share"
    prefix = os.path.join(home, ".local")
    if where == "system-wide":
        prefix = os.path.join(base, "usr-local")
        env["XDG_DATA_DIRS"] = prefix + "/share:/usr/share"
    install(build, prefix, env)
    server, env["DISPLAY"] = start_display()
    shot = os.path.join(base, "dolphin.xwd")
    try:
        counts = shown_colours(points, env, shot)
    finally:
        stop(server)
    missing = [name for name, count in counts.items() if count < ENOUGH_PIXELS]
    message = None
    if missing:
        kept = base.rstrip("/") + ".xwd"
        shutil.copy(shot, kept)
        message = ("installed %s, Dolphin shows no picture of the %s point file within %d s "
                   "(pixels of each colour: %s); the last screenshot is %s"
                   % (where, " and ".join(missing), WAIT_SECONDS, counts, kept))
    # Uninstalled again, so that no record of the scratch install stays in the build folder.
    subprocess.run(["cmake", "--build", build, "--target", "uninstall"], env=dict(env, QUESSEL_PREFIX=prefix),
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    shutil.rmtree(base)
    return message


def main():
    if len(sys.argv) not in (2, 3):
        fail("usage: dolphin_preview_test.py BUILD_DIR [SKIP_REASON]")
    if len(sys.argv) == 3:
        skip(sys.argv[2])
    build = os.path.abspath(sys.argv[1])
    for program, package in (("dolphin", "dolphin"), ("Xvfb", "xvfb"), ("xwd", "x11-apps"),
                             ("dbus-run-session", "dbus-bin"),
                             ("kbuildsycoca5", "libkf5service-bin")):
        if not shutil.which(program):
            skip("%s (%s) is not installed" % (program, package))
    if not glob.glob("/usr/lib/*/qt5/plugins/kf5/kio/thumbnail.so"):
        skip("KIO's thumbnail worker (kio-extras) is not installed")
    if not os.path.exists(os.path.join(build, "qt5/plugins", PLUGIN)):
        skip("the build has no thumbnail plugin for KIO: the KF5 KIO development files "
             "(libkf5kio-dev) were not found")
    points = tempfile.mkdtemp(prefix="dolphin-points-")
    for name in COLOURS:
        point_file(os.path.join(points, name + ".trelvix"), COLOURS[name])
    failures = [message for message in (check_install(build, where, points)
                                        for where in ("per user", "system-wide")) if message]
    shutil.rmtree(points)
    for message in failures:
        print("dolphin preview: " + message, file=sys.stderr)
    if failures:
        return 1
    print("Dolphin shows both point files' pictures, installed per user and system-wide")
    return 0


if __name__ == "__main__":
    sys.exit(main())
