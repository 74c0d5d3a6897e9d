#include "host_utils/window_inspect.h"
#include "host_utils/host_exports.h"
#include <shlwapi.h>

// The host's command ids that its tab and editor context menus carry.
static const UINT tabContextIds[] = {41003, 41005, 41009, 41014, 41017, 41018, 42028, 42033};
static const UINT editContextIds[] = {42001, 42002, 42005, 42006, 42016, 42017, 42035, 42036, 44042};
// A menu counts as the host's when more than this many items carry one of its ids.
static const int contextMenuThreshold = 3;

static bool isSubmenuOfHostMenuBar(HMENU menu)
{
    HMENU bar = GetMenu(hostData._nppHandle);
    if (!bar)
        return false;
    int count = GetMenuItemCount(bar);
    for (int i = 0; i < count; i++)
        if (GetSubMenu(bar, i) == menu)
            return true;
    return false;
}

template <size_t n> static BOOL menuCarriesIds(HMENU menu, const UINT (&ids)[n])
{
    // The host's own menus hold these commands too; they are not context menus.
    if (isSubmenuOfHostMenuBar(menu))
        return FALSE;
    int matches = 0;
    int count = GetMenuItemCount(menu);   // -1 for an invalid menu
    for (int i = 0; i < count; i++) {
        UINT id = GetMenuItemID(menu, i);
        for (UINT known : ids)
            if (id == known)
                matches++;
    }
    return matches > contextMenuThreshold;
}

BOOL isTabContextMenu(HMENU menu)
{
    return menuCarriesIds(menu, tabContextIds);
}

BOOL isEditContextMenu(HMENU menu)
{
    return menuCarriesIds(menu, editContextIds);
}

BOOL CALLBACK collectTabControlsProc(HWND window, LPARAM searchParam)
{
    TabControlSearch* search = (TabControlSearch*)searchParam;
    wchar_t className[256];
    if (!RealGetWindowClassW(window, className, 256))
        return TRUE;
    if (StrCmpIW(className, L"SysTabControl32") != 0)
        return TRUE;
    // Tab controls deeper in the window tree belong to something else.
    if (GetParent(window) != hostData._nppHandle)
        return TRUE;
    if (search->count < 2)
        search->found[search->count++] = window;
    return search->count < 2;
}

BOOL findTabControls(HWND* first, HWND* second)
{
    TabControlSearch search = {{nullptr, nullptr}, 0};
    EnumChildWindows(hostData._nppHandle, collectTabControlsProc, (LPARAM)&search);
    *first = search.found[0];
    *second = search.found[1];
    return *first && *second;
}
