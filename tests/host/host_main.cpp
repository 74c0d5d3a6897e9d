// The test host as a program: loads plugins\Aloftly\Aloftly.dll beside it, as Notepad++ does,
// and prints what the host sees. With --show it keeps running until its window is closed;
// with --open-menu it also opens the Plugins menu on the plugin's submenu (for screenshots).
#include "test_host.h"
#include <stdio.h>

static std::string fileVersion(const std::wstring& path)
{
    DWORD unused = 0;
    DWORD size = GetFileVersionInfoSizeW(path.c_str(), &unused);
    std::vector<BYTE> block(size ? size : 1);
    VS_FIXEDFILEINFO* info = nullptr;
    UINT length = 0;
    if (!size || !GetFileVersionInfoW(path.c_str(), 0, size, block.data()) ||
        !VerQueryValueW(block.data(), L"\\", (void**)&info, &length))
        return "(none)";
    char text[64];
    snprintf(text, sizeof text, "%u.%u.%u.%u", (unsigned)HIWORD(info->dwFileVersionMS),
             (unsigned)LOWORD(info->dwFileVersionMS), (unsigned)HIWORD(info->dwFileVersionLS),
             (unsigned)LOWORD(info->dwFileVersionLS));
    return text;
}

static void printReport(const std::wstring& dllPath)
{
    printf("Plugin: %s\n", narrow(dllPath).c_str());
    printf("Name: %s\n", narrow(host.plugin.name).c_str());
    printf("File version: %s\n", fileVersion(dllPath).c_str());
    printf("Submenu \"%s\" under \"&Plugins\":\n", narrow(host.plugin.name).c_str());
    int count = GetMenuItemCount(host.plugin.popup);
    for (int i = 0; i < count; i++) {
        wchar_t text[256] = L"";
        GetMenuStringW(host.plugin.popup, i, text, 256, MF_BYPOSITION);
        UINT id = GetMenuItemID(host.plugin.popup, i);
        UINT state = GetMenuState(host.plugin.popup, i, MF_BYPOSITION);
        if (state & MF_SEPARATOR) {
            printf("  %d  -----------\n", i);
            continue;
        }
        std::wstring item = text;
        std::wstring shortcut;
        size_t tab = item.find(L'\t');
        if (tab != std::wstring::npos) {
            shortcut = item.substr(tab + 1);
            item = item.substr(0, tab);
        }
        printf("  %d  id %u  %s%s%s%s\n", i, id, narrow(item).c_str(), shortcut.empty() ? "" : "   [",
               narrow(shortcut).c_str(), shortcut.empty() ? "" : "]");
        if (state & MF_CHECKED)
            printf("        (checked)\n");
    }
    printf("Toolbar buttons: %d\n", (int)host.pendingButtons.size());
    for (const ToolbarButton& button : host.pendingButtons)
        printf("  button for command %d\n", button.commandId);
}

// Opens "&Plugins" from the keyboard, then the plugin's submenu, its first item, one key per tick:
// the menu loop opens the Plugins menu with a key it posts to itself, so the key for the submenu
// must come after that one or it moves on to the next menu of the bar. The thread timer keeps
// ticking inside the menu's modal loop.
static void CALLBACK openMenuStep(HWND, UINT, UINT_PTR timer, DWORD)
{
    static int step = 0;
    if (step == 0) {
        PostMessageW(host.mainWindow, WM_SYSCOMMAND, SC_KEYMENU, 'p');
    } else {
        PostMessageW(host.mainWindow, WM_KEYDOWN, VK_RIGHT, 0);
        KillTimer(nullptr, timer);
    }
    step++;
}

int wmain(int argc, wchar_t** argv)
{
    bool show = false;
    bool openMenu = false;
    std::wstring dllPath = folderOfExe() + L"\\plugins\\Aloftly\\Aloftly.dll";
    for (int i = 1; i < argc; i++) {
        std::wstring arg = argv[i];
        if (arg == L"--show")
            show = true;
        else if (arg == L"--open-menu")
            show = openMenu = true;
        else
            dllPath = arg;
    }
    if (!hostStart(dllPath.c_str())) {
        printf("The host could not load %s\n", narrow(dllPath).c_str());
        return 1;
    }
    printReport(dllPath);
    fflush(stdout);
    if (show) {
        SetForegroundWindow(host.mainWindow);
        if (openMenu) {
            // Low enough that the picture is mostly menu.
            SetWindowPos(host.mainWindow, nullptr, 0, 0, 640, 260, SWP_NOMOVE | SWP_NOZORDER);
            SetTimer(nullptr, 0, 500, openMenuStep);
        }
        MSG msg;
        while (IsWindow(host.mainWindow) && GetMessageW(&msg, nullptr, 0, 0) > 0) {
            if (host.accelerators && TranslateAcceleratorW(host.mainWindow, host.accelerators, &msg))
                continue;
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    hostShutdown();
    return 0;
}
