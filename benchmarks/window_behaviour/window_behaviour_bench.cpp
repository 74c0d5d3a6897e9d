// Figures for the plugin's window behaviour: the cost of a message through the plugin's subclass
// of the host's main window, and repeated load, ready and unload cycles in one process.
#include "test_host.h"
#include "benchmarks/bench_timing.h"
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
    return nowMs() / 1000.0;
}

// Correctness checks: a failed one is reported and makes the program exit with 1.
static int failedChecks = 0;

static bool check(bool ok, const char* what)
{
    if (!ok) {
        printf("  CHECK FAILED: %s\n", what);
        failedChecks++;
    }
    return ok;
}

static void printGoal(const char* figure, bool met)
{
    printf("  goal %s: %s\n", figure, met ? "met" : "NOT MET");
}

static double timeMessages(UINT message, WPARAM wParam, int count)
{
    double start = seconds();
    for (int i = 0; i < count; i++)
        SendMessageW(host.mainWindow, message, wParam, 0);
    return seconds() - start;
}

static bool insidePlugin(LONG_PTR address)
{
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       (LPCWSTR)address, &module);
    return module && module == host.plugin.module;
}

enum Variant { unsubclassed, bare, plugin, variantCount };
static const char* variantNames[variantCount] = {"unsubclassed", "bare subclass", "plugin subclass"};

// One window, the started host's main window, with each variant's procedure put in place in turn:
// the message path differs only by the procedure measured.
static LONG_PTR variantProcedures[variantCount];

static bool useVariant(Variant variant)
{
    SetWindowLongPtrW(host.mainWindow, GWLP_WNDPROC, variantProcedures[variant]);
    return GetWindowLongPtrW(host.mainWindow, GWLP_WNDPROC) == variantProcedures[variant];
}

// The plugin's subclass is the one in place when its command from the host's View menu flips
// entry 0's check mark; chosen twice, it leaves everything as it was.
static bool pluginSubclassWorks()
{
    bool before = hostMenuItemChecked(hostCommandId(0));
    SendMessageW(host.mainWindow, WM_COMMAND, hostSide::IDM_VIEW_ALWAYSONTOP, 0);
    bool flipped = hostMenuItemChecked(hostCommandId(0)) != before;
    SendMessageW(host.mainWindow, WM_COMMAND, hostSide::IDM_VIEW_ALWAYSONTOP, 0);
    return flipped && hostMenuItemChecked(hostCommandId(0)) == before;
}

static void messageCost(int count)
{
    if (!check(hostStart(pluginPathBesideExe().c_str()), "the host starts with the plugin"))
        return;
    LONG_PTR pluginProcedure = GetWindowLongPtrW(host.mainWindow, GWLP_WNDPROC);
    LONG_PTR hostProcedure = GetClassLongPtrW(host.mainWindow, GCLP_WNDPROC);
    check(insidePlugin(pluginProcedure), "the plugin has subclassed the main window");
    check(pluginSubclassWorks(), "the plugin's subclass sees the host's command");
    bareSavedProc = (WNDPROC)hostProcedure;
    variantProcedures[unsubclassed] = hostProcedure;
    variantProcedures[bare] = (LONG_PTR)bareSubclass;
    variantProcedures[plugin] = pluginProcedure;

    // Many short rounds, the variants taking turns within each round (in an order that rotates),
    // and each variant's best round: a machine busy for part of the run slows rounds of all three
    // alike and leaves enough quiet rounds for each.
    const int rounds = 200;
    int perRound = count / rounds > 0 ? count / rounds : 1;
    struct {
        const char* name;
        UINT message;
        WPARAM wParam;
    } messages[] = {{"WM_NULL", WM_NULL, 0}, {"WM_ACTIVATEAPP (translucency off)", WM_ACTIVATEAPP, TRUE}};
    for (auto& m : messages) {
        double best[variantCount] = {1e9, 1e9, 1e9};
        bool inPlace = true;
        for (int round = 0; round < rounds; round++) {
            for (int turn = 0; turn < variantCount; turn++) {
                Variant variant = (Variant)((round + turn) % variantCount);
                inPlace = useVariant(variant) && inPlace;
                double t = timeMessages(m.message, m.wParam, perRound);
                if (t < best[variant])
                    best[variant] = t;
            }
        }
        useVariant(plugin);
        printf("%s, %d rounds of %d messages per variant, interleaved; best round of each:\n", m.name, rounds,
               perRound);
        check(inPlace, "each variant's procedure was in place for its rounds");
        for (int v = 0; v < variantCount; v++)
            printf("  %-16s %8.3f ms  (%.1f ns per message)\n", variantNames[v], best[v] * 1e3,
                   best[v] * 1e9 / perRound);
        double overBare = best[plugin] / best[bare];
        printf("  plugin / bare subclass: %.3f\n", overBare);
        printf("  plugin / unsubclassed:  %.3f\n", best[plugin] / best[unsubclassed]);
        printGoal("plugin / bare subclass 1.02 or less", overBare <= 1.02);
    }
    check(pluginSubclassWorks(), "the plugin's subclass is back in place and works");
    hostShutdown();
    fflush(stdout);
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
    double growth = ((double)after - (double)before) / 1024.0;
    printf("%d load, ready and unload cycles: %d failed\n", cycles, failures);
    printf("  cycle time: %.2f ms\n", elapsed * 1e3 / cycles);
    printf("  private memory growth: %.1f KB\n", growth);
    printf("  menu bitmaps still alive after unload: %d of %d\n", bitmapsLeft, cycles * 3);
    check(failures == 0, "every cycle loads, sets up and unloads the plugin");
    check(bitmapsLeft == 0, "the plugin deletes its bitmaps when it is unloaded");
    printGoal("private memory growth under 1024 KB", growth < 1024.0);
    fflush(stdout);
}

int main(int argc, char** argv)
{
    int messages = argc > 1 ? atoi(argv[1]) : 1000000;
    // 2,000 cycles show a leak of half a kilobyte per cycle against the goal, and keep the emulated
    // ARM64 run within minutes.
    int cycles = argc > 2 ? atoi(argv[2]) : 2000;
    // The settings file of these runs lies beside the program; start from the defaults.
    DeleteFileW((folderOfExe() + L"\\Plugins\\Config\\Aloftly.ini").c_str());
    messageCost(messages);
    loadCycles(cycles);
    DeleteFileW((folderOfExe() + L"\\Plugins\\Config\\Aloftly.ini").c_str());
    if (failedChecks)
        printf("%d correctness checks failed\n", failedChecks);
    return failedChecks ? 1 : 0;
}
