#!/bin/sh
# Installs a build as a package does (DESTDIR, prefix /usr) and checks every file it
# puts there: the program runs, and the desktop file, icon, metainfo, man page, licence
# and the file managers' menu items are the project's own, where a desktop and a
# distribution look for them, and pass the freedesktop validators.
set -eu
build=$1
source_dir=$(cd "$(dirname "$0")/.." && pwd)
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
DESTDIR=$stage cmake --install "$build" --prefix /usr >/dev/null
root=$stage/usr
id=example.kestrune.Quessel

fail() { echo "install: $*" >&2; exit 1; }

# installed-path source-path
same() { cmp -s "$root/$1" "$source_dir/$2" || fail "$1 is not $2"; }

test -x "$root/bin/quessel" || fail "no program in bin/"
test -x "$root/bin/quessel-launch" || fail "no quessel-launch in bin/"
same bin/quessel-launch src/quessel-launch
same "share/applications/$id.desktop" "data/$id.desktop"
same "share/icons/hicolor/scalable/apps/$id.svg" "data/$id.svg"
same "share/metainfo/$id.metainfo.xml" "data/$id.metainfo.xml"
same share/man/man1/quessel.1 data/quessel.1
same share/doc/quessel/LICENSE LICENSE

desktop-file-validate "$root/share/applications/$id.desktop"
appstreamcli validate --no-net "$root/share/metainfo/$id.metainfo.xml" >/dev/null ||
    fail "appstreamcli rejects the installed metainfo"

# The installed program converts an entry and prints its trace on the command line.
printf 'hello\n' > "$stage/hello.txt"
trace=$("$root/bin/quessel" "$stage/hello.txt" | head -n 1)
[ "$trace" = "ArgvReceived() on $stage/hello.txt" ] || fail "unexpected trace: $trace"
[ "$(wc -l < "$stage/hello.txt.trelvix")" -eq 1027 ] || fail "no whole point file"

# The point file tools, their file type and thumbnailer entry, and their man pages.
test -x "$root/bin/quessel-thumbnailer" && test -x "$root/bin/quessel-ply" || fail "no point file tools"
same share/mime/packages/quessel-trelvix.xml data/quessel-trelvix.xml
same share/thumbnailers/quessel.thumbnailer data/quessel.thumbnailer
same share/man/man1/quessel-thumbnailer.1 data/quessel-thumbnailer.1
same share/man/man1/quessel-ply.1 data/quessel-ply.1

# The context menus' items, where each file manager looks for them.
same share/nautilus-python/extensions/quessel_menu.py data/menus/quessel-nautilus.py
same "share/nemo/actions/$id.nemo_action" data/menus/quessel.nemo_action
same "share/file-manager/actions/$id.desktop" data/menus/quessel-file-manager.desktop
same "share/kio/servicemenus/$id.desktop" data/menus/quessel-servicemenu.desktop
test -x "$root/share/kio/servicemenus/$id.desktop" || fail "Dolphin's service menu is not executable"
same share/quessel/add-to-thunar data/menus/add-to-thunar
