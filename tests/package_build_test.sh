#!/bin/sh
# Configures, builds and installs the program as a builder would who brings flags of their
# own, in fresh build folders, with GoogleTest and Google Benchmark made unfindable: the
# programs need neither, and without GoogleTest the tests are off with a notice. The
# builder's flags are added to the release flags and the hardening, after them so that
# theirs win: a distribution's (Debian's, with its build type None) configured, and a
# user's CXXFLAGS=-march=native, which once took all of them away, built, checked for the
# hardening and installed.
set -eu
source_dir=$(cd "$(dirname "$0")/.." && pwd)
compiler=$1
folders=$(mktemp -d)
trap 'rm -rf "$folders"' EXIT

fail() { echo "package build: $*" >&2; exit 1; }

# folder cmake-option...: configured with CXXFLAGS and LDFLAGS from the environment.
configure() {
    folder=$folders/$1
    shift
    cmake -S "$source_dir" -B "$folder" -DCMAKE_CXX_COMPILER="$compiler" \
        -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON "$@" \
        > "$folder.out" 2>&1 || { cat "$folder.out" >&2; fail "configuring $folder failed"; }
}
# folder target pattern...: each pattern found on the target's compile line, in this order.
compiled_with() {
    line=$(sed -n 's/^CXX_FLAGS = //p' "$folders/$1/CMakeFiles/$2.dir/flags.make")
    folder=$1 target=$2
    shift 2
    pattern=$(printf '%s.*' "$@")
    printf '%s\n' "$line" | grep -q -e "$pattern" || fail "$target in $folder is not compiled with $*: $line"
}
# folder target pattern...: likewise on its link line.
linked_with() {
    line=$(cat "$folders/$1/CMakeFiles/$2.dir/link.txt")
    folder=$1 target=$2
    shift 2
    pattern=$(printf '%s.*' "$@")
    printf '%s\n' "$line" | grep -q -e "$pattern" || fail "$target in $folder is not linked with $*: $line"
}

# Debian's flags and build type: ours first, theirs after; their _FORTIFY_SOURCE level alone.
CXXFLAGS="-g -O2 -fstack-protector-strong -Wformat -Werror=format-security -Wdate-time -D_FORTIFY_SOURCE=2" \
LDFLAGS="-Wl,-z,relro" configure debian -DCMAKE_BUILD_TYPE=None -DBUILD_TESTING=OFF -DQUESSEL_INSTALL_LICENSE=OFF
# The licence is in debian/copyright alone.
! grep -q LICENSE "$folders/debian/cmake_install.cmake" || fail "LICENSE installed with QUESSEL_INSTALL_LICENSE=OFF"
for target in quessel quessel-draw-svg quessel-thumbnailer quessel-ply; do
    compiled_with debian $target -fstack-protector-strong ' -g -O2 -fstack-protector-strong' -fPIE
    linked_with debian $target '-z,now' '-Wl,-z,relro ' -pie
    [ "$(grep -o -- _FORTIFY_SOURCE "$folders/debian/CMakeFiles/$target.dir/flags.make" | wc -l)" -eq 1 ] ||
        fail "$target is compiled with a _FORTIFY_SOURCE besides Debian's"
    ! grep -q -- -DNDEBUG "$folders/debian/CMakeFiles/$target.dir/flags.make" ||
        fail "a build type's flags added to Debian's for $target"
done

# A user's flags and no build type: the release build type's flags and the hardening kept.
CXXFLAGS=-march=native LDFLAGS= configure native
grep -q "GoogleTest not found: the tests are off" "$folders/native.out" || fail "no notice that the tests are off"
test ! -e "$folders/native/tests" || fail "tests configured without GoogleTest"
for target in quessel quessel-draw-svg quessel-thumbnailer quessel-ply; do
    compiled_with native $target -fstack-protector-strong -march=native '-O2 -g -DNDEBUG' -fPIE -D_FORTIFY_SOURCE=2
    linked_with native $target '-z,now' -pie
done
cmake --build "$folders/native" -j 4
hardening-check --nocfprotection --nofortify "$folders/native/quessel" "$folders/native/quessel-draw-svg" \
    "$folders/native/quessel-thumbnailer" "$folders/native/quessel-ply"
"$source_dir/tests/install_test.sh" "$folders/native"
