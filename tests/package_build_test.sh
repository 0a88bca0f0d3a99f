#!/bin/sh
# Configures, builds and installs the program as a distribution package would, in a
# fresh build folder, with the tests off (the benchmarks are off unless asked for) and
# GoogleTest and Google Benchmark made unfindable: a package build needs only GLib/GIO
# and GTK 3.
set -eu
source_dir=$(cd "$(dirname "$0")/.." && pwd)
compiler=$1
build=$(mktemp -d)
trap 'rm -rf "$build"' EXIT
cmake -S "$source_dir" -B "$build" -DCMAKE_CXX_COMPILER="$compiler" \
    -DBUILD_TESTING=OFF \
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON
cmake --build "$build" -j 4
"$source_dir/tests/install_test.sh" "$build"
