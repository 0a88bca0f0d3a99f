"""The "Make Point Files" items of the file managers' context menus, installed for one user
into scratch folders and run the way each file manager runs its own (as seen in each, with
a logging stand-in for quessel): real selections of awkward names and a folder, several at
once, with a point file of an earlier run. Each run must convert every entry but the point
file and print nothing; the point file alone is converted.

Usage: python3 menus_test.py BUILD_DIR {others|nautilus}. Exit 77 skips (with a reason).
"""
import os
import shutil
import subprocess
import sys
import tempfile

build, which = sys.argv[1], sys.argv[2]
scratch = tempfile.mkdtemp(prefix="quessel-menus-")
home = os.path.join(scratch, "home")
local = os.path.join(home, ".local")
# Before GLib is loaded, which keeps the XDG folders it first sees.
os.environ.update({
    "HOME": home,
    "XDG_DATA_HOME": os.path.join(local, "share"),
    "XDG_CONFIG_HOME": os.path.join(home, ".config"),
    "XDG_CACHE_HOME": os.path.join(home, ".cache"),
    "XDG_DATA_DIRS": os.path.join(scratch, "usr/share"),
    "XDG_CONFIG_DIRS": os.path.join(scratch, "etc/xdg"),
    "PATH": os.path.join(local, "bin") + ":" + os.environ.get("PATH", "/usr/bin:/bin"),
    "LC_ALL": "C",
})
for name in ("XDG_CURRENT_DESKTOP", "DESKTOP_SESSION"):
    os.environ.pop(name, None)

try:
    import gi
    from gi.repository import Gio, GLib
except ImportError:
    print("skipped: PyGObject (python3-gi) is not installed")
    sys.exit(77)

LABEL = "Make Point Files"
NAMES = ["with space", "quote's \"q\"", "dollar $HOME", "back\\slash `tick`", "new\nline",
         "a folder"]
# A point file of an earlier run, selected with the rest.
POINT_FILE = "earlier.txt.trelvix"


def fail(message):
    print("menus: " + message, file=sys.stderr)
    shutil.rmtree(scratch, ignore_errors=True)
    sys.exit(1)


def skip(reason):
    print("skipped: " + reason)
    shutil.rmtree(scratch, ignore_errors=True)
    sys.exit(77)


def expect(condition, message):
    if not condition:
        fail(message)


def installed(path):
    return os.path.join(local, "share", path)


def key_file(path):
    keys = GLib.KeyFile()
    try:
        keys.load_from_file(path, GLib.KeyFileFlags.NONE)
    except GLib.Error as error:
        fail(f"{path}: {error.message}")
    return keys


def value(keys, group, key):
    """The key's string, or None where the group has no such key."""
    try:
        return keys.get_string(group, key)
    except GLib.Error:
        return None


def fresh_entries():
    """A folder with one entry of each awkward name and an earlier point file, no other
    point files yet; their paths, all selected, as after a first run over the folder."""
    work = tempfile.mkdtemp(dir=scratch)
    paths = []
    # The point file first: converted, it would be whole before the others are.
    for name in [POINT_FILE] + NAMES:
        path = os.path.join(work, name)
        if name == "a folder":
            os.mkdir(path)
        else:
            with open(path, "w") as f:
                f.write(name + "\n")
        paths.append(path)
    return paths


def expect_whole(point_file, how):
    expect(os.path.exists(point_file), f"{how}: no point file {point_file!r}")
    with open(point_file, "rb") as f:
        lines = f.read().count(b"\n")
    expect(lines == 1027, f"{how}: {point_file!r} has {lines} lines")


def expect_converted(paths, how):
    """Every entry but the point files converted, when any other entry is selected."""
    converted = [p for p in paths if not p.endswith(".trelvix")]
    for path in converted:
        expect_whole(path + ".trelvix", how)
    folder = os.path.dirname(paths[0])
    made = sorted(n for n in os.listdir(folder) if n.endswith(".trelvix"))
    names = [os.path.basename(p) for p in converted]
    expect(made == sorted([n + ".trelvix" for n in names] + [POINT_FILE]),
           f"{how}: point files {made}")


