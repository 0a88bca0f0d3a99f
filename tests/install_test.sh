#!/bin/sh
# Installs a build as a package does (DESTDIR, prefix /usr) and checks every file it
# puts there: the program runs (drawing SVGs with its own helper), and the desktop file,
# icon, metainfo, man pages, licence and the file managers' menu items are the project's
# own, with the version CMakeLists.txt sets, where a desktop and a distribution look for
# them, and pass the freedesktop validators. Then installs it straight under a scratch prefix, where the
# desktop caches must be refreshed so that point files are typed, and uninstalls it:
# nothing it put stays, and point files are plain text again. Installs into two prefixes
# from the one build folder keep each its own record; a file that cannot be removed fails
# the uninstall; uninstalling takes Thunar's action away.
set -eu
build=$1
source_dir=$(cd "$(dirname "$0")/.." && pwd)
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
# Every install here is of the one component there is, so that the build folder's
# install_manifest.txt stays the user's own; each is uninstalled again, so that the records
# of the user's own installs (install-manifests/) are all that stays there.
install_component() { cmake --install "$build" --component Unspecified "$@" >/dev/null; }
# Uninstalls the prefix given by the uninstall target, as the user runs it.
uninstall() { env -u SUDO_USER QUESSEL_PREFIX="$1" cmake --build "$build" --target uninstall >/dev/null 2>&1; }
manifest=$build/install_manifest.txt
users_manifest=$(cat "$manifest" 2>/dev/null || true)
users_records=$(ls "$build/install-manifests")
DESTDIR=$stage install_component --prefix /usr
root=$stage/usr
id=example.kestrune.Quessel

fail() { echo "install: $*" >&2; exit 1; }

# installed-path source-path
same() { cmp -s "$root/$1" "$source_dir/$2" || fail "$1 is not $2"; }

# The version and release date as the project sets them, each in one place.
version=$(sed -n 's/^project(quessel VERSION \([^ ]*\) .*/\1/p' "$source_dir/CMakeLists.txt")
date=$(sed -n 's/^set(QUESSEL_RELEASE_DATE \(.*\))$/\1/p' "$source_dir/CMakeLists.txt")
[ -n "$version" ] && [ -n "$date" ] || fail "no version or release date in CMakeLists.txt"

test -x "$root/bin/quessel" || fail "no program in bin/"
test -x "$root/bin/quessel-launch" || fail "no quessel-launch in bin/"
same bin/quessel-launch src/quessel-launch
# The files that start quessel-launch name it by its installed path: a desktop session
# whose PATH lacks the prefix's bin folder still finds it.
# installed-path source-path
launching() {
    sed 's#^\(Exec=\|TryExec=\|Dependencies=\)quessel-launch#\1/usr/bin/quessel-launch#;s#<command>quessel-launch #<command>/usr/bin/quessel-launch #' \
        "$source_dir/$2" | cmp -s - "$root/$1" || fail "$1 is not $2 naming /usr/bin/quessel-launch"
    [ "$(grep -v '^#' "$root/$1" | grep -c quessel-launch)" -eq "$(grep -c /usr/bin/quessel-launch "$root/$1")" ] ||
        fail "$1 names quessel-launch without its path"
}
launching "share/applications/$id.desktop" "data/$id.desktop"
same "share/icons/hicolor/scalable/apps/$id.svg" "data/$id.svg"
grep -q "<release version=\"$version\" date=\"$date\">" "$root/share/metainfo/$id.metainfo.xml" ||
    fail "the metainfo's release is not $version of $date"
homepage=$(sed -n 's/^project(quessel .* HOMEPAGE_URL \([^ )]*\).*/\1/p' "$source_dir/CMakeLists.txt")
[ -n "$homepage" ] && grep -q "<url type=\"homepage\">$homepage</url>" "$root/share/metainfo/$id.metainfo.xml" ||
    fail "the metainfo has no homepage, or not the project's ($homepage)"
same share/doc/quessel/LICENSE LICENSE
for page in man1/quessel.1 man1/quessel-launch.1 man1/quessel-thumbnailer.1 man1/quessel-ply.1 \
            man5/quessel-trelvix.5; do
    title=$(basename "$page" | sed 's/\..*//' | tr a-z A-Z)
    head -n 1 "$root/share/man/$page" | grep -qx ".TH $title [15] $date \"quessel $version\" .*" ||
        fail "$page is not headed as of $version, $date"
done
# A package's files are staged, not the system's: its triggers refresh the caches.
test ! -e "$root/share/mime/mime.cache" || fail "a staged install refreshed the MIME database"

desktop-file-validate "$root/share/applications/$id.desktop"
appstreamcli validate --no-net "$root/share/metainfo/$id.metainfo.xml" >/dev/null ||
    fail "appstreamcli rejects the installed metainfo"

