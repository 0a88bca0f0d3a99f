"""The scratch home the benchmark scripts run quessel in.

The environment of this process without a display, with HOME and the XDG folders in a
scratch folder, the system's data folders only and the C locale, so that nothing of the
user's own settings, cache or icon themes changes what is measured.
"""
import contextlib
import os
import shutil
import tempfile


def scratch_environment(home):
    """The environment for a run of quessel with its home at `home`."""
    env = {k: v for k, v in os.environ.items()
           if k not in ("DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET")}
    env.update(HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"),
               XDG_CACHE_HOME=os.path.join(home, "cache"),
               XDG_DATA_HOME=os.path.join(home, "data"), XDG_CONFIG_DIRS=os.path.join(home, "etc"),
               XDG_DATA_DIRS="/usr/share", LC_ALL="C")
    return env


def name_icon_theme(env, theme):
    """Names `theme` in the GTK settings of the scratch configuration of `env`."""
    folder = os.path.join(env["XDG_CONFIG_HOME"], "gtk-3.0")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "settings.ini"), "w", encoding="ascii") as f:
        f.write(f"[Settings]\ngtk-icon-theme-name={theme}\n")


def name_folder_opener(env, desktop_id):
    """Makes a stand-in application with `desktop_id` the folder opener of `env`'s scratch
    home, so that the file manager quessel draws for is that one whichever file managers
    the machine has installed (GIO passes over a default that is not installed)."""
    applications = os.path.join(env["XDG_DATA_HOME"], "applications")
    os.makedirs(applications, exist_ok=True)
    with open(os.path.join(applications, desktop_id), "w", encoding="ascii") as f:
        f.write("[Desktop Entry]\nType=Application\nName=Folders\nExec=true %U\n"
                "MimeType=inode/directory;\n")
    os.makedirs(env["XDG_CONFIG_HOME"], exist_ok=True)
    with open(os.path.join(env["XDG_CONFIG_HOME"], "mimeapps.list"), "w", encoding="ascii") as f:
        f.write(f"[Default Applications]\ninode/directory={desktop_id}\n")


@contextlib.contextmanager
def scratch_batch(prefix):
    """A scratch folder of `prefix` for a batch's entries and the environment of a user of
    Nautilus under Adwaita with a scratch home: (the entries' folder, the environment).
    Both are removed afterwards."""
    scratch = tempfile.mkdtemp(prefix=prefix)
    try:
        root = os.path.join(scratch, "entries")
        os.makedirs(root)
        env = scratch_environment(os.path.join(scratch, "home"))
        name_icon_theme(env, "Adwaita")
        name_folder_opener(env, "org.gnome.Nautilus.desktop")
        yield root, env
    finally:
        shutil.rmtree(scratch)
