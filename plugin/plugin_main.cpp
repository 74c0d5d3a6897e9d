// The plugin's entry points: DllMain, the command table and the host's notifications.
#include "host_utils/host_exports.h"
#include "host_utils/plugin_globals.h"
#include "plugin/settings.h"

HINSTANCE pluginModule = nullptr;
FuncItem funcItems[commandCount] = {};
HBITMAP pluginBitmap = nullptr;

BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID /*reserved*/)
{
    if (reason == DLL_PROCESS_ATTACH) {
        pluginModule = module;
        loadSettings();
    } else if (reason == DLL_PROCESS_DETACH) {
        saveSettings();
    }
    return TRUE;
}

extern "C" void beNotified(SCNotification* /*notification*/)
{
}

extern "C" LRESULT messageProc(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/)
{
    return TRUE;
}
