#!/bin/sh
# hardening_test.sh PROBE_OBJECT PROGRAM...: the programs are hardened as distributions
# harden them (position-independent, stack protector, full RELRO and BIND_NOW, as
# hardening-check from devscripts reads them), and the flags they are compiled with
# fortify: the probe, compiled with those flags, makes its copy a checked one.
# hardening-check's own fortify verdict is not asked of each program: it fails a program
# whose calls the compiler proved in bounds (the SVG helper's) or could not fortify
# (Clang's C++ gets no checked printf family from glibc), however it was compiled.
set -eu
probe=$1
shift
hardening-check --nocfprotection --nofortify "$@"
nm "$probe" | grep -q " U __memcpy_chk\$" || { echo "hardening: no __memcpy_chk in the probe: not fortified" >&2; exit 1; }