# What the installed programs load names no build folder (debugging information aside).
strip -o "$stage/stripped" "$root/bin/quessel"
! grep -q -F "$(cd "$build" && pwd)" "$stage/stripped" || fail "the installed quessel holds its build folder's path"
rm "$stage/stripped"

# The installed program converts an entry and prints its trace on the command line.
printf 'hello\n' > "$stage/hello.txt"
trace=$("$root/bin/quessel" "$stage/hello.txt" | head -n 1)
[ "$trace" = "ArgvReceived() on $stage/hello.txt" ] || fail "unexpected trace: $trace"
[ "$(wc -l < "$stage/hello.txt.trelvix")" -eq 1027 ] || fail "no whole point file"

# The installed program draws an SVG with the helper installed with it, not the build
# folder's: the point file the build's program writes, and none without that helper.
libexec=$(sed -n 's/^CMAKE_INSTALL_LIBEXECDIR:PATH=//p' "$build/CMakeCache.txt")
helper=$root/${libexec:-libexec}/quessel/quessel-draw-svg
test -x "$helper" || fail "no SVG drawing helper in ${libexec:-libexec}/quessel/"
printf "<svg xmlns='http://www.w3.org/2000/svg' width='16' height='16'><rect width='8' height='16' fill='#0000ff'/></svg>\n" > "$stage/picture.svg"
scratch() {
    env HOME="$stage/scratch" XDG_CACHE_HOME="$stage/scratch/cache" XDG_CONFIG_HOME="$stage/scratch/config" \
        XDG_DATA_HOME="$stage/scratch/data" GSETTINGS_BACKEND=memory "$@" >/dev/null
}
scratch "$build/quessel" "$stage/picture.svg"
mv "$stage/picture.svg.trelvix" "$stage/expected.trelvix"
scratch "$root/bin/quessel" "$stage/picture.svg"
cmp -s "$stage/picture.svg.trelvix" "$stage/expected.trelvix" || fail "the installed program drew an SVG otherwise"
rm "$stage/picture.svg.trelvix"
mv "$helper" "$helper.away"
scratch "$root/bin/quessel" "$stage/picture.svg" || true
test ! -e "$stage/picture.svg.trelvix" || fail "the installed program drew an SVG without its helper"
mv "$helper.away" "$helper"

# The point file tools, their file type and thumbnailer entry, and their man pages.
test -x "$root/bin/quessel-thumbnailer" && test -x "$root/bin/quessel-ply" || fail "no point file tools"
same share/mime/packages/quessel-trelvix.xml data/quessel-trelvix.xml
same share/thumbnailers/quessel.thumbnailer data/quessel.thumbnailer

# The context menus' items, where each file manager looks for them.
same share/nautilus-python/extensions/quessel_menu.py data/menus/quessel-nautilus.py
launching "share/nemo/actions/$id.nemo_action" data/menus/quessel.nemo_action
launching "share/file-manager/actions/$id.desktop" data/menus/quessel-file-manager.desktop
launching "share/kio/servicemenus/$id.desktop" data/menus/quessel-servicemenu.desktop
test -x "$root/share/kio/servicemenus/$id.desktop" || fail "Dolphin's service menu is not executable"
launching share/quessel/add-to-thunar data/menus/add-to-thunar

# Installed straight under a prefix (no DESTDIR), a desktop using that prefix types
# point files at once; uninstalled, they are plain text again and nothing is left.
. "$source_dir/tests/scratch_mime.sh"
export HOME="$stage/home" XDG_DATA_HOME="$stage/home/.local/share"
export XDG_CONFIG_HOME="$stage/home/.config" XDG_CACHE_HOME="$stage/home/.cache"
export XDG_CONFIG_DIRS="$stage/etc/xdg"
scratch_mime_database "$stage/base"
prefix=$stage/prefix
# The install tells what the menu items of the file managers found still need: here a
# Caja and a Thunar on the PATH, and a dpkg that knows no package.
mkdir "$stage/found"
for program in caja thunar dpkg-query; do
    printf '#!/bin/sh\n' > "$stage/found/$program"
    chmod +x "$stage/found/$program"
done
said=$(PATH="$stage/found:$PATH" cmake --install "$build" --component Unspecified --prefix "$prefix")
for need in "caja needs the package caja-actions" \
            "thunar needs each user to run: sh $prefix/share/quessel/add-to-thunar"; do
    printf '%s\n' "$said" | grep -q -x -F -- "-- Menu item: $need" || fail "the install did not say: $need"
