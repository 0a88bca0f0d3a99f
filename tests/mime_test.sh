#!/bin/sh
# Installs the point file type into a scratch data folder, as a desktop's MIME database,
# and checks that GIO, which GTK file managers ask, types quessel's point files with it:
# by name, and by their first line where the name says nothing. Every XDG folder is a
# scratch one, so the types installed on this machine change nothing.
set -eu
source_dir=$1
quessel=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
. "$source_dir/tests/scratch_mime.sh"
mkdir -p "$scratch/data/mime/packages" "$scratch/home" "$scratch/files"
export HOME="$scratch/home" XDG_DATA_HOME="$scratch/home/.local/share"
export XDG_CONFIG_HOME="$scratch/home/.config" XDG_CACHE_HOME="$scratch/home/.cache"
export XDG_CONFIG_DIRS="$scratch/etc/xdg"
scratch_mime_database "$scratch/base"
cp "$source_dir/data/quessel-trelvix.xml" "$scratch/data/mime/packages/"
XDG_DATA_DIRS="$scratch/data:$scratch/base" update-mime-database "$scratch/data/mime"

cd "$scratch/files"
echo "a report" >report.txt
"$quessel" report.txt >/dev/null
cp report.txt.trelvix renamed
echo "no points here" >named.trelvix

# Without the package, a point file is plain text.
XDG_DATA_DIRS="$scratch/base" expect_type text/plain "$scratch/files/report.txt.trelvix"

export XDG_DATA_DIRS="$scratch/data:$scratch/base"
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
