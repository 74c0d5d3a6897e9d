#!/usr/bin/env bash
# Builds the benchmarks and runs each under Wine; every program prints its own figures.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
source scripts/builds.sh
build_dir="${ALOFTLY_BUILD_DIR:-build/tests}"
configure_mingw "$build_dir"
cmake --build "$build_dir"

source scripts/wine.sh
wine_start
trap wine_stop EXIT
shopt -s nullglob
for program in "$build_dir"/benchmarks/*/*.exe; do
    name=$(basename "$program" .exe)
    if [ $# -gt 0 ] && [[ ! " $* " == *" $name "* ]]; then continue; fi
    echo "== $name"
    (cd "$(dirname "$program")" && wine "./$(basename "$program")" </dev/null 2>/dev/null | tr -d '\r')
done
