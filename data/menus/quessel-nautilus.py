# quessel-nautilus.py: the "Make Point Files" item of Files' (Nautilus') context menu,
# through nautilus-python. It opens the selected files and folders with Quessel's desktop
# file, as "Open With" does, so they are converted as one launch with those entries.
from gi.repository import GObject, Gio, Nautilus

DESKTOP_ID = "example.kestrune.Quessel.desktop"


class QuesselMenu(GObject.GObject, Nautilus.MenuProvider):
    def get_file_items(self, *arguments):
        # The files come last: nautilus-python 4 passes only them, earlier ones the window first.
        files = arguments[-1]
        app = Gio.DesktopAppInfo.new(DESKTOP_ID)
        # Entries without a local path (the trash, recent files, a network place without
        # FUSE) could not get a point file beside them.
        if app is None or not files or any(f.get_location().get_path() is None for f in files):
            return []
        item = Nautilus.MenuItem(
            name="Quessel::MakePointFiles",
            label="Make Point Files",
            tip="Write the icon of each selected item as a point file beside it",
            icon="example.kestrune.Quessel",
        )
        item.connect("activate", self.make_point_files, app, [f.get_uri() for f in files])
        return [item]

    def make_point_files(self, item, app, uris):
        app.launch_uris(uris, None)
