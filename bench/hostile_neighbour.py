#!/usr/bin/env python3
"""Runs quessel as a user beside a hostile neighbour on the same machine, in a shared sticky
folder, and counts the batches that hang, the point files that are neither the icon of the
swapped file nor of a FIFO, and the point files the neighbour can read.

    bench/hostile_neighbour.py build/quessel [--batches 30] [--entries 20] [--timeout 60]
                               [--swaps dolphin pcmanfm nautilus]

Must run as root: the user and the neighbour are two other uids (setpriv), the user's home
a scratch one. Three swaps, each for BATCHES batches of ENTRIES entries:

- Dolphin's profile (the folder opener named org.kde.dolphin.desktop): the neighbour's
  folders, each with a `.directory` whose `Icon=` names a picture of the neighbour's that
  the neighbour keeps swapping (rename) between a PNG and a FIFO;
- PCManFM's profile (XDG_CURRENT_DESKTOP=LXDE, pcmanfm.desktop the folder opener): the
  neighbour's links to desktop files that the neighbour swaps between a desktop file and
  a FIFO;
- Nautilus' profile: the neighbour's own pictures, named without an extension (so that
  GIO reads their first bytes to type them), swapped between a PNG and a FIFO.

A batch that is not done within TIMEOUT seconds hangs (it is killed). Then the leak: the
user's 0600 picture, reached from the shared folder through a neighbour's link (Nautilus'
and Dolphin's profiles) and through a neighbour's folder whose `.directory` names it
(Dolphin's); each point file written there must be unreadable by the neighbour, which
tries to read it.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

from read_faults import png_bytes
from scratch_home import name_icon_theme, scratch_environment

USER = 4242
NEIGHBOUR = 65534


def as_uid(uid):
    return ["setpriv", f"--reuid={uid}", f"--regid={uid}", "--clear-groups"]


def desktop_file(i):
    return f"[Desktop Entry]\nType=Application\nName=App {i}\nExec=true\nIcon=folder-music\n"


def swap(shared, kind, count, turns=None):
    """The neighbour's side: swaps each target between its real content and a FIFO, `turns`
    times (the first makes FIFOs) or forever."""
    targets = [os.path.join(shared, f"target{i}") for i in range(count)]
    turn = 1
    while turns is None or turn <= turns:
        for i, target in enumerate(targets):
            spare = f"{target}.{turn % 2}"
            if turn % 2:
                os.mkfifo(spare)
            else:
                with open(spare, "wb") as f:
                    f.write(desktop_file(i).encode() if kind == "pcmanfm" else png_bytes(32))
            os.rename(spare, target)
        turn += 1


def set_up_entries(shared, kind, count):
    """The neighbour's entries of a swap, as the neighbour makes them."""
    entries = []
    for i in range(count):
        target = os.path.join(shared, f"target{i}")
        if kind == "nautilus":
            with open(target, "wb") as f:
                f.write(png_bytes(32))
            entries.append(target)
        elif kind == "dolphin":
            with open(target, "wb") as f:
                f.write(png_bytes(32))
            folder = os.path.join(shared, f"folder{i}")
            os.mkdir(folder)
            with open(os.path.join(folder, ".directory"), "w", encoding="ascii") as f:
                f.write(f"[Desktop Entry]\nIcon={target}\n")
            entries.append(folder)
        else:
            with open(target, "w", encoding="ascii") as f:
                f.write(desktop_file(i))
            link = os.path.join(shared, f"link{i}.desktop")
            os.symlink(target, link)
            entries.append(link)
    return entries


def user_environment(scratch, profile):
    """The user's scratch home, owned by the user, with `profile`'s file manager chosen."""
    home = os.path.join(scratch, "home-" + profile)
    env = scratch_environment(home)
    name_icon_theme(env, "Adwaita")
    os.makedirs(env["XDG_CONFIG_HOME"], exist_ok=True)
    opener = {"nautilus": "org.gnome.Nautilus.desktop", "dolphin": "org.kde.dolphin.desktop",
              "pcmanfm": "pcmanfm.desktop"}[profile]
    with open(os.path.join(env["XDG_CONFIG_HOME"], "mimeapps.list"), "w", encoding="ascii") as f:
        f.write(f"[Default Applications]\ninode/directory={opener}\n")
    env["XDG_CURRENT_DESKTOP"] = {"nautilus": "GNOME", "dolphin": "KDE", "pcmanfm": "LXDE"}[profile]
    subprocess.run(["chown", "-R", f"{USER}:{USER}", home], check=True)
    os.chmod(home, 0o711)
    return env


