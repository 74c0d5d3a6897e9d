#!/usr/bin/env bash
# Builds the plugin and its tests and runs every test under Wine, twice: built with mingw-w64
# (the x64 release) on this machine's Wine, and built with Zig for aarch64-windows-gnu (the ARM64
# release) as ARM64 code, on an ARM64 Wine under qemu (scripts/arm64_emulation.sh). Checks the
# built DLLs. ALOFTLY_SKIP_ARM64=1 skips the ARM64 run on purpose; the tests then run with Zig's
# toolchain built for x86-64 in its place, the stand-in for the ARM64 build's compiler and runtimes.
# Arguments go to ctest, e.g. ./test.sh -R settings.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/arm64_emulation.sh
arm64_choose_run
scripts/deps.sh
source scripts/builds.sh
build_dir="${ALOFTLY_BUILD_DIR:-build/tests}"
zig_x64_dir="$build_dir-zig-x86_64"
zig_arm64_dir="$build_dir-zig-aarch64"

echo "== build: mingw-w64, x86-64"
configure_mingw "$build_dir"
cmake --build "$build_dir"
if [ $run_arm64 = 1 ]; then
    echo "== build: zig, ARM64"
    configure_zig "$zig_arm64_dir" aarch64-windows-gnu -DALOFTLY_TESTS=ON
    cmake --build "$zig_arm64_dir"
else
    echo "== build: zig, x86-64 (in place of the ARM64 run); zig, ARM64 (the DLL only)"
    configure_zig "$zig_x64_dir" x86_64-windows-gnu
    cmake --build "$zig_x64_dir"
    configure_zig "$zig_arm64_dir" aarch64-windows-gnu -DALOFTLY_TESTS=OFF
    cmake --build "$zig_arm64_dir" --target Aloftly
fi

version=$(project_version "$build_dir")
failed=0
echo "== DLL checks"
check_dll "$build_dir/Aloftly.dll" x64 "$version" || failed=1
[ $run_arm64 = 1 ] || check_dll "$zig_x64_dir/Aloftly.dll" x64 "$version" || failed=1
check_dll "$zig_arm64_dir/Aloftly.dll" arm64 "$version" || failed=1

# ctest runs as a job (scripts/jobs.sh), so that INT or TERM sent to this script alone ends the run
# at once; what it leaves running is ended with the Wine servers it belongs to.
run_ctest() {
    job_run ctest "$@"
}
finish() {
    arm64_stop
    job_stop
    wine_stop
}
source scripts/wine.sh
trap finish EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
wine_start
echo "== tests: mingw-w64 build"
run_ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)" "$@" || failed=1
if [ $run_arm64 = 1 ]; then
    echo "== tests: zig build for ARM64, as ARM64 code (qemu-user, Wine in the arm64 root)"
    arm64_start "$(cd "$zig_arm64_dir" && pwd)"
    run_ctest --test-dir "$zig_arm64_dir" --output-on-failure -j "$(nproc)" "$@" || failed=1
else
    echo "== tests: zig build for x86-64"
    run_ctest --test-dir "$zig_x64_dir" --output-on-failure -j "$(nproc)" "$@" || failed=1
fi
exit $failed
