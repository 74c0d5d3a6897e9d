// Menu items of the command table, lookups in the host's menus, menu bitmaps and small icons.
#pragma once
#include <windows.h>

void makeSeparators(unsigned int count);
BOOL setMenuItemSeparator(unsigned int index);
DWORD checkMenuItem(unsigned int index, int check);
BOOL toggleMenuItemCheck(unsigned int index);
BOOL enableMenuItem(unsigned int index, int enable);

HMENU getPluginsMenu();
int findMenuItemByText(HMENU menu, const wchar_t* text);
HMENU getOwnSubMenu();

BOOL setMenuBitmapByPosition(HMENU menu, int position);
BOOL setMenuItemBitmap(HMENU menu, int commandId, HBITMAP bitmap);
BOOL clearMenuBitmapByPosition(HMENU menu, int position);

HBITMAP iconToBitmap(HICON icon);
BOOL isClassicTheme();
BOOL setMenuCheckOrBitmapStyle(HMENU menu);
HICON getFileTypeIcon(const wchar_t* path);
HICON getDocumentIcon(UINT_PTR bufferId);
