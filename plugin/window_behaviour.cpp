/*
 * Carries out the plugin's menu commands and keeps the host window's look in step with the global
 * settings. A command flips its flag, updates the check mark and, where the window is affected,
 * asks the host for always-on-top or recomputes the transparency. The replacement window procedure
 * covers changes that start in the host: its own always-on-top command and the application gaining
 * or losing activation.
 */
#include "plugin/window_behaviour.h"
#include "host_utils/host_exports.h"
#include "host_utils/plugin_globals.h"
#include "host_utils/version_info.h"
#include "plugin/resource.h"
#include "plugin/settings.h"
#include <stdio.h>
#include <stdlib.h>

// Null until the plugin's startup code puts hostWindowProc in place; from then on it holds the
// procedure to forward to, which is also put back when the DLL is detached.
WNDPROC savedWndProc = nullptr;

const int opacityTextSize = 16;
const int minimumOpacity = 20;
const int maximumOpacity = 100;

// Entries of the command table whose check marks follow an option.
enum {
    // These values index funcItems and must match the positions set in initCommandTable. Entries 3
    // and 8 are separators; 6 and 9 open dialogs and have no check mark.
    stayOnTopEntry = 0,
    rememberStateEntry = 1,
    stayOnTopButtonEntry = 2,
    transparencyEntry = 4,
    onlyOnLosingFocusEntry = 5,
    transparencyButtonEntry = 7,
};

void setEntryCheck(int entry, BYTE value)
{
    SendMessageW(hostData._nppHandle, NPPM_SETMENUITEMCHECK, funcItems[entry]._cmdID, value ? 1 : 0);
}

// Flips an option and shows its new state on the entry's check mark.
static void toggleOption(BYTE* flag, int entry)
{
    *flag = *flag ? 0 : 1;
    setEntryCheck(entry, *flag);
}

void toggleStayOnTop()
{
    toggleOption(&settings.stayOnTop, stayOnTopEntry);
    SendMessageW(hostData._nppHandle, NPPM_MENUCOMMAND, 0, IDM_VIEW_ALWAYSONTOP);
}

void toggleRememberState()
{
    toggleOption(&settings.rememberState, rememberStateEntry);
}

// Changes only the flag and its check mark; the flag is read when the host announces its toolbar
// setup.
void toggleStayOnTopButton()
{
    toggleOption(&settings.showToolBarButton, stayOnTopButtonEntry);
}

void toggleTransparency()
{
    toggleOption(&settings.useTransparency, transparencyEntry);
    applyTransparency(TRUE);
}

void toggleOnlyOnLosingFocus()
{
    toggleOption(&settings.onlyOnLosingFocus, onlyOnLosingFocusEntry);
    applyTransparency(TRUE);
}

void toggleTransparencyButton()
{
    toggleOption(&settings.showTransparencyToolbarIcon, transparencyButtonEntry);
}

void showAbout()
{
    showAboutBox();
}

// active matters only with onlyOnLosingFocus, which keeps the window opaque while the application
// is active. The menu commands and the dialog pass TRUE, as the user is working in the host then.
void applyTransparency(BOOL active)
{
    HWND window = hostData._nppHandle;
    bool opaque = !settings.useTransparency || settings.opacity >= 100u || (settings.onlyOnLosingFocus && active);
    LONG style = GetWindowLongW(window, GWL_EXSTYLE);
    if (opaque) {
        SetWindowLongW(window, GWL_EXSTYLE, style & ~WS_EX_LAYERED);
        RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME);
    } else {
        SetWindowLongW(window, GWL_EXSTYLE, style | WS_EX_LAYERED);
        // Scales percent to an alpha of 0 to 255: 80 gives 204. Values from 100 up took the opaque
        // branch, so the result fits a BYTE.
        SetLayeredWindowAttributes(window, 0, (BYTE)(settings.opacity * 255u / 100u), LWA_ALPHA);
    }
}

void showOpacityDialog()
{
    INT_PTR result = DialogBoxParamW(pluginModule, MAKEINTRESOURCEW(IDD_OPACITY), hostData._nppHandle,
                                     opacityDialogProc, 0);
    if (result != 0)
        applyTransparency(TRUE);
}

// Limits the value to 20 through 100: 5 gives 20, 55 stays, 150 gives 100. Text without a leading
// number arrives as 0 and so becomes 20.
static int clampOpacity(int value)
{
    if (value >= maximumOpacity)
        return maximumOpacity;
    if (value > minimumOpacity)
        return value;
    return minimumOpacity;
}

INT_PTR CALLBACK opacityDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM /*lParam*/)
{
    switch (message) {
    case WM_INITDIALOG: {
        wchar_t text[opacityTextSize];
        swprintf(text, opacityTextSize, L"%u", settings.opacity);
        SetDlgItemTextW(window, IDC_OPACITY_EDIT, text);
        return FALSE;
    }
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK: {
            wchar_t text[opacityTextSize] = L"";
            GetDlgItemTextW(window, IDC_OPACITY_EDIT, text, opacityTextSize);
            // long is 32 bits here, so a number beyond the int range gives the nearest limit.
            settings.opacity = (UINT)clampOpacity((int)wcstol(text, nullptr, 10));
            return EndDialog(window, 1);
        }
        case IDCANCEL:
            return EndDialog(window, 0);
        }
        return 0;
    }
    return 0;
}

LRESULT CALLBACK hostWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Only a choice from the host's own menu (notification code 0) is followed; the host runs
    // the command itself, so the plugin just keeps its flag and check mark in step.
    if (message == WM_COMMAND && wParam == (WPARAM)IDM_VIEW_ALWAYSONTOP)
        toggleOption(&settings.stayOnTop, stayOnTopEntry);
    else if (message == WM_ACTIVATEAPP && settings.useTransparency && settings.onlyOnLosingFocus)
        applyTransparency((BOOL)(DWORD)wParam);
    // Every message goes on to the former procedure, including those acted on above.
    return CallWindowProcW(savedWndProc, window, message, wParam, lParam);
}
