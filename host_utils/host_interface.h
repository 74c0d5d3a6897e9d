// The host's plugin interface as this plugin sees it: records, messages, notifications and command ids.
#pragma once
#include <windows.h>
#include <stddef.h>

const int menuItemNameSize = 64;

struct NppData {
    HWND _nppHandle;
    HWND _scintillaMainHandle;
    HWND _scintillaSecondHandle;
};

struct ShortcutKey {
    bool _isCtrl;
    bool _isAlt;
    bool _isShift;
    UCHAR _key;
};

typedef void (*PluginCommand)();

struct FuncItem {
    wchar_t _itemName[menuItemNameSize];
    PluginCommand _pFunc;
    int _cmdID;
    bool _init2Check;
    ShortcutKey* _pShKey;
};

// Only the header is read; the host's record is larger.
struct SCNotification {
    struct {
        HWND hwndFrom;
        UINT_PTR idFrom;
        UINT code;
    } nmhdr;
};

struct toolbarIcons {
    HBITMAP hToolbarBmp;
    HICON hToolbarIcon;
};

// The host reads and writes these records in its own layout, that of 64-bit Windows (x64 and ARM64
// alike): a field in the wrong place would go unnoticed until the host used it.
static_assert(sizeof(void*) == 8, "the plugin is built for 64-bit hosts only");
static_assert(sizeof(NppData) == 24 && offsetof(NppData, _nppHandle) == 0 &&
                  offsetof(NppData, _scintillaMainHandle) == 8 && offsetof(NppData, _scintillaSecondHandle) == 16,
              "NppData layout");
static_assert(sizeof(ShortcutKey) == 4 && offsetof(ShortcutKey, _isCtrl) == 0 && offsetof(ShortcutKey, _isAlt) == 1 &&
                  offsetof(ShortcutKey, _isShift) == 2 && offsetof(ShortcutKey, _key) == 3,
              "ShortcutKey layout");
static_assert(sizeof(FuncItem) == 152 && offsetof(FuncItem, _itemName) == 0 && sizeof(FuncItem::_itemName) == 128 &&
                  offsetof(FuncItem, _pFunc) == 128 && offsetof(FuncItem, _cmdID) == 136 &&
                  offsetof(FuncItem, _init2Check) == 140 && sizeof(FuncItem::_init2Check) == 1 &&
                  offsetof(FuncItem, _pShKey) == 144,
              "FuncItem layout");
static_assert(offsetof(SCNotification, nmhdr) == 0 && sizeof(SCNotification::nmhdr) == 24 &&
                  offsetof(decltype(SCNotification::nmhdr), hwndFrom) == 0 &&
                  offsetof(decltype(SCNotification::nmhdr), idFrom) == 8 &&
                  offsetof(decltype(SCNotification::nmhdr), code) == 16 && sizeof(SCNotification::nmhdr.code) == 4,
              "notification header layout");
static_assert(sizeof(toolbarIcons) == 16 && offsetof(toolbarIcons, hToolbarBmp) == 0 &&
                  offsetof(toolbarIcons, hToolbarIcon) == 8,
              "toolbarIcons layout");

// Messages to the host's main window.
const UINT NPPM_GETNBOPENFILES = 2031;
const UINT NPPM_GETOPENFILENAMES = 2032;
const UINT NPPM_GETCURRENTDOCINDEX = 2047;
const UINT NPPM_ACTIVATEDOC = 2052;
const UINT NPPM_SAVECURRENTFILE = 2062;
const UINT NPPM_SAVEALLFILES = 2063;
const UINT NPPM_SETMENUITEMCHECK = 2064;
const UINT NPPM_ADDTOOLBARICON = 2065;
const UINT NPPM_GETPLUGINSCONFIGDIR = 2070;
const UINT NPPM_MENUCOMMAND = 2072;
const UINT NPPM_GETFULLPATHFROMBUFFERID = 2082;
const UINT NPPM_SAVEFILE = 2118;
const UINT NPPM_GETFULLCURRENTPATH = 4025;
const UINT NPPM_GETCURRENTDIRECTORY = 4026;
const UINT NPPM_GETNAMEPART = 4028;
const UINT NPPM_GETEXTPART = 4029;
const UINT NPPM_GETCURRENTWORD = 4030;
const UINT NPPM_GETNPPDIRECTORY = 4031;

// Selectors and views of the document messages.
const int ALL_OPEN_FILES = 0;
const int PRIMARY_VIEW = 1;
const int SECOND_VIEW = 2;
const int MAIN_VIEW = 0;
const int SUB_VIEW = 1;

// Messages to the host's editor windows.
const UINT SCI_GETLINE = 2153;
const UINT SCI_GETMODIFY = 2159;
const UINT SCI_LINELENGTH = 2350;

// Notifications to beNotified.
const UINT NPPN_READY = 1001;
const UINT NPPN_TBMODIFICATION = 1002;

// The host's own command: always on top.
const int IDM_VIEW_ALWAYSONTOP = 44034;
