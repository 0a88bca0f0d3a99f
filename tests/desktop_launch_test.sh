#!/bin/sh
# On a scratch desktop with quessel installed for one user: a launch of its desktop file
# without files (from a launcher or a software centre) leaves no process behind; and once
# the user picks it for text files, xdg-open in its generic mode (no desktop detected)
# runs its Exec line on a file with an awkward name and converts it without a word.
. "$(dirname "$0")/scratch_desktop.sh"

# The processes started with this run's mark in their environment.
mark="quessel-launch-test-$$-$(od -An -N8 -tx8 /dev/urandom | tr -d ' ')"
marked() { grep -l -s -a -F "QUESSEL_TEST_MARK=$mark" /proc/[0-9]*/environ | cut -d/ -f3; }

QUESSEL_TEST_MARK=$mark gio launch "$desktop_file" || fail "gio launch failed"
for _ in $(seq 100); do
    [ -z "$(marked)" ] && break
    sleep 0.1
done
left=$(marked)
if [ -n "$left" ]; then
    # shellcheck disable=SC2086
    seen=$(ps -o args= -p "$(echo $left | tr ' ' ',')")
    # shellcheck disable=SC2086
    kill $left 2>/dev/null
    fail "a launch without files left a process: $seen"
fi

# xdg-open types the file by the shared MIME database: the system's, in the scratch folders.
ln -s /usr/share/mime "$desk/usr/share/mime"
printf '[Default Applications]\ntext/plain=example.kestrune.Quessel.desktop\n' \
    > "$XDG_CONFIG_HOME/mimeapps.list"
mkdir "$desk/work"
name="it's a \"note\" for \$HOME; \`x\`.txt"
printf 'text\n' > "$desk/work/$name"
# xdg-open asks for a display before it looks at the defaults; one that is not there will do.
said=$(env -u XDG_CURRENT_DESKTOP -u DESKTOP_SESSION -u WAYLAND_DISPLAY -u KDE_FULL_SESSION \
    -u GNOME_DESKTOP_SESSION_ID -u MATE_DESKTOP_SESSION_ID DISPLAY=:4242 \
    xdg-open "$desk/work/$name" 2>&1) || fail "xdg-open failed: $said"
[ -z "$said" ] || fail "xdg-open printed: $said"
[ "$(wc -l < "$desk/work/$name.trelvix")" -eq 1027 ] || fail "no whole point file from xdg-open"