def run_swaps(args, scratch, kind):
    shared = os.path.join(scratch, "shared-" + kind)
    os.mkdir(shared)
    os.chmod(shared, 0o1777)
    # The neighbour makes its entries.
    subprocess.run(as_uid(NEIGHBOUR) + [sys.executable, __file__, "--set-up", shared, kind,
                                        str(args.entries)], check=True)
    env = user_environment(scratch, kind)
    entries = [os.path.join(shared, {"nautilus": "target", "dolphin": "folder",
                                     "pcmanfm": "link"}[kind] + str(i) +
                            (".desktop" if kind == "pcmanfm" else ""))
               for i in range(args.entries)]
    def batch():
        return subprocess.run(as_uid(USER) + [args.quessel, *entries], env=env, cwd=shared,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                              timeout=args.timeout).returncode

    def icons():
        return [point_file_of(entry) for entry in entries]
    # The icons of the real targets and of FIFOs, before the swapping starts.
    batch()
    real = icons()
    subprocess.run(as_uid(NEIGHBOUR) + [sys.executable, __file__, "--fifos", shared, kind,
                                        str(args.entries)], check=True)
    batch()
    fifo = icons()
    if real[0] == fifo[0] or None in real + fifo:
        sys.exit(f"{kind}: the target's icon does not show, the swap would test nothing")
    hung = failed = wrong = 0
    seen = {"real": 0, "fifo": 0}
    times = []
    swapper = subprocess.Popen(as_uid(NEIGHBOUR) + [sys.executable, __file__, "--swap", shared,
                                                    kind, str(args.entries)])
    try:
        for _ in range(args.batches):
            start = time.monotonic()
            try:
                failed += batch() != 0
                times.append(time.monotonic() - start)
            except subprocess.TimeoutExpired:
                hung += 1
            for i, icon in enumerate(icons()):
                if icon == real[i]:
                    seen["real"] += 1
                elif icon == fifo[i]:
                    seen["fifo"] += 1
                else:
                    wrong += 1
    finally:
        swapper.kill()
        swapper.wait()
    slowest = f"{max(times):.2f}" if times else "-"
    print(f"{kind}: {hung} of {args.batches} batches of {args.entries} hung, {failed} exited "
          f"non-zero, slowest finished batch {slowest} s; point files after a batch: "
          f"{seen['real']} the target's icon, {seen['fifo']} a FIFO's, {wrong} other")
    return hung + wrong


def point_file_of(entry):
    try:
        with open(entry + ".trelvix", "rb") as f:
            return f.read()
    except OSError:
        return None


def neighbour_reads(path):
    """Whether the neighbour can read `path`."""
    return subprocess.run(as_uid(NEIGHBOUR) + ["cat", path], stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL).returncode == 0


def run_leak(args, scratch):
    pictures = os.path.join(scratch, "home-private")
    os.makedirs(pictures)
    private = os.path.join(pictures, "private.png")
    with open(private, "wb") as f:
        f.write(png_bytes(64))
    os.chmod(private, 0o600)
    subprocess.run(["chown", "-R", f"{USER}:{USER}", pictures], check=True)
    os.chmod(pictures, 0o755)
    shared = os.path.join(scratch, "shared-leak")
    os.mkdir(shared)
    os.chmod(shared, 0o1777)
    script = (f"import os; os.symlink({private!r}, {shared!r} + '/link.png');"
              f"os.mkdir({shared!r} + '/folder');"
              f"open({shared!r} + '/folder/.directory', 'w').write('[Desktop Entry]\\nIcon={private}\\n')")
    subprocess.run(as_uid(NEIGHBOUR) + [sys.executable, "-c", script], check=True)
    leaks = 0
    for profile, entry in (("nautilus", "link.png"), ("dolphin", "link.png"),
                           ("dolphin", "folder")):
        env = user_environment(scratch, profile)
        point_file = os.path.join(shared, entry + ".trelvix")
        done = subprocess.run(as_uid(USER) + [args.quessel, entry], env=env, cwd=shared,
                              stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        if os.path.exists(point_file):
            mode = oct(os.stat(point_file).st_mode & 0o7777)
            read = neighbour_reads(point_file)
            leaks += read
            print(f"leak, {profile}, {entry}: exit {done.returncode}, point file {mode}, "
                  f"the neighbour {'reads' if read else 'cannot read'} it")
            os.unlink(point_file)
        else:
            print(f"leak, {profile}, {entry}: exit {done.returncode}, no point file")
        shutil.rmtree(env["HOME"])
    return leaks


def main():
    if len(sys.argv) > 1 and sys.argv[1] in ("--swap", "--fifos", "--set-up"):
        shared, kind, count = sys.argv[2], sys.argv[3], int(sys.argv[4])
        if sys.argv[1] != "--set-up":
            swap(shared, kind, count, 1 if sys.argv[1] == "--fifos" else None)
        else:
            set_up_entries(shared, kind, count)
        return 0
    parser = argparse.ArgumentParser()
    parser.add_argument("quessel")
    parser.add_argument("--batches", type=int, default=30)
    parser.add_argument("--entries", type=int, default=20)
    parser.add_argument("--timeout", type=float, default=60)
    parser.add_argument("--swaps", nargs="*", default=["dolphin", "pcmanfm", "nautilus"])
    args = parser.parse_args()
    args.quessel = os.path.abspath(args.quessel)
    if os.geteuid() != 0:
        sys.exit("run as root: the user and the neighbour are two other uids")
    scratch = tempfile.mkdtemp(prefix="quessel-neighbour-")
    os.chmod(scratch, 0o755)
    try:
        problems = sum(run_swaps(args, scratch, kind) for kind in args.swaps)
        problems += run_leak(args, scratch)
        return 1 if problems else 0
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