def expect_selections_converted(argv_for, how):
    """The item run on a selection with a point file among other entries, then on the point
    file alone, which is converted only then."""
    paths = fresh_entries()
    run_command(argv_for(paths), how)
    expect_converted(paths, how)
    alone = [p for p in paths if p.endswith(".trelvix")]
    run_command(argv_for(alone), how + ", a point file alone")
    expect_whole(alone[0] + ".trelvix", how + ", a point file alone")


def run_command(argv, how):
    try:
        done = subprocess.run(argv, capture_output=True, timeout=60)
    except (OSError, subprocess.TimeoutExpired) as error:
        fail(f"{how}: {argv}: {error}")
    expect(done.returncode == 0, f"{how}: exit status {done.returncode}: {done.stderr!r}")
    expect(done.stdout == b"" and done.stderr == b"", f"{how} printed {done.stdout + done.stderr!r}")


def uris(paths):
    return [Gio.File.new_for_path(p).get_uri() for p in paths]


def shell_argv(command, token, words):
    """How GLib file managers run a command line: the selection put in for `token`, one
    word each, then the whole line split as a shell would, without expanding anything."""
    try:
        return GLib.shell_parse_argv(command.replace(token, " ".join(words)))[1]
    except GLib.Error as error:
        fail(f"{command!r} cannot be split with {words!r} in it: {error.message}")


def nemo():
    keys = key_file(installed("nemo/actions/example.kestrune.Quessel.nemo_action"))
    group = "Nemo Action"
    expect(keys.get_string(group, "Name") == LABEL, "Nemo: label")
    expect(keys.get_string(group, "Selection") == "notnone", "Nemo: not for any selection")
    expect(keys.get_string_list(group, "Extensions") == ["any"], "Nemo: not for every entry")
    for program in keys.get_string_list(group, "Dependencies"):
        expect(shutil.which(program), f"Nemo: dependency {program} not found")
    # Nemo wraps each item in the quote character Quote names, and puts none without it.
    quote = {"double": '"', "single": "'", "backtick": "`"}.get(
        value(keys, group, "Quote"), "")
    expect_selections_converted(
        lambda paths: shell_argv(keys.get_string(group, "Exec"), "%U",
                                 [quote + uri + quote for uri in uris(paths)]), "Nemo")


def file_manager_actions():
    keys = key_file(installed("file-manager/actions/example.kestrune.Quessel.desktop"))
    entry = "Desktop Entry"
    expect(keys.get_string(entry, "Type") == "Action", "file-manager action: type")
    expect(keys.get_string(entry, "Name") == LABEL, "file-manager action: label")
    # PCManFM shows a tooltip as the label, and caja-actions hides an item whose TryExec
    # is a name on the PATH.
    expect(value(keys, entry, "Tooltip") is None, "file-manager action: a tooltip")
    profiles = keys.get_string_list(entry, "Profiles")
    expect(len(profiles) == 1, "file-manager action: one profile")
    group = "X-Action-Profile " + profiles[0]
    expect(value(keys, group, "TryExec") is None, "file-manager action: TryExec")
    expect(keys.get_string_list(group, "MimeTypes") == ["all/all"],
           "file-manager action: not for files and folders")
    expect(keys.get_string(group, "SelectionCount") == ">0", "file-manager action: selection")
    expect_selections_converted(
        lambda paths: shell_argv(keys.get_string(group, "Exec"), "%U",
                                 [GLib.shell_quote(uri) for uri in uris(paths)]),
        "PCManFM and Caja")


def dolphin():
    path = installed("kio/servicemenus/example.kestrune.Quessel.desktop")
    expect(os.access(path, os.X_OK), "Dolphin ignores a service menu that is not executable")
    keys = key_file(path)
    entry = "Desktop Entry"
    expect(keys.get_string(entry, "Type") == "Service", "Dolphin: type")
    expect(keys.get_string_list(entry, "MimeType") == ["all/all"],
           "Dolphin: not for files and folders")
    actions = keys.get_string_list(entry, "Actions")
    expect(len(actions) == 1, "Dolphin: one action")
    group = "Desktop Action " + actions[0]
    expect(keys.get_string(group, "Name") == LABEL, "Dolphin: label")
    # KIO hands local files to %U as paths, one argument each.
    words = GLib.shell_parse_argv(keys.get_string(group, "Exec"))[1]
    expect_selections_converted(
        lambda paths: [a for w in words for a in (paths if w == "%U" else [w])], "Dolphin")


