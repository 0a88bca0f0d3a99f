#!/bin/sh
# Configures, builds and installs the program as a distribution package would, in a
# fresh build folder, with the tests off (the benchmarks are off unless asked for) and
# GoogleTest and Google Benchmark made unfindable: a package build needs only GLib/GIO
# and GTK 3. It brings its own compiler and linker flags, as Debian's, which the build
# must use as they are, adding none of its own hardening.
set -eu
source_dir=$(cd "$(dirname "$0")/.." && pwd)
compiler=$1
build=$(mktemp -d)
trap 'rm -rf "$build"' EXIT
export CXXFLAGS="-g -O2 -fstack-protector-strong -Wformat -Werror=format-security"
export CPPFLAGS="-Wdate-time -D_FORTIFY_SOURCE=2" LDFLAGS="-Wl,-z,relro"
cmake -S "$source_dir" -B "$build" -DCMAKE_CXX_COMPILER="$compiler" \
    -DBUILD_TESTING=OFF \
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON
for target in quessel quessel-thumbnailer quessel-ply; do
    compile=$build/CMakeFiles/$target.dir/flags.make
    link=$build/CMakeFiles/$target.dir/link.txt
    [ "$(grep -o -- -fstack-protector-strong "$compile" | wc -l)" -eq 1 ] ||
        { echo "package build: $target is not compiled with the flags given alone" >&2; exit 1; }
    if grep -q -e -fPIE -e _FORTIFY_SOURCE "$compile" || grep -q -e 'z,now' -e -pie "$link"; then
        echo "package build: hardening flags added to the flags given for $target" >&2
        exit 1
    fi
    if grep -q -e -DNDEBUG "$compile" || [ "$(grep -o -- -O2 "$compile" | wc -l)" -ne 1 ]; then
        echo "package build: a build type's flags added to the flags given for $target" >&2
        exit 1
    fi
done
cmake --build "$build" -j 4
"$source_dir/tests/install_test.sh" "$build"
