// The command handlers, translucency, the opacity dialog and the subclass of the host's main window.
#pragma once
#include <windows.h>

extern WNDPROC savedWndProc;

void toggleStayOnTop();
void toggleRememberState();
void toggleStayOnTopButton();
void toggleTransparency();
void toggleOnlyOnLosingFocus();
void showOpacityDialog();
void toggleTransparencyButton();
void showAbout();

// Shows an option's state on the check mark of a command-table entry.
void setEntryCheck(int entry, BYTE value);
void applyTransparency(BOOL active);
INT_PTR CALLBACK opacityDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK hostWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
