# scratch_desktop.sh, sourced by the desktop tests: a desktop of their own in a scratch
# folder ($desk, removed on exit), with HOME and the XDG folders inside it, a stand-in
# file manager claiming folders and a stand-in editor claiming text, and quessel
# installed for one user from the build folder $1, the desktop database updated as the
# README says, and uninstalled on exit, so that no record of it stays in the build
# folder. Defines fail(), leave_desktop (what the exit runs) and $desktop_file, quessel's
# installed desktop file.
set -eu
build=$1
desk=$(mktemp -d)
leave_desktop() {
    QUESSEL_PREFIX="$HOME/.local" cmake --build "$build" --target uninstall >/dev/null 2>&1 ||
        echo "$(basename "$0"): uninstalling the scratch install failed" >&2
    rm -rf "$desk"
}
trap leave_desktop EXIT
export HOME="$desk/home" XDG_DATA_HOME="$desk/home/.local/share"
export XDG_CONFIG_HOME="$desk/home/.config" XDG_CACHE_HOME="$desk/home/.cache"
export XDG_DATA_DIRS="$desk/usr/share" XDG_CONFIG_DIRS="$desk/etc/xdg"
export LC_ALL=C
apps=$desk/usr/share/applications
mkdir -p "$apps" "$XDG_CONFIG_HOME" "$XDG_CONFIG_DIRS"

fail() { echo "$(basename "$0"): $*" >&2; exit 1; }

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

# One component, the only one there is: the build folder's install_manifest.txt stays
# that of the user's own last install.
cmake --install "$build" --component Unspecified --prefix "$HOME/.local" >/dev/null
export PATH="$HOME/.local/bin:$PATH"  # as a login shell puts it once it exists
user_apps=$XDG_DATA_HOME/applications
update-desktop-database "$user_apps"
desktop_file=$user_apps/example.kestrune.Quessel.desktop
test -f "$desktop_file" || fail "not installed in $user_apps"
