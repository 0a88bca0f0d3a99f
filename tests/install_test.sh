#!/bin/sh
# Installs the build under a temporary prefix and checks that the program, its desktop
# file (valid) and its man page land where a desktop looks for them.
set -eu
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
test -x "$prefix/bin/quessel"
desktop-file-validate "$prefix/share/applications/quessel.desktop"
grep -qx 'Exec=quessel %U' "$prefix/share/applications/quessel.desktop"
test -s "$prefix/share/man/man1/quessel.1"
# The point file tools, their file type and thumbnailer entry, and their man pages.
test -x "$prefix/bin/quessel-thumbnailer" && test -x "$prefix/bin/quessel-ply"
test -s "$prefix/share/mime/packages/quessel-trelvix.xml"
grep -qx 'Exec=quessel-thumbnailer -s %s %u %o' "$prefix/share/thumbnailers/quessel.thumbnailer"
test -s "$prefix/share/man/man1/quessel-thumbnailer.1" && test -s "$prefix/share/man/man1/quessel-ply.1"
