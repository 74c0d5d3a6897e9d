#!/usr/bin/env bash
# Builds the release Aloftly.dll into dist/ and shows what the test host sees of it.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-x86_64.cmake -DCMAKE_BUILD_TYPE=Release
cmake --build build/release --target Aloftly testhost_app
mkdir -p dist
cp build/release/Aloftly.dll dist/Aloftly.dll
echo "Built dist/Aloftly.dll"

source scripts/wine.sh
wine_start
trap wine_stop EXIT
wine build/release/host/testhost.exe </dev/null 2>/dev/null | tr -d '\r'
