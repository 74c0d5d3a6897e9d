#!/usr/bin/env bash
# Builds the plugin and its tests and runs every test under Wine, twice: built with mingw-w64
# (the x64 release) and with Zig's toolchain for x86-64 (the compiler, C runtime and C++ library
# of the ARM64 release, which cannot run here). Checks the built DLLs of all three builds.
# Arguments go to ctest, e.g. ./test.sh -R settings.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
source scripts/builds.sh
build_dir="${ALOFTLY_BUILD_DIR:-build/tests}"
zig_x64_dir="$build_dir-zig-x86_64"
zig_arm64_dir="$build_dir-zig-aarch64"

echo "== build: mingw-w64, x86-64"
configure_mingw "$build_dir"
cmake --build "$build_dir"
echo "== build: zig, x86-64"
configure_zig "$zig_x64_dir" x86_64-windows-gnu
cmake --build "$zig_x64_dir"
echo "== build: zig, ARM64 (the DLL only)"
configure_zig "$zig_arm64_dir" aarch64-windows-gnu -DALOFTLY_TESTS=OFF
cmake --build "$zig_arm64_dir"

version=$(project_version "$build_dir")
failed=0
echo "== DLL checks"
check_dll "$build_dir/Aloftly.dll" x64 "$version" || failed=1
check_dll "$zig_x64_dir/Aloftly.dll" x64 "$version" || failed=1
check_dll "$zig_arm64_dir/Aloftly.dll" arm64 "$version" || failed=1

source scripts/wine.sh
wine_start
trap wine_stop EXIT
echo "== tests: mingw-w64 build"
ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)" "$@" || failed=1
echo "== tests: zig build"
ctest --test-dir "$zig_x64_dir" --output-on-failure -j "$(nproc)" "$@" || failed=1
exit $failed
