#!/usr/bin/env bash
# Builds the benchmarks and runs each under Wine; every program prints its own figures. They run
# as the mingw-w64 build (x86-64, this machine's Wine), then as the Zig ARM64 build on the ARM64
# Wine under qemu (scripts/arm64_emulation.sh), whose figures are emulated: good for ratios and
# growth, not for absolute speed. ALOFTLY_SKIP_ARM64=1 skips the ARM64 run on purpose.
# Every benchmark runs even when one fails; the exit status is non-zero when any program's was.
# Arguments name the benchmarks to run, e.g. ./bench.sh wide_string_bench.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/arm64_emulation.sh
arm64_choose_run
scripts/deps.sh
source scripts/builds.sh
build_dir="${ALOFTLY_BUILD_DIR:-build/tests}"
arm64_dir="$build_dir-zig-aarch64"
configure_mingw "$build_dir"
cmake --build "$build_dir"
if [ $run_arm64 = 1 ]; then
    configure_zig "$arm64_dir" aarch64-windows-gnu -DALOFTLY_TESTS=ON
    cmake --build "$arm64_dir"
fi

# Each program runs as a job (scripts/jobs.sh), so that INT or TERM sent to this script alone ends
# the run at once; what it leaves running is ended with the Wine servers it belongs to.
finish() {
    arm64_stop
    job_stop
    wine_stop
}
failed=()
# run_in_its_folder PROGRAM WINE...: PROGRAM run by WINE in the program's own folder.
run_in_its_folder() {
    local program=$1
    shift
    (cd "$(dirname "$program")" && "$@" "./$(basename "$program")" </dev/null 2>/dev/null | tr -d '\r')
}
# run_benchmarks LABEL DIR WINE...: every benchmark program in DIR, run by WINE in its own folder.
run_benchmarks() {
    local label=$1 dir=$2 program name rc
    shift 2
    shopt -s nullglob
    for program in "$dir"/benchmarks/*/*.exe; do
        name=$(basename "$program" .exe)
        if [ ${#names[@]} -gt 0 ] && [[ ! " ${names[*]} " == *" $name "* ]]; then continue; fi
        echo "== $label: $name"
        rc=0
        job_run run_in_its_folder "$program" "$@" || rc=$?
        if [ $rc -ne 0 ]; then
            echo "== $label: $name exited with status $rc"
            failed+=("$label: $name")
        fi
    done
}
names=("$@")
source scripts/wine.sh
trap finish EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
wine_start
run_benchmarks "x64 (mingw-w64)" "$build_dir" wine
if [ $run_arm64 = 1 ]; then
    arm64_start "$(cd "$arm64_dir" && pwd)"
    echo "== ARM64 figures below are emulated (qemu-user on this x86-64 machine, Wine in the arm64 root): for ratios and growth only"
    run_benchmarks "ARM64 (emulated)" "$arm64_dir" arm64_wine
fi
if [ ${#failed[@]} -gt 0 ]; then
    echo "== benchmarks that failed:"
    printf '   %s\n' "${failed[@]}"
    exit 1
fi