def thunar():
    system = os.path.join(os.environ["XDG_CONFIG_DIRS"], "Thunar")
    os.makedirs(system, exist_ok=True)
    with open(os.path.join(system, "uca.xml"), "w") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n<actions>\n<action>\n'
                '\t<name>Open Terminal Here</name>\n\t<command>true %f</command>\n'
                '\t<patterns>*</patterns>\n\t<directories/>\n</action>\n</actions>\n')
    step = installed("quessel/add-to-thunar")
    for _ in range(2):  # the second time changes nothing
        done = subprocess.run(["sh", step], capture_output=True)
        expect(done.returncode == 0, f"add-to-thunar: {done.stderr!r}")
    import xml.etree.ElementTree as ElementTree
    user_file = os.path.join(os.environ["XDG_CONFIG_HOME"], "Thunar/uca.xml")
    actions = ElementTree.parse(user_file).getroot().findall("action")
    names = [a.findtext("name") for a in actions]
    expect(names == ["Open Terminal Here", LABEL], f"Thunar's actions: {names}")
    ours = actions[1]
    expect(ours.findtext("patterns") == "*", "Thunar: not for every name")
    for kind in ("directories", "audio-files", "image-files", "other-files", "text-files",
                 "video-files"):
        expect(ours.find(kind) is not None, f"Thunar: not for {kind}")
    # Thunar puts each path in, quoted for the shell, and splits the line.
    expect_selections_converted(
        lambda paths: shell_argv(ours.findtext("command"), "%F",
                                 [GLib.shell_quote(p) for p in paths]), "Thunar")


class FakeFile:
    """What the extension asks of Nautilus' files."""

    def __init__(self, location):
        self.location = location

    def get_uri(self):
        return self.location.get_uri()

    def get_location(self):
        return self.location


def nautilus():
    try:
        gi.require_version("Nautilus", "4.0")
        from gi.repository import Nautilus  # noqa: F401
    except (ImportError, ValueError):
        skip("nautilus-python (python3-nautilus) is not installed")
    import runpy
    path = installed("nautilus-python/extensions/quessel_menu.py")
    menu = runpy.run_path(path, run_name="quessel_menu")["QuesselMenu"]()
    trash = FakeFile(Gio.File.new_for_uri("trash:///old.txt"))
    expect(menu.get_file_items([trash]) == [], "Nautilus: an item for the trash")
    paths = fresh_entries()
    items = menu.get_file_items([FakeFile(Gio.File.new_for_path(p)) for p in paths])
    expect(len(items) == 1 and items[0].props.label == LABEL, "Nautilus: label")
    items[0].activate()
    # The launch runs on its own; give it a minute to finish. A point file takes its name
    # only once whole.
    context = GLib.MainContext.default()
    for _ in range(600):
        if all(os.path.exists(p + ".trelvix") for p in paths if not p.endswith(".trelvix")):
            break
        context.iteration(False)
        GLib.usleep(100000)
    expect_converted(paths, "Nautilus")


done = subprocess.run(["cmake", "--install", build, "--component", "Unspecified", "--prefix", local],
                      capture_output=True)
expect(done.returncode == 0, f"cmake --install: {done.stderr!r}")
subprocess.run(["update-desktop-database", installed("applications")], capture_output=True)
if which == "nautilus":
    nautilus()
else:
    nemo()
    file_manager_actions()
    dolphin()
    thunar()
# Uninstalled again, so that no record of the scratch install stays in the build folder.
done = subprocess.run(["cmake", "--build", build, "--target", "uninstall"], capture_output=True,
                      env=dict(os.environ, QUESSEL_PREFIX=local))
expect(done.returncode == 0, f"uninstall: {done.stderr!r}")
shutil.rmtree(scratch, ignore_errors=True)
