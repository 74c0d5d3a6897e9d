#!/usr/bin/env bash
# Builds the plugin and its tests and runs every test under Wine.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
build_dir="${ALOFTLY_BUILD_DIR:-build/tests}"
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-x86_64.cmake -DCMAKE_BUILD_TYPE=Release
cmake --build "$build_dir"

source scripts/wine.sh
wine_start
trap wine_stop EXIT
ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)" "$@"
