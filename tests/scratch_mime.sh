# scratch_mime.sh, sourced by the tests that ask GIO for file types: a MIME database of
# freedesktop.org's types alone, built in the folder $1/mime, so that what this machine
# has installed (quessel's own type among it) changes no answer. Point XDG_DATA_DIRS at
# $1, before any folder of the test's own. Defines content_type() and expect_type().

# data-folder
scratch_mime_database() {
    mkdir -p "$1/mime/packages"
    cp /usr/share/mime/packages/freedesktop.org.xml "$1/mime/packages/"
    XDG_DATA_DIRS=$1 update-mime-database "$1/mime" >/dev/null
}

# file
content_type() {
    gio info -a standard::content-type "$1" | sed -n 's/^ *standard::content-type: //p'
}

# type file
expect_type() {
    actual=$(content_type "$2")
    if [ "$actual" != "$1" ]; then
        echo "FAIL: $2 is typed '$actual', not '$1'" >&2
        exit 1
    fi
}
