// The wide entry point for programs linked with -municode, which Zig 0.11 does not offer:
// mingw-w64's main-only start-up code calls this main, which fetches the wide arguments the way
// the mingw-w64 -municode start-up code does (msvcrt's __wgetmainargs) and calls wmain.
#include <wchar.h>

struct StartupInfo {
    int newMode;
};

extern "C" int __cdecl __wgetmainargs(int* argc, wchar_t*** argv, wchar_t*** env, int doWildcard, StartupInfo* info);
int wmain(int argc, wchar_t** argv);

int main()
{
    int argc = 0;
    wchar_t** argv = nullptr;
    wchar_t** env = nullptr;
    StartupInfo info = {0};
    if (__wgetmainargs(&argc, &argv, &env, 0, &info) < 0)
        return 255;
    return wmain(argc, argv);
}
