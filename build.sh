#!/usr/bin/env bash
# Builds the release DLLs for x64 (mingw-w64) and ARM64 (Zig), checks them, prints their sizes
# against their goals, puts them into dist/<x64|arm64>/Aloftly.dll, packs them into
# dist/Aloftly-<version>-<x64|arm64>.zip with a .sha256 file each, and shows what the test host
# sees of the x64 one.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
source scripts/builds.sh
x64_dir="${ALOFTLY_BUILD_DIR:-build/release}"
arm64_dir="$x64_dir-zig-aarch64"

echo "== build: x64 (mingw-w64)"
configure_mingw "$x64_dir"
cmake --build "$x64_dir" --target Aloftly testhost_app
echo "== build: ARM64 (zig)"
configure_zig "$arm64_dir" aarch64-windows-gnu -DALOFTLY_TESTS=OFF
cmake --build "$arm64_dir" --target Aloftly

version=$(project_version "$x64_dir")
check_dll "$x64_dir/Aloftly.dll" x64 "$version"
check_dll "$arm64_dir/Aloftly.dll" arm64 "$version"

# Size goals of the shipped DLLs, in bytes: under 200 KB for x64 and under 300 KB for ARM64.
x64_goal=200000
arm64_goal=300000

# The plugin manager wants Aloftly.dll at the zip's root and knows a release by its zip's SHA-256.
mkdir -p dist
for arch in x64 arm64; do
    dir_var=${arch}_dir goal_var=${arch}_goal
    size=$(stat -c %s "${!dir_var}/Aloftly.dll")
    verdict="meets its goal"
    (( size < ${!goal_var} )) || verdict="MISSES its goal"
    echo "$arch Aloftly.dll: $size bytes, $verdict (under ${!goal_var} bytes)"
    zip_name="Aloftly-$version-$arch.zip"
    rm -f "dist/$zip_name" "dist/$zip_name.sha256"
    mkdir -p "dist/$arch"
    cp "${!dir_var}/Aloftly.dll" "dist/$arch/Aloftly.dll"
    zip -q -X -j "dist/$zip_name" "${!dir_var}/Aloftly.dll"
    (cd dist && sha256sum "$zip_name" > "$zip_name.sha256")
    echo "Built dist/$zip_name  sha256 $(cut -d' ' -f1 "dist/$zip_name.sha256")"
done

echo "== the x64 DLL in the test host"
source scripts/wine.sh
wine_start
trap wine_stop EXIT
wine "$x64_dir/host/testhost.exe" </dev/null 2>/dev/null | tr -d '\r'