done
export XDG_DATA_DIRS="$prefix/share:$stage/base"
expect_type application/x-trelvix "$stage/hello.txt.trelvix"
test -s "$prefix/share/icons/hicolor/icon-theme.cache" || fail "no icon cache refreshed"
# GIO, and so Files' menu item, takes the desktop file from a session whose PATH lacks
# the prefix's bin folder (its TryExec found by path).
env PATH=/usr/bin:/bin gio launch "$prefix/share/applications/$id.desktop" ||
    fail "the desktop file is unusable with $prefix/bin off the PATH"
if command -v update-desktop-database >/dev/null; then
    test -f "$prefix/share/applications/mimeinfo.cache" || fail "no desktop database refreshed"
fi

# Thunar's action, added for this user, goes with the uninstall.
sh "$prefix/share/quessel/add-to-thunar" >/dev/null
grep -q "<unique-id>$id</unique-id>" "$XDG_CONFIG_HOME/Thunar/uca.xml" || fail "add-to-thunar added nothing"

# A second prefix installed from the same build folder keeps its own record: uninstalling
# it leaves the first whole, and the first's uninstall finds its own.
other=$stage/other
install_component --prefix "$other"
uninstall "$other" || fail "uninstalling $other failed"
# prefix: what an uninstall left there beyond the folders and the refreshed caches.
left_under() {
    find "$1" ! -type d ! -name mimeinfo.cache ! -name icon-theme.cache ! -path "$1/share/mime/*" \
        ! -path "$1/share/mime/packages/*"
}
[ -z "$(left_under "$other")" ] || fail "uninstalling $other left: $(left_under "$other")"
test -x "$prefix/bin/quessel" || fail "uninstalling $other removed $prefix/bin/quessel"
grep -q "<unique-id>$id</unique-id>" "$XDG_CONFIG_HOME/Thunar/uca.xml" ||
    fail "uninstalling $other took Thunar's action of $prefix"

# A file that cannot be removed fails the uninstall, which names it, and leaves the
# record for another try: as another user than root, or with bin/ not writable.
if [ "$(id -u)" -eq 0 ]; then
    # The records copied where that user can read them (the build folder may be closed).
    cp -R "$build/install-manifests" "$stage/records"
    chmod 755 "$stage"
    blocked=$(setpriv --reuid=65534 --regid=65534 --clear-groups env -u SUDO_USER HOME=/nonexistent \
              cmake -DPREFIX="$prefix" -DRECORDS="$stage/records" -DSOURCE_DIR="$source_dir" \
              -P "$source_dir/cmake/Uninstall.cmake" 2>&1) && fail "an uninstall that removed nothing succeeded"
    chmod 700 "$stage"
else
    chmod a-w "$prefix/bin"
    blocked=$(env -u SUDO_USER QUESSEL_PREFIX="$prefix" cmake --build "$build" --target uninstall 2>&1) &&
        fail "an uninstall that left bin/ in place succeeded"
    chmod u+w "$prefix/bin"
fi
case $blocked in
    *"Uninstalling left"*"$prefix/bin/quessel"*) ;;
    *) fail "a failed uninstall did not say what stayed: $blocked" ;;
esac

uninstall "$prefix" || fail "uninstalling $prefix failed"
expect_type text/plain "$stage/hello.txt.trelvix"
[ -z "$(left_under "$prefix")" ] || fail "uninstalling left: $(left_under "$prefix")"
test -z "$(ls "$prefix/share/mime/packages")" || fail "uninstalling left the point file type"
! grep -q "<unique-id>$id</unique-id>" "$XDG_CONFIG_HOME/Thunar/uca.xml" ||
    fail "uninstalling left Thunar's action"
! uninstall "$prefix" || fail "a second uninstall of $prefix found something to remove"

# Uninstalling a staged install removes the staged files, never those of the same prefix
# installed live.
install_component --prefix "$prefix"
live=$(find "$prefix" ! -type d | sort)
DESTDIR=$stage/staged install_component --prefix "$prefix"
DESTDIR=$stage/staged uninstall "$prefix" || fail "uninstalling the staged $prefix failed"
[ "$(find "$prefix" ! -type d | sort)" = "$live" ] || fail "a staged uninstall removed live files"
left=$(find "$stage/staged" ! -type d)
[ -z "$left" ] || fail "a staged uninstall left: $left"
uninstall "$prefix" || fail "uninstalling $prefix failed"
DESTDIR=$stage uninstall /usr || fail "uninstalling the package's stage failed"
[ "$(cat "$manifest" 2>/dev/null || true)" = "$users_manifest" ] ||
    fail "the tests' installs changed $manifest"
[ "$(ls "$build/install-manifests")" = "$users_records" ] ||
    fail "the tests' installs left records in $build/install-manifests"
