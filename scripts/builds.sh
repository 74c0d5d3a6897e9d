#!/usr/bin/env bash
# The project's builds, shared by build.sh, test.sh and bench.sh. Source it from the repo root.
#   configure_mingw DIR [cmake args...]       x86-64 with Debian's mingw-w64: the x64 release and the main test run
#   configure_zig DIR TARGET [cmake args...]  Zig's clang, mingw-w64 runtime and libc++ for TARGET
#                                             (aarch64-windows-gnu: the ARM64 release; x86_64-windows-gnu: runs under Wine)
#   project_version DIR                       the version of project() in CMakeLists.txt, as the build read it
#   check_dll DLL x64|arm64 VERSION           machine, exports, imports and resources of a built DLL

configure_mingw() {
    local dir=$1; shift
    cmake --no-warn-unused-cli -S . -B "$dir" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-x86_64.cmake -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
}

configure_zig() {
    local dir=$1 target=$2; shift 2
    cmake --no-warn-unused-cli -S . -B "$dir" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/zig-windows.cmake -DALOFTLY_ZIG_TARGET="$target" \
        -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
}

project_version() {
    sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$1/CMakeCache.txt"
}

check_dll() {
    python3 scripts/check_dll.py "$@"
}
