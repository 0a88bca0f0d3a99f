#!/bin/sh
# Installs the point file type into a scratch data folder, as a desktop's MIME database,
# and checks that GIO, which GTK file managers ask, types quessel's point files with it:
# by name, and by their first line where the name says nothing.
set -eu
source_dir=$1
quessel=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/data/mime/packages" "$scratch/home" "$scratch/files"
cp "$source_dir/data/quessel-trelvix.xml" "$scratch/data/mime/packages/"
export XDG_DATA_HOME="$scratch/home"
XDG_DATA_DIRS="$scratch/data:/usr/share" update-mime-database "$scratch/data/mime"

content_type() {
    gio info -a standard::content-type "$1" | sed -n 's/^ *standard::content-type: //p'
}
expect_type() {
    actual=$(content_type "$2")
    if [ "$actual" != "$1" ]; then
        echo "FAIL: $2 is typed '$actual', not '$1'" >&2
        exit 1
    fi
}

cd "$scratch/files"
echo "a report" >report.txt
"$quessel" report.txt >/dev/null
cp report.txt.trelvix renamed
echo "no points here" >named.trelvix

# Without the package, a point file is plain text.
XDG_DATA_DIRS=/usr/share expect_type text/plain "$scratch/files/report.txt.trelvix"

export XDG_DATA_DIRS="$scratch/data:/usr/share"
expect_type application/x-trelvix "$scratch/files/report.txt.trelvix"
expect_type application/x-trelvix "$scratch/files/renamed"
expect_type application/x-trelvix "$scratch/files/named.trelvix"
expect_type text/plain "$scratch/files/report.txt"
# The file's own type attribute stays plain text.
test "$(getfattr --only-values -n user.mime_type report.txt.trelvix)" = text/plain
# Where no thumbnail is drawn, it shows as the text it is.
grep -qx 'application/x-trelvix text/plain' "$scratch/data/mime/subclasses"
grep -qx 'application/x-trelvix:text-x-generic' "$scratch/data/mime/generic-icons"
grep -q 'trelvix point object' "$scratch/data/mime/application/x-trelvix.xml"
