# Cross build for Windows with Zig's clang, mingw-w64 C runtime and libc++ (tools/package.json).
# Pick the processor with -DALOFTLY_ZIG_TARGET=aarch64-windows-gnu (the ARM64 release) or
# x86_64-windows-gnu (the same toolchain for x86-64, so its output can run under Wine).
set(ALOFTLY_ZIG_TARGET aarch64-windows-gnu CACHE STRING "Zig target triple")
# try_compile projects read the toolchain file again and need the target too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ALOFTLY_ZIG_TARGET)

string(REGEX MATCH "^[^-]+" ALOFTLY_ZIG_ARCH "${ALOFTLY_ZIG_TARGET}")
if(ALOFTLY_ZIG_ARCH STREQUAL "aarch64")
    set(CMAKE_SYSTEM_PROCESSOR ARM64)
else()
    set(CMAKE_SYSTEM_PROCESSOR ${ALOFTLY_ZIG_ARCH})
endif()
set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER ${CMAKE_CURRENT_LIST_DIR}/zig/zig-cc)
set(CMAKE_CXX_COMPILER ${CMAKE_CURRENT_LIST_DIR}/zig/zig-c++)
set(CMAKE_C_COMPILER_TARGET ${ALOFTLY_ZIG_TARGET})
set(CMAKE_CXX_COMPILER_TARGET ${ALOFTLY_ZIG_TARGET})
set(CMAKE_ASM_COMPILER ${CMAKE_CURRENT_LIST_DIR}/zig/zig-cc)
set(CMAKE_ASM_COMPILER_TARGET ${ALOFTLY_ZIG_TARGET})
set(CMAKE_AR ${CMAKE_CURRENT_LIST_DIR}/zig/zig-ar CACHE FILEPATH "" FORCE)
set(CMAKE_RANLIB ${CMAKE_CURRENT_LIST_DIR}/zig/zig-ranlib CACHE FILEPATH "" FORCE)

# windres writes a .res file, which holds no machine code, and lld links it for either processor.
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_USER_MAKE_RULES_OVERRIDE ${CMAKE_CURRENT_LIST_DIR}/zig/rules.cmake)

# The unwinder with private symbols, added to this project only (not to try_compile projects).
set(CMAKE_PROJECT_Aloftly_INCLUDE ${CMAKE_CURRENT_LIST_DIR}/zig/unwind.cmake)

set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# Tests run under Wine: the host's for x86-64, the ARM64 root's (qemu-user) for aarch64.
if(ALOFTLY_ZIG_ARCH STREQUAL "x86_64")
    set(CMAKE_CROSSCOMPILING_EMULATOR wine)
elseif(ALOFTLY_ZIG_ARCH STREQUAL "aarch64")
    get_filename_component(ALOFTLY_ARM64_EMULATION ${CMAKE_CURRENT_LIST_DIR}/../scripts/arm64_emulation.sh ABSOLUTE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${ALOFTLY_ARM64_EMULATION} wine)
endif()
