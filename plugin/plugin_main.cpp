// The plugin's entry points: DllMain, the command table and the host's notifications.
#include "host_utils/host_exports.h"
#include "host_utils/menu_utils.h"
#include "host_utils/plugin_globals.h"
#include "host_utils/version_info.h"
#include "plugin/resource.h"
#include "plugin/settings.h"
#include "plugin/window_behaviour.h"
#include <new>

HINSTANCE pluginModule = nullptr;
FuncItem funcItems[commandCount] = {};
HBITMAP pluginBitmap = nullptr;
HBITMAP aboutBitmap = nullptr;
HBITMAP transparencyBitmap = nullptr;
toolbarIcons toolbarButtonIcons = {};
static ShortcutKey* stayOnTopKey = nullptr;

#ifdef __GLIBCXX__
// Frees libstdc++'s emergency exception pool, which it never gives back on its own.
namespace __gnu_cxx {
void __freeres() noexcept;
}
#endif

// The bitmaps are made once and live as long as the process: the host's menu and toolbar show them.
static HBITMAP bitmapFromIconResource(int id)
{
    HICON icon = (HICON)LoadImageW(pluginModule, MAKEINTRESOURCEW(id), IMAGE_ICON, 16, 16, LR_CREATEDIBSECTION);
    if (!icon)
        return nullptr;
    HBITMAP bitmap = iconToBitmap(icon);
    DestroyIcon(icon);
    return bitmap;
}

// When the host frees the DLL while its process goes on, nothing of the plugin is shown any more
// (the host destroys its window first); without this, every load would leave its bitmaps, the
// shortcut record and the C++ runtime's exception pool behind.
static void releaseForUnload()
{
    DeleteObject(aboutBitmap);
    DeleteObject(pluginBitmap);
    DeleteObject(transparencyBitmap);
    aboutBitmap = pluginBitmap = transparencyBitmap = nullptr;
    delete stayOnTopKey;
    stayOnTopKey = nullptr;
#ifdef __GLIBCXX__
    __gnu_cxx::__freeres();
#endif
}

static void setCommand(int index, const wchar_t* name, PluginCommand handler, ShortcutKey* shortcut)
{
    FuncItem& item = funcItems[index];
    lstrcpynW(item._itemName, name, menuItemNameSize);
    item._pFunc = handler;
    item._init2Check = false;
    item._pShKey = shortcut;
}

void initCommandTable()
{
    // The host keeps a pointer to it for its accelerator table while the plugin is loaded. An
    // exception here would end the host's process; without the record the entry has no shortcut.
    stayOnTopKey = new (std::nothrow) ShortcutKey{true, true, true, 'T'};
    setCommand(0, L"Stay always on top", toggleStayOnTop, stayOnTopKey);
    setCommand(1, L"Remember state between sessions", toggleRememberState, nullptr);
    setCommand(2, L"Show toolbar button (require restart)", toggleStayOnTopButton, nullptr);
    setCommand(3, L"", nullptr, nullptr);
    setCommand(4, L"Make main window transparent", toggleTransparency, nullptr);
    setCommand(5, L"Only when loosing focus", toggleOnlyOnLosingFocus, nullptr);
    setCommand(6, L"Set transparency value...", showOpacityDialog, nullptr);
    setCommand(7, L"Show toolbar button (require restart)", toggleTransparencyButton, nullptr);
    setCommand(8, L"", nullptr, nullptr);
    setCommand(9, L"About", showAbout, nullptr);
}

BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved)
{
    switch (reason) {
    case DLL_PROCESS_ATTACH:
        pluginModule = module;
        aboutBitmap = bitmapFromIconResource(IDI_ABOUT);
        pluginBitmap = bitmapFromIconResource(IDI_STAY_ON_TOP);
        transparencyBitmap = bitmapFromIconResource(IDI_TRANSPARENCY);
        initCommandTable();
        loadSettings();
        break;
    case DLL_PROCESS_DETACH:
        if (savedWndProc)
            SetWindowLongPtrW(hostData._nppHandle, GWLP_WNDPROC, (LONG_PTR)savedWndProc);
        saveSettings();
        // A process that is ending gives everything back by itself.
        if (!reserved)
            releaseForUnload();
        break;
    }
    return TRUE;
}

static void addToolbarButton(int entry, HBITMAP bitmap)
{
    toolbarButtonIcons.hToolbarBmp = bitmap;
    SendMessageW(hostData._nppHandle, NPPM_ADDTOOLBARICON, funcItems[entry]._cmdID, (LPARAM)&toolbarButtonIcons);
}

static void onReady()
{
    HMENU pluginsMenu = getPluginsMenu();
    int ownEntry = findMenuItemByText(pluginsMenu, getInternalName(pluginModule));
    setMenuBitmapByPosition(pluginsMenu, ownEntry);
    setMenuItemBitmap(pluginsMenu, funcItems[0]._cmdID, pluginBitmap);
    setMenuItemBitmap(pluginsMenu, funcItems[4]._cmdID, transparencyBitmap);
    setMenuItemBitmap(pluginsMenu, funcItems[9]._cmdID, aboutBitmap);

    setEntryCheck(0, settings.stayOnTop);
    setEntryCheck(1, settings.rememberState);
    setEntryCheck(2, settings.showToolBarButton);
    // The host does not remember always-on-top, so it is off now and this request turns it on.
    if (settings.stayOnTop)
        SendMessageW(hostData._nppHandle, NPPM_MENUCOMMAND, 0, IDM_VIEW_ALWAYSONTOP);
    setEntryCheck(4, settings.useTransparency);
    setEntryCheck(5, settings.onlyOnLosingFocus);
    setEntryCheck(7, settings.showTransparencyToolbarIcon);
    applyTransparency(TRUE);

    if (!savedWndProc)
        savedWndProc = (WNDPROC)SetWindowLongPtrW(hostData._nppHandle, GWLP_WNDPROC, (LONG_PTR)hostWindowProc);
}

extern "C" void beNotified(SCNotification* notification)
{
    switch (notification->nmhdr.code) {
    case NPPN_TBMODIFICATION:
        if (notification->nmhdr.hwndFrom != hostData._nppHandle)
            break;
        if (settings.showToolBarButton)
            addToolbarButton(0, pluginBitmap);
        if (settings.showTransparencyToolbarIcon)
            addToolbarButton(4, transparencyBitmap);
        break;
    case NPPN_READY:
        onReady();
        break;
    }
}

extern "C" LRESULT messageProc(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/)
{
    return TRUE;
}
