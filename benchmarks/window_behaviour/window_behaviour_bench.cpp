// Figures for the plugin's window behaviour: the cost of a message through the plugin's subclass
// of the host's main window, and repeated load, ready and unload cycles in one process.
#include "test_host.h"
#include <stdio.h>
#include <stdlib.h>

static WNDPROC bareSavedProc = nullptr;

// The floor for this design: a subclass that only hands the message on.
static LRESULT CALLBACK bareSubclass(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return CallWindowProcW(bareSavedProc, window, message, wParam, lParam);
}

static double seconds()
{
    static LARGE_INTEGER frequency = {};
    if (!frequency.QuadPart)
        QueryPerformanceFrequency(&frequency);
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return (double)now.QuadPart / (double)frequency.QuadPart;
}

static double timeMessages(UINT message, WPARAM wParam, int count)
{
    double start = seconds();
    for (int i = 0; i < count; i++)
        SendMessageW(host.mainWindow, message, wParam, 0);
    return seconds() - start;
}

enum State { unsubclassed, bare, plugin, stateCount };
static const char* stateNames[stateCount] = {"unsubclassed", "bare subclass", "plugin subclass"};

static void enterState(State state)
{
    if (state == plugin) {
        hostStart(pluginPathBesideExe().c_str());
        return;
    }
    hostCreateWindow();
    if (state == bare)
        bareSavedProc = (WNDPROC)SetWindowLongPtrW(host.mainWindow, GWLP_WNDPROC, (LONG_PTR)bareSubclass);
}

static void leaveState(State state)
{
    if (state == bare)
        SetWindowLongPtrW(host.mainWindow, GWLP_WNDPROC, (LONG_PTR)bareSavedProc);
    hostShutdown();
}

static void messageCost(int count)
{
    struct {
        const char* name;
        UINT message;
        WPARAM wParam;
    } messages[] = {{"WM_NULL", WM_NULL, 0}, {"WM_ACTIVATEAPP (translucency off)", WM_ACTIVATEAPP, TRUE}};
    for (auto& m : messages) {
        double best[stateCount] = {1e9, 1e9, 1e9};
        // Rounds alternate between the states so that drift hits all three alike; the best round counts.
        for (int round = 0; round < 5; round++) {
            for (int s = 0; s < stateCount; s++) {
                enterState((State)s);
                double t = timeMessages(m.message, m.wParam, count);
                if (t < best[s])
                    best[s] = t;
                leaveState((State)s);
            }
        }
        printf("%s, %d messages:\n", m.name, count);
        for (int s = 0; s < stateCount; s++)
            printf("  %-16s %8.1f ms  (%.1f ns per message)\n", stateNames[s], best[s] * 1e3, best[s] * 1e9 / count);
        printf("  plugin / bare subclass: %.3f   (goal: 1.02 or less)\n", best[plugin] / best[bare]);
        printf("  plugin / unsubclassed:  %.3f\n", best[plugin] / best[unsubclassed]);
    }
}

// Committed private memory of the process, summed over its address space (Wine leaves the
// process memory counters empty, but answers VirtualQuery truthfully).
static SIZE_T privateBytes()
{
    SIZE_T total = 0;
    MEMORY_BASIC_INFORMATION region;
    for (BYTE* address = nullptr; VirtualQuery(address, &region, sizeof(region)) == sizeof(region);
         address = (BYTE*)region.BaseAddress + region.RegionSize) {
        if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE)
            total += region.RegionSize;
    }
    return total;
}

static HBITMAP menuBitmap(int commandId)
{
    MENUITEMINFOW info = {};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_BITMAP;
    GetMenuItemInfoW(host.menuBar, commandId, FALSE, &info);
    return info.hbmpItem;
}

static void loadCycles(int cycles)
{
    // A few cycles first, so that one-time costs of the loader and the window classes are not counted.
    for (int i = 0; i < 20; i++) {
        hostStart(pluginPathBesideExe().c_str());
        hostShutdown();
    }
    SIZE_T before = privateBytes();
    int failures = 0;
    int bitmapsLeft = 0;
    double start = seconds();
    for (int i = 0; i < cycles; i++) {
        bool ok = hostStart(pluginPathBesideExe().c_str()) && host.plugin.name == L"Aloftly" &&
                  GetWindowLongPtrW(host.mainWindow, GWLP_WNDPROC) != 0 && host.pendingButtons.size() == 2;
        HBITMAP bitmaps[3] = {menuBitmap(hostCommandId(0)), menuBitmap(hostCommandId(4)), menuBitmap(hostCommandId(9))};
        ok = ok && bitmaps[0] && bitmaps[1] && bitmaps[2];
        hostShutdown();
        for (HBITMAP bitmap : bitmaps)
            if (bitmap && GetObjectType(bitmap) != 0)
                bitmapsLeft++;
        if (!ok || GetModuleHandleW(L"Aloftly.dll"))
            failures++;
    }
    double elapsed = seconds() - start;
    SIZE_T after = privateBytes();
    printf("%d load, ready and unload cycles: %d failed\n", cycles, failures);
    printf("  cycle time: %.2f ms\n", elapsed * 1e3 / cycles);
    printf("  private memory growth: %.1f KB   (goal: under 1024 KB)\n",
           ((double)after - (double)before) / 1024.0);
    printf("  menu bitmaps still alive after unload: %d of %d\n", bitmapsLeft, cycles * 3);
}

int main(int argc, char** argv)
{
    int messages = argc > 1 ? atoi(argv[1]) : 1000000;
    int cycles = argc > 2 ? atoi(argv[2]) : 10000;
    // The settings file of these runs lies beside the program; start from the defaults.
    DeleteFileW((folderOfExe() + L"\\Plugins\\Config\\Aloftly.ini").c_str());
    messageCost(messages);
    loadCycles(cycles);
    DeleteFileW((folderOfExe() + L"\\Plugins\\Config\\Aloftly.ini").c_str());
    return 0;
}
