// Menu items of the command table, lookups in the host's menus, menu bitmaps and small icons.
#include "host_utils/menu_utils.h"
#include "host_utils/host_exports.h"
#include "host_utils/host_paths.h"
#include "host_utils/plugin_globals.h"
#include "host_utils/version_info.h"
#include <shellapi.h>
#include <shlwapi.h>

const int menuTextSize = 4096;
const int menuBitmapSize = 16;

// The host's menu bar; null before setInfo has given us its window.
static HMENU hostMainMenu()
{
    return GetMenu(hostData._nppHandle);
}

static UINT commandIdOf(unsigned int index)
{
    return (UINT)funcItems[index]._cmdID;
}

void makeSeparators(unsigned int count)
{
    for (unsigned int index = 0; index < count; index++) {
        if (funcItems[index]._itemName[0] == L'\0')
            setMenuItemSeparator(index);
    }
}

BOOL setMenuItemSeparator(unsigned int index)
{
    return ModifyMenuW(hostMainMenu(), commandIdOf(index), MF_BYCOMMAND | MF_SEPARATOR, 0, nullptr);
}

// Returns the previous check state (MF_CHECKED or MF_UNCHECKED), or -1 when the item is not there.
DWORD checkMenuItem(unsigned int index, int check)
{
    return CheckMenuItem(hostMainMenu(), commandIdOf(index), MF_BYCOMMAND | (check ? MF_CHECKED : MF_UNCHECKED));
}

BOOL toggleMenuItemCheck(unsigned int index)
{
    HMENU menu = hostMainMenu();
    UINT id = commandIdOf(index);
    // An absent item answers -1, which has the checked bit: we then clear, which changes nothing.
    if (GetMenuState(menu, id, MF_BYCOMMAND) & MF_CHECKED) {
        CheckMenuItem(menu, id, MF_BYCOMMAND | MF_UNCHECKED);
        return FALSE;
    }
    CheckMenuItem(menu, id, MF_BYCOMMAND | MF_CHECKED);
    return TRUE;
}

// Writes the whole state, so a check mark the item had is gone afterwards.
BOOL enableMenuItem(unsigned int index, int enable)
{
    MENUITEMINFOW info = {};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_STATE;
    info.fState = enable ? MFS_ENABLED : MFS_DISABLED;
    return SetMenuItemInfoW(hostMainMenu(), commandIdOf(index), FALSE, &info);
}

// Equal when every character is the same, the letters A to Z compared without regard to case.
static bool equalIgnoringAsciiCase(const wchar_t* a, const wchar_t* b)
{
    for (;; a++, b++) {
        wchar_t ca = (*a >= L'a' && *a <= L'z') ? (wchar_t)(*a - L'a' + L'A') : *a;
        wchar_t cb = (*b >= L'a' && *b <= L'z') ? (wchar_t)(*b - L'a' + L'A') : *b;
        if (ca != cb)
            return false;
        if (ca == L'\0')
            return true;
    }
}

int findMenuItemByText(HMENU menu, const wchar_t* text)
{
    if (!text)
        return -1;
    // An invalid or absent menu counts -1: no text is read from it.
    int count = GetMenuItemCount(menu);
    for (int position = 0; position < count; position++) {
        wchar_t itemText[menuTextSize];
        // Separators and bitmap items have no text; start empty so nothing unwritten is compared.
        itemText[0] = L'\0';
        GetMenuStringW(menu, position, itemText, menuTextSize, MF_BYPOSITION);
        if (equalIgnoringAsciiCase(itemText, text))
            return position;
    }
    return -1;
}

HMENU getPluginsMenu()
{
    HMENU mainMenu = hostMainMenu();
    int position = findMenuItemByText(mainMenu, L"&Plugins");
    return position < 0 ? nullptr : GetSubMenu(mainMenu, position);
}

HMENU getOwnSubMenu()
{
    HMENU pluginsMenu = getPluginsMenu();
    if (!pluginsMenu)
        return nullptr;
    int position = findMenuItemByText(pluginsMenu, getInternalName(pluginModule));
    return position < 0 ? nullptr : GetSubMenu(pluginsMenu, position);
}

