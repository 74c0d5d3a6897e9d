// Looks at the host's menus and windows from outside: its context menus and its tab controls.
#pragma once
#include <windows.h>

// What one tab-control search has found so far.
struct TabControlSearch {
    HWND found[2];
    int count;
};

// TRUE when more than three items of the popup menu carry the host's tab context-menu commands.
BOOL isTabContextMenu(HMENU menu);
// TRUE when more than three items of the popup menu carry the host's editor context-menu commands.
BOOL isEditContextMenu(HMENU menu);
// The first two tab controls among the main window's direct children; TRUE when there are two.
BOOL findTabControls(HWND* first, HWND* second);
BOOL CALLBACK collectTabControlsProc(HWND window, LPARAM search);
