#!/bin/sh
# Installs quessel for one user on a desktop of its own (scratch HOME and XDG folders)
# that has a file manager and a text editor, updates the desktop database as the README
# says, and checks that the folder and the text file keep their own defaults, that no
# type names quessel at all, and that opening files with its desktop file, as a file
# manager does, still converts them without a word on the session's output.
set -eu
build=$1
desk=$(mktemp -d)
trap 'rm -rf "$desk"' EXIT
export HOME="$desk/home" XDG_DATA_HOME="$desk/home/.local/share"
export XDG_CONFIG_HOME="$desk/home/.config" XDG_CACHE_HOME="$desk/home/.cache"
export XDG_DATA_DIRS="$desk/usr/share" XDG_CONFIG_DIRS="$desk/etc/xdg"
export LC_ALL=C
apps=$desk/usr/share/applications
mkdir -p "$apps" "$XDG_CONFIG_HOME" "$XDG_CONFIG_DIRS"

fail() { echo "default handler: $*" >&2; exit 1; }

# stand-in id type...
stand_in() {
    name=$1
    shift
    printf '[Desktop Entry]\nType=Application\nName=%s\nExec=true %%U\nMimeType=%s\n' \
        "$name" "$(printf '%s;' "$@")" > "$apps/$name.desktop"
}
stand_in files inode/directory
stand_in editor text/plain
update-desktop-database "$apps"

cmake --install "$build" --prefix "$HOME/.local" >/dev/null
export PATH="$HOME/.local/bin:$PATH"  # as a login shell puts it once it exists
user_apps=$XDG_DATA_HOME/applications
update-desktop-database "$user_apps"
desktop_file=$user_apps/example.kestrune.Quessel.desktop
test -f "$desktop_file" || fail "not installed in $user_apps"

# type expected-default
default_is() {
    shown=$(gio mime "$1")
    case $shown in
    *uessel*) fail "$1 names quessel: $shown" ;;
    esac
    first=$(printf '%s\n' "$shown" | head -n 1)
    case $first in
    "Default application for "?"$1"?": $2") ;;
    *) fail "$1: expected $2 as the default, got: $first" ;;
    esac
}
default_is inode/directory files.desktop
default_is text/plain editor.desktop
for type in application/octet-stream image/png application/x-trelvix; do
    case $(gio mime "$type") in
    *uessel*) fail "$type names quessel" ;;
    esac
done

mkdir "$desk/work" "$desk/work/a folder"
printf 'text\n' > "$desk/work/notes.txt"
said=$(gio launch "$desktop_file" \
    "$desk/work/notes.txt" "$desk/work/a folder" 2>&1)
[ -z "$said" ] || fail "a desktop launch printed: $said"
for entry in notes.txt "a folder"; do
    point_file="$desk/work/$entry.trelvix"
    [ "$(wc -l < "$point_file")" -eq 1027 ] || fail "no whole point file for $entry"
done
