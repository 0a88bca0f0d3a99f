#!/bin/sh
# On a scratch desktop with quessel installed for one user, GTK's application chooser
# (a file manager's "Open With Other Application") still offers it for folders and
# text files, though it claims neither and is not in the menus. Needs a display: it
# starts its own Xvfb, and skips (77) when it cannot.
. "$(dirname "$0")/scratch_desktop.sh"
chooser_list=$2

command -v Xvfb >/dev/null || { echo "skipped: Xvfb is not installed"; exit 77; }
Xvfb -displayfd 3 -nolisten tcp 3>"$desk/display" >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null; leave_desktop' EXIT
for _ in $(seq 100); do
    [ -s "$desk/display" ] && break
    kill -0 "$xvfb" 2>/dev/null || break
    sleep 0.1
done
[ -s "$desk/display" ] || { echo "skipped: Xvfb cannot start here"; exit 77; }
export DISPLAY=":$(cat "$desk/display")"

offered=$("$chooser_list" inode/directory text/plain) || fail "the chooser did not start"
for type in inode/directory text/plain; do
    printf '%s\n' "$offered" | grep -qx "$type example.kestrune.Quessel.desktop" ||
        fail "not offered for $type; offered: $offered"
done
