"""quessel-launch tells entries passed over in one desktop notification: run on a private
D-Bus session (dbus-run-session) with a stand-in notification service of this script's, on
entries in a read-only folder, missing ones and ones converted; once through gdbus, once
through a stand-in notify-send. It prints nothing, converts what it can, and sends one
notification naming how many entries were passed over and why, or none when none was. And
a quit signal to the launch stops quessel's batch.

Usage: dbus-run-session -- python3 launch_test.py BUILD_DIR. Exit 77 skips.
"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

build = sys.argv[1]
scratch = tempfile.mkdtemp(prefix="quessel-notify-")
os.environ.update({
    "HOME": scratch,
    "XDG_DATA_HOME": os.path.join(scratch, "share"),
    "XDG_CONFIG_HOME": os.path.join(scratch, "config"),
    "XDG_CACHE_HOME": os.path.join(scratch, "cache"),
    "LC_ALL": "C",
})


def finish(status, message=None):
    if message:
        print(message, file=sys.stderr if status else sys.stdout)
    shutil.rmtree(scratch, ignore_errors=True)
    sys.exit(status)


def expect(condition, message):
    if not condition:
        finish(1, "launch: " + message)


try:
    from gi.repository import Gio, GLib
except ImportError:
    finish(77, "skipped: PyGObject (python3-gi) is not installed")
if "DBUS_SESSION_BUS_ADDRESS" not in os.environ:
    finish(77, "skipped: no session bus (run under dbus-run-session)")

INTERFACE = """
<node>
  <interface name="org.freedesktop.Notifications">
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/>
      <arg type="u" direction="out"/>
    </method>
    <method name="GetCapabilities"><arg type="as" direction="out"/></method>
    <method name="GetServerInformation">
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
    </method>
  </interface>
</node>"""

received = []


def on_call(connection, sender, path, interface, method, parameters, invocation):
    if method == "Notify":
        received.append(parameters.unpack())
        invocation.return_value(GLib.Variant("(u)", (len(received),)))
    elif method == "GetCapabilities":
        invocation.return_value(GLib.Variant("(as)", (["body"],)))
    else:
        invocation.return_value(GLib.Variant("(ssss)", ("stand-in", "test", "1", "1.2")))


bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
bus.register_object("/org/freedesktop/Notifications",
                    Gio.DBusNodeInfo.new_for_xml(INTERFACE).interfaces[0], on_call, None, None)
owned = bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                      "RequestName", GLib.Variant("(su)", ("org.freedesktop.Notifications", 4)),
                      None, Gio.DBusCallFlags.NONE, -1, None).unpack()[0]
expect(owned == 1, "could not own org.freedesktop.Notifications on the private bus")

# Only what the launch needs on its PATH, so that gdbus is used whatever else is installed.
tools = os.path.join(scratch, "tools")
os.mkdir(tools)
for tool in ("mktemp", "rm", "cat", "awk", "sed", "gdbus"):
    found = shutil.which(tool)
    expect(found, f"{tool} is not installed")
    os.symlink(found, os.path.join(tools, tool))
os.symlink(os.path.join(build, "quessel"), os.path.join(tools, "quessel"))
launch = os.path.join(build, "quessel-launch")


def run(argv, path, how):
    """Runs the launch to its end while this process answers on the bus."""
    launcher = Gio.SubprocessLauncher.new(
        Gio.SubprocessFlags.STDOUT_PIPE | Gio.SubprocessFlags.STDERR_MERGE)
    launcher.setenv("PATH", path, True)
    process = launcher.spawnv(argv)
    result = []
    process.communicate_utf8_async(
        None, None, lambda p, outcome: result.append(p.communicate_utf8_finish(outcome)))
    context = GLib.MainContext.default()
    while not result:
        context.iteration(True)
    ok, out, _ = result[0]
    expect(ok and process.get_exit_status() == 0,
           f"{how}: exit status {process.get_exit_status()}: {out!r}")
    expect(out == "", f"{how} printed {out!r}")


def entries(names):
    folder = tempfile.mkdtemp(dir=scratch)
    for name in names:
        with open(os.path.join(folder, name), "w") as f:
            f.write(name + "\n")
    return folder


# A folder the user may not write: a read-only mount for root, whom permissions do not stop.
locked = entries(["one.txt", "two.txt"])
if os.geteuid() == 0:
    unshare, mount = shutil.which("unshare"), shutil.which("mount")
    if not unshare or not mount:
        finish(77, "skipped: a read-only folder for root needs unshare and mount")
    wrap = [unshare, "-m", "/bin/sh", "-c",
            f'{mount} --bind "$0" "$0" && {mount} -o remount,ro,bind "$0" "$0" && exec "$@"',
            locked]
    probe = subprocess.run(wrap + ["true"], capture_output=True)
    if probe.returncode != 0:
        finish(77, f"skipped: no read-only bind mount here: {probe.stderr!r}")
    reason = "Read-only file system"
else:
    os.chmod(locked, 0o555)
    wrap = []
    reason = "Permission denied"
writable = entries(["fine.txt"])
selection = [os.path.join(locked, "one.txt"), os.path.join(locked, "two.txt"),
             os.path.join(writable, "gone"), os.path.join(writable, "fine.txt")]

run(wrap + [launch] + selection, tools, "through gdbus")
expect(os.path.exists(os.path.join(writable, "fine.txt.trelvix")), "fine.txt not converted")
expect(len(received) == 1, f"{len(received)} notifications instead of one")
app, replaces, icon, summary, body, actions, hints, timeout = received[0]
expect((app, replaces, icon) == ("Quessel", 0, "example.kestrune.Quessel"),
       f"notification from {app!r}, icon {icon!r}")
expect(summary == "No point file for 3 of 4 entries", f"summary {summary!r}")
expect(body == f"{reason} (2)\nNo such file or directory (1)", f"body {body!r}")

received.clear()
run([launch, os.path.join(writable, "fine.txt")], tools, "with nothing passed over")
expect(received == [], f"a notification when nothing was passed over: {received}")

# One entry, one reason: the reason alone, told through notify-send where there is one.
noted = os.path.join(scratch, "notify-send-arguments")
with open(os.path.join(tools, "notify-send"), "w") as f:
    f.write(f"#!/bin/sh\nprintf '%s\\n' \"$@\" > '{noted}'\n")
os.chmod(os.path.join(tools, "notify-send"), 0o755)
run([launch, os.path.join(writable, "gone")], tools, "through notify-send")
expect(received == [], "gdbus used where notify-send is")
with open(noted) as f:
    arguments = f.read().split("\n")[:-1]
expect(arguments[-3:] == ["--", "No point file made", "No such file or directory"],
       f"notify-send got {arguments}")

# A quit signal to the launch reaches quessel, which stops after the entry in progress; the
# launch then ends with quessel's status.
many = entries([f"{n}.txt" for n in range(4000)])
names = sorted(os.listdir(many))
started = subprocess.Popen([launch] + names, cwd=many, env=dict(os.environ, PATH=tools))
while started.poll() is None and not any(n.endswith(".trelvix") for n in os.listdir(many)):
    time.sleep(0.002)
started.send_signal(signal.SIGTERM)
try:
    status = started.wait(timeout=10)
except subprocess.TimeoutExpired:
    started.kill()
    status = "none within 10 s"
made = sum(n.endswith(".trelvix") for n in os.listdir(many))
expect(status == 0, f"after SIGTERM the launch's exit status is {status}")
expect(0 < made < len(names), f"after SIGTERM {made} of {len(names)} entries converted")
finish(0)