// The menu only refers to the bitmap: it stays the caller's and must outlive the item's use of it.
static BOOL setItemBitmap(HMENU menu, UINT item, BOOL byPosition, HBITMAP bitmap)
{
    MENUITEMINFOW info = {};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_BITMAP;
    info.hbmpItem = bitmap;
    return SetMenuItemInfoW(menu, item, byPosition, &info);
}

BOOL setMenuBitmapByPosition(HMENU menu, int position)
{
    return setItemBitmap(menu, (UINT)position, TRUE, pluginBitmap);
}

BOOL setMenuItemBitmap(HMENU menu, int commandId, HBITMAP bitmap)
{
    return setItemBitmap(menu, (UINT)commandId, FALSE, bitmap);
}

BOOL clearMenuBitmapByPosition(HMENU menu, int position)
{
    return setItemBitmap(menu, (UINT)position, TRUE, nullptr);
}

// Draws the icon into a screen-compatible bitmap and hands back a DIB-section copy of it.
// Everything but the copy is freed here, so repeated calls leak nothing; the icon stays the caller's.
HBITMAP iconToBitmap(HICON icon)
{
    HDC screen = GetDC(nullptr);
    if (!screen)
        return nullptr;
    HBITMAP drawn = CreateCompatibleBitmap(screen, menuBitmapSize, menuBitmapSize);
    HDC memory = CreateCompatibleDC(nullptr);
    BOOL painted = FALSE;
    if (drawn && memory) {
        HGDIOBJ previous = SelectObject(memory, drawn);
        painted = DrawIconEx(memory, 0, 0, icon, menuBitmapSize, menuBitmapSize, 0, nullptr, DI_NORMAL);
        SelectObject(memory, previous);
    }
    if (memory)
        DeleteDC(memory);
    ReleaseDC(nullptr, screen);

    HBITMAP copy = nullptr;
    if (painted)
        copy = (HBITMAP)CopyImage(drawn, IMAGE_BITMAP, menuBitmapSize, menuBitmapSize, LR_CREATEDIBSECTION);
    if (drawn)
        DeleteObject(drawn);
    return copy;
}

BOOL isClassicTheme()
{
    // The value is read into 255 bytes; the array has one more, so even an odd count stays inside it.
    wchar_t value[128] = L"";
    DWORD size = 255;
    LSTATUS status = RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\ThemeManager",
                                  L"ThemeActive", RRF_RT_REG_SZ, nullptr, value, &size);
    return status == ERROR_SUCCESS && value[0] == L'0';
}

BOOL setMenuCheckOrBitmapStyle(HMENU menu)
{
    if (!isClassicTheme())
        return FALSE;
    MENUINFO info = {};
    info.cbSize = sizeof(info);
    info.fMask = MIM_STYLE;
    GetMenuInfo(menu, &info);
    // Under the classic look the check mark and the bitmap share one column, in every submenu too.
    info.dwStyle |= MNS_CHECKORBMP;
    info.fMask = MIM_STYLE | MIM_APPLYTOSUBMENUS;
    SetMenuInfo(menu, &info);
    return TRUE;
}

HICON getFileTypeIcon(const wchar_t* path)
{
    if (!path)
        return nullptr;
    // The shell answers from the extension alone, so the file need not exist.
    SHFILEINFOW info = {};
    SHGetFileInfoW(PathFindExtensionW(path), FILE_ATTRIBUTE_NORMAL, &info, sizeof(info),
                   SHGFI_ICON | SHGFI_USEFILEATTRIBUTES | SHGFI_SMALLICON);
    return info.hIcon;
}

// A buffer id the host does not know gets no path written; the path then stays empty and the
// shell is asked for the icon of the empty extension.
HICON getDocumentIcon(UINT_PTR bufferId)
{
    if (bufferId == 0)
        return getFileTypeIcon(getFullCurrentPath());
    wchar_t path[MAX_PATH];
    path[0] = L'\0';
    SendMessageW(hostData._nppHandle, NPPM_GETFULLPATHFROMBUFFERID, bufferId, (LPARAM)path);
    path[MAX_PATH - 1] = L'\0';
    return getFileTypeIcon(path);
}
