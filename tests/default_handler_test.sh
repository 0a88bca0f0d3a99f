#!/bin/sh
# On a scratch desktop with a file manager and a text editor and quessel installed for
# one user: the folder and the text file keep their own defaults, no type names quessel
# at all, and opening files with its desktop file, as a file manager does, still
# converts them without a word on the session's output.
. "$(dirname "$0")/scratch_desktop.sh"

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
said=$(gio launch "$desktop_file" "$desk/work/notes.txt" "$desk/work/a folder" 2>&1)
[ -z "$said" ] || fail "a desktop launch printed: $said"
for entry in notes.txt "a folder"; do
    point_file="$desk/work/$entry.trelvix"
    [ "$(wc -l < "$point_file")" -eq 1027 ] || fail "no whole point file for $entry"
done
