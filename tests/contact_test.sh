#!/bin/sh
# The build takes a contact address for the courtesy line only where the point file
# reader would take it back: configuring with each refused address fails at once with
# its message, and an address with every kind of byte the reader takes is accepted.
set -eu
source_dir=$(cd "$(dirname "$0")/.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

fail() { echo "contact: $*" >&2; exit 1; }

# address expected ("refused" or "accepted")
configure() {
    rm -rf "$scratch/build"
    if cmake -S "$source_dir" -B "$scratch/build" -DBUILD_TESTING=OFF \
        "-DQUESSEL_CONTACT=$1" > "$scratch/log" 2>&1; then
        [ "$2" = accepted ] || fail "'$1' was accepted"
    else
        [ "$2" = refused ] || fail "'$1' was refused: $(cat "$scratch/log")"
        grep -q "QUESSEL_CONTACT must be a plain e-mail address" "$scratch/log" ||
            fail "'$1' refused without the message: $(cat "$scratch/log")"
    fi
}

long=$(printf '%0480d' 0)
configure "$(printf 'a\001b@example.org')" refused
configure "$(printf 'ab@example\177.org')" refused
configure "a b@example.org" refused
configure "a@b@example.org" refused
configure "a(b)@example.org" refused
configure "@example.org" refused
configure "$long@example.org" refused
configure "$(printf 'J\303\266rg.o+points~#$%%@mail.example.org')" accepted
