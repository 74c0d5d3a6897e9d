// The test host's main window, its menus, toolbar and editor windows, and the plugin's loading and unloading.
#include "test_host.h"
#include <commctrl.h>

// Plays the part of Notepad++ for the plugin, with a main window, menus, two editor windows and a
// toolbar. hostStart creates the windows, loads the DLL and builds its submenu, collects its
// toolbar buttons, then shows the window and sends the ready notification, in that order. From
// then on mainWindowProc logs and answers the plugin's messages, and runCommand turns menu choices
// and accelerators into calls of its handlers. The global host and the pluginCommands table carry
// the state between these steps; hostShutdown undoes them.
TestHost host;

static const wchar_t mainClassName[] = L"AloftlyTestHost";
static const wchar_t editorClassName[] = L"Scintilla";

// Links a command id given out by hostLoadPlugin to the handler in the plugin. The handlers point
// into the loaded DLL, so the table is cleared when the plugin is unloaded.
struct PluginCommandEntry {
    int commandId;
    PluginCommand handler;
};
static std::vector<PluginCommandEntry> pluginCommands;

std::wstring folderOfExe()
{
    wchar_t path[MAX_PATH] = L"";
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder = path;
    size_t slash = folder.find_last_of(L"\\/");
    // For "C:\\t\\host.exe" this gives "C:\\t", so callers add their own separator. A path without
    // any slash falls back to the current folder.
    return slash == std::wstring::npos ? L"." : folder.substr(0, slash);
}

std::wstring pluginPathBesideExe()
{
    return folderOfExe() + L"\\Aloftly.dll";
}

std::string narrow(const std::wstring& text)
{
    // The first call asks for the number of UTF-8 bytes and the second fills them in. The length
    // is passed explicitly, so no terminator is counted: "é" gives a size of 2.
    int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), (int)text.size(), nullptr, 0, nullptr, nullptr);
    std::string out(size, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), (int)text.size(), &out[0], size, nullptr, nullptr);
    return out;
}

std::wstring windowText(HWND window)
{
    wchar_t text[4096] = L"";
    GetWindowTextW(window, text, 4096);
    return text;
}

bool hostAlwaysOnTopChecked()
{
    return (GetMenuState(host.viewMenu, hostSide::IDM_VIEW_ALWAYSONTOP, MF_BYCOMMAND) & MF_CHECKED) != 0;
}

void hostRunAlwaysOnTop()
{
    // The menu's check mark is the state that gets toggled: it is read first, then the mark and
    // the window's topmost position are both set to its opposite.
    bool onTop = !hostAlwaysOnTopChecked();
    CheckMenuItem(host.viewMenu, hostSide::IDM_VIEW_ALWAYSONTOP, MF_BYCOMMAND | (onTop ? MF_CHECKED : MF_UNCHECKED));
    SetWindowPos(host.mainWindow, onTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // Lets a test tell how often the command ran, which the check mark cannot show: two runs leave
    // it as it was.
    host.alwaysOnTopRuns++;
}

// Runs one of the host's commands directly, as the host does for a menu choice or NPPM_MENUCOMMAND.
static bool runCommand(int commandId)
{
    if (commandId == hostSide::IDM_VIEW_ALWAYSONTOP) {
        hostRunAlwaysOnTop();
        return true;
    }
    // Ids that belong to neither the host nor the plugin give false, and WM_COMMAND then goes on
    // to the default handling.
    for (const PluginCommandEntry& entry : pluginCommands) {
        if (entry.commandId == commandId) {
            entry.handler();
            return true;
        }
    }
    return false;
}

// Returns true when the message is one of these, with the answer in result; false lets
// mainWindowProc try the next handler.
static bool handleMenuAndToolbarMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    switch (message) {
    case hostSide::NPPM_SETMENUITEMCHECK:
        CheckMenuItem(host.menuBar, (UINT)wParam, MF_BYCOMMAND | (lParam ? MF_CHECKED : MF_UNCHECKED));
        // The menu item and the toolbar button share the command id, so one message updates both.
        // Before hostBuildToolbar there is no toolbar, and the menu alone is changed.
        if (host.toolbar)
            SendMessageW(host.toolbar, TB_CHECKBUTTON, wParam, MAKELPARAM(lParam ? TRUE : FALSE, 0));
        *result = TRUE;
        return true;
    case hostSide::NPPM_ADDTOOLBARICON: {
        const toolbarIcons* icons = (const toolbarIcons*)lParam;
        *result = FALSE;
        // Buttons are accepted just while hostBuildToolbar sends its notification. At other times,
        // or without a bitmap, the plugin gets FALSE and nothing is stored.
        if (host.buildingToolbar && icons && icons->hToolbarBmp) {
            host.pendingButtons.push_back({(int)wParam, icons->hToolbarBmp});
            *result = TRUE;
        }
        return true;
    }
    case hostSide::NPPM_MENUCOMMAND:
        runCommand((int)lParam);
        *result = TRUE;
        return true;
    }
    return false;
}

static LRESULT CALLBACK mainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Messages from WM_USER upward are logged before they are handled, so hostLoggedMessages also
    // finds those that no handler knows. Ordinary window messages below that range would flood the
    // log.
    if (message >= WM_USER)
        host.log.push_back({message, wParam, lParam});

    LRESULT result = 0;
    // The first handler that returns true ends the search. Documents come before folders, so while
    // a document model is in use its answers to the shared path queries win over those set with
    // hostSetPathAnswer.
    if (handleMenuAndToolbarMessage(message, wParam, lParam, &result) ||
        handleDocumentMessage(message, wParam, lParam, &result) ||
        handleFolderMessage(message, wParam, lParam, &result) ||
        handleBufferMessage(message, wParam, lParam, &result))
        return result;

    switch (message) {
    case WM_COMMAND:
        // The host dispatches on the low word: menu choices (0) and accelerators (1) alike.
        if (runCommand(LOWORD(wParam)))
            return 0;
        break;
    case WM_SIZE: {
        RECT client;
        GetClientRect(window, &client);
        int top = 0;
        // WM_SIZE can arrive while the window is being created, before the toolbar and editors
        // exist, hence the null checks here and below.
        if (host.toolbar) {
            SendMessageW(host.toolbar, TB_AUTOSIZE, 0, 0);
            RECT bar;
            GetWindowRect(host.toolbar, &bar);
            top = bar.bottom - bar.top;
        }
        // The editors share the width below the toolbar. With a client width of 625, the first
        // gets 312 and the second the remaining 313, so no column is lost to rounding.
        int half = (client.right - client.left) / 2;
        if (host.editorMain)
            MoveWindow(host.editorMain, 0, top, half, client.bottom - top, TRUE);
        if (host.editorSecond)
            MoveWindow(host.editorSecond, half, top, client.right - half, client.bottom - top, TRUE);
        return 0;
    }
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// Length of the first line in bytes, its line end included.
static size_t firstLineLength(const std::string& text)
{
    size_t end = text.find_first_of("\r\n");
    if (end == std::string::npos)
        return text.size();
    // A CR LF pair counts as one line end: "ab\\r\\ncd" gives 4, "ab\\ncd" gives 3, and "ab"
    // without a line end gives 2.
    if (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n')
        return end + 2;
    return end + 1;
}

static LRESULT CALLBACK editorWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Both editors share this procedure, and the window handle picks the document.
    EditorDocument* document = window == host.editorSecond ? &host.documents[1] : &host.documents[0];
    switch (message) {
    case hostSide::SCI_GETMODIFY:
        return document->modified;
    case hostSide::SCI_LINELENGTH:
        if (wParam != 0)
            return 0;
        // A test can make the reported length differ from the number of bytes SCI_GETLINE really
        // copies.
        if (document->overrideLineLength)
            return document->lineLengthOverride;
        return (LRESULT)firstLineLength(document->text);
    case hostSide::SCI_GETLINE: {
        if (wParam != 0 || !lParam)
            return 0;
        size_t length = firstLineLength(document->text);
        // The line is copied without a terminator, as Scintilla does, so the caller must rely on
        // the returned length and supply a large enough buffer.
        memcpy((char*)lParam, document->text.data(), length);
        return (LRESULT)length;
    }
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

static void registerClasses()
{
    // Window classes last for the whole process while the host window is created anew for each
    // test, so they are registered once.
    static bool registered = false;
    if (registered)
        return;
    // The toolbar class must be registered by the common controls library before hostBuildToolbar
    // creates a window of it.
    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);

    WNDCLASSW mainClass = {};
    mainClass.lpfnWndProc = mainWindowProc;
    mainClass.hInstance = GetModuleHandleW(nullptr);
    mainClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    mainClass.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
    mainClass.lpszClassName = mainClassName;
    RegisterClassW(&mainClass);

    WNDCLASSW editorClass = {};
    editorClass.lpfnWndProc = editorWindowProc;
    editorClass.hInstance = GetModuleHandleW(nullptr);
    editorClass.hCursor = LoadCursorW(nullptr, IDC_IBEAM);
    editorClass.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
    editorClass.lpszClassName = editorClassName;
    RegisterClassW(&editorClass);
    registered = true;
}

// Also stores the View and Plugins menus in host, where the always-on-top command and
// hostLoadPlugin look for them.
static HMENU buildMenuBar()
{
    HMENU bar = CreateMenu();

    HMENU file = CreatePopupMenu();
    AppendMenuW(file, MF_STRING, hostCmdFileNew, L"&New");
    AppendMenuW(file, MF_STRING, 41011, L"E&xit");
    AppendMenuW(bar, MF_POPUP, (UINT_PTR)file, L"&File");

    HMENU edit = CreatePopupMenu();
    AppendMenuW(edit, MF_STRING, 42003, L"&Undo");
    AppendMenuW(edit, MF_STRING, 42001, L"Cu&t");
    AppendMenuW(bar, MF_POPUP, (UINT_PTR)edit, L"&Edit");

    host.viewMenu = CreatePopupMenu();
    AppendMenuW(host.viewMenu, MF_STRING, hostSide::IDM_VIEW_ALWAYSONTOP, L"Always on Top");
    AppendMenuW(host.viewMenu, MF_STRING, 44022, L"Word wrap");
    AppendMenuW(bar, MF_POPUP, (UINT_PTR)host.viewMenu, L"&View");

    HMENU settings = CreatePopupMenu();
    AppendMenuW(settings, MF_STRING, 48011, L"Preferences...");
    AppendMenuW(bar, MF_POPUP, (UINT_PTR)settings, L"&Settings");

    host.pluginsMenu = CreatePopupMenu();
    AppendMenuW(host.pluginsMenu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(host.pluginsMenu, MF_STRING, hostCmdPluginsAdmin, L"Plugins Admin...");
    AppendMenuW(bar, MF_POPUP, (UINT_PTR)host.pluginsMenu, L"&Plugins");

    HMENU windowMenu = CreatePopupMenu();
    AppendMenuW(windowMenu, MF_STRING, 11002, L"&Windows...");
    AppendMenuW(bar, MF_POPUP, (UINT_PTR)windowMenu, L"&Window");

    HMENU help = CreatePopupMenu();
    AppendMenuW(help, MF_STRING, 47000, L"About Notepad++");
    AppendMenuW(bar, MF_POPUP, (UINT_PTR)help, L"&?");
    return bar;
}

bool hostCreateWindow()
{
    registerClasses();
    // The reset must come before buildMenuBar, which stores menu handles in host; the other way
    // round they would be wiped.
    host = TestHost();
    pluginCommands.clear();
    host.menuBar = buildMenuBar();
    host.mainWindow = CreateWindowExW(0, mainClassName, L"Aloftly test host", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                                      80, 80, 640, 420, nullptr, host.menuBar, GetModuleHandleW(nullptr), nullptr);
    if (!host.mainWindow)
        return false;
    // The editors are created after host.mainWindow is set, because it is their parent.
    host.editorMain = CreateWindowExW(WS_EX_CLIENTEDGE, editorClassName, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 0,
                                      100, 100, host.mainWindow, nullptr, GetModuleHandleW(nullptr), nullptr);
    host.editorSecond = CreateWindowExW(WS_EX_CLIENTEDGE, editorClassName, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0,
                                        0, 100, 100, host.mainWindow, nullptr, GetModuleHandleW(nullptr), nullptr);
    return host.editorMain && host.editorSecond;
}

static std::wstring shortcutText(const ShortcutKey& key)
{
    std::wstring text;
    if (key._isCtrl)
        text += L"Ctrl+";
    if (key._isAlt)
        text += L"Alt+";
    if (key._isShift)
        text += L"Shift+";
    // Virtual-key codes of letters and digits equal their characters, so Ctrl with 'T' reads
    // "Ctrl+T". Other keys show their number: F1, code 112, becomes "VK_112".
    if ((key._key >= 'A' && key._key <= 'Z') || (key._key >= '0' && key._key <= '9'))
        text += (wchar_t)key._key;
    else
        text += L"VK_" + std::to_wstring(key._key);
    return text;
}

// Follows the host's order: resolve the exports, hand over the window handles with setInfo, then
// fetch the command table and build the submenu from it. The main window must exist already, since
// its handles are passed on and its Plugins menu receives the popup.
bool hostLoadPlugin(const wchar_t* dllPath)
{
    LoadedPlugin& plugin = host.plugin;
    plugin = LoadedPlugin();
    plugin.module = LoadLibraryW(dllPath);
    if (!plugin.module)
        return false;
    plugin.isUnicode = (IsUnicodeFn)(void*)GetProcAddress(plugin.module, "isUnicode");
    plugin.getName = (GetNameFn)(void*)GetProcAddress(plugin.module, "getName");
    plugin.setInfo = (SetInfoFn)(void*)GetProcAddress(plugin.module, "setInfo");
    plugin.getFuncsArray = (GetFuncsArrayFn)(void*)GetProcAddress(plugin.module, "getFuncsArray");
    plugin.beNotified = (BeNotifiedFn)(void*)GetProcAddress(plugin.module, "beNotified");
    plugin.messageProc = (MessageProcFn)(void*)GetProcAddress(plugin.module, "messageProc");
    // The host unloads a plugin that lacks an export or is not Unicode.
    if (!plugin.isUnicode || !plugin.getName || !plugin.setInfo || !plugin.getFuncsArray || !plugin.beNotified ||
        !plugin.messageProc || !plugin.isUnicode()) {
        // Unloading also resets host.plugin, so a failed load leaves no pointers into the freed
        // DLL.
        hostUnloadPlugin();
        return false;
    }
    plugin.name = plugin.getName();
    NppData data = {host.mainWindow, host.editorMain, host.editorSecond};
    plugin.setInfo(data);
    plugin.items = plugin.getFuncsArray(&plugin.itemCount);
    if (!plugin.items || plugin.itemCount <= 0) {
        hostUnloadPlugin();
        return false;
    }

    plugin.popup = CreatePopupMenu();
    std::vector<ACCEL> accels;
    for (int i = 0; i < plugin.itemCount; i++) {
        FuncItem& item = plugin.items[i];
        // An entry without a handler stands for a separator. It gets no command id and no place in
        // pluginCommands, though it still counts as an index for hostCommandId.
        if (!item._pFunc) {
            AppendMenuW(plugin.popup, MF_SEPARATOR, 0, nullptr);
            continue;
        }
        // The id is written into the plugin's own table, which is how the plugin learns the number
        // to use in later messages such as NPPM_SETMENUITEMCHECK.
        item._cmdID = host.nextCommandId++;
        pluginCommands.push_back({item._cmdID, item._pFunc});
        std::wstring text = item._itemName;
        if (item._pShKey) {
            // Text after the tab is shown as the shortcut at the right of the menu item; the
            // accelerator entry below is what makes the key work.
            text += L"\t" + shortcutText(*item._pShKey);
            BYTE flags = FVIRTKEY;
            if (item._pShKey->_isCtrl)
                flags |= FCONTROL;
            if (item._pShKey->_isAlt)
                flags |= FALT;
            if (item._pShKey->_isShift)
                flags |= FSHIFT;
            accels.push_back({flags, item._pShKey->_key, (WORD)item._cmdID});
        }
        // The initial check mark comes from the table; later changes arrive through
        // NPPM_SETMENUITEMCHECK.
        AppendMenuW(plugin.popup, MF_STRING | (item._init2Check ? MF_CHECKED : 0), item._cmdID, text.c_str());
    }
    // Plugin popups stand before the separator and the host's own items.
    int position = GetMenuItemCount(host.pluginsMenu) - 2;
    // The fresh Plugins menu holds a separator and one item, so the position is 2 - 2 = 0 and the
    // popup lands above both.
    InsertMenuW(host.pluginsMenu, position, MF_BYPOSITION | MF_POPUP, (UINT_PTR)plugin.popup, plugin.name.c_str());
    if (!accels.empty())
        host.accelerators = CreateAcceleratorTableW(accels.data(), (int)accels.size());
    DrawMenuBar(host.mainWindow);
    return true;
}

// Calls beNotified directly on this thread, so the plugin has finished its work on return. Without
// a loaded plugin it does nothing, and a null sender stands for the main window.
void hostNotify(UINT code, HWND from)
{
    if (!host.plugin.beNotified)
        return;
    // The host's record is larger than its header; hand over a zeroed block of that size.
    union {
        SCNotification header;
        unsigned char bytes[256];
    } notification = {};
    notification.header.nmhdr.hwndFrom = from ? from : host.mainWindow;
    notification.header.nmhdr.code = code;
    host.plugin.beNotified(&notification.header);
}

void hostBuildToolbar()
{
    // The flag is up just for this notification, in which the plugin registers its icons. They
    // wait in pendingButtons, because the toolbar itself is created afterwards.
    host.buildingToolbar = true;
    hostNotify(hostSide::NPPN_TBMODIFICATION);
    host.buildingToolbar = false;

    host.toolbar = CreateWindowExW(0, TOOLBARCLASSNAMEW, nullptr,
                                   WS_CHILD | WS_VISIBLE | TBSTYLE_FLAT | TBSTYLE_TOOLTIPS | CCS_TOP, 0, 0, 0, 0,
                                   host.mainWindow, nullptr, GetModuleHandleW(nullptr), nullptr);
    // The toolbar has to know the structure size before buttons are added, and the image size
    // before bitmaps are.
    SendMessageW(host.toolbar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    SendMessageW(host.toolbar, TB_SETBITMAPSIZE, 0, MAKELPARAM(16, 16));
    for (const ToolbarButton& button : host.pendingButtons) {
        // With a null instance, the second field is taken as a bitmap handle instead of a resource
        // id. The message returns the index of the new image, which the button then refers to.
        TBADDBITMAP bitmap = {nullptr, (UINT_PTR)button.bitmap};
        int image = (int)SendMessageW(host.toolbar, TB_ADDBITMAP, 1, (LPARAM)&bitmap);
        TBBUTTON tb = {};
        tb.iBitmap = image;
        // Using the menu's command id makes a click arrive as the same WM_COMMAND, and lets
        // TB_CHECKBUTTON find the button.
        tb.idCommand = button.commandId;
        tb.fsState = TBSTATE_ENABLED;
        tb.fsStyle = BTNS_CHECK;
        SendMessageW(host.toolbar, TB_ADDBUTTONSW, 1, (LPARAM)&tb);
    }
    SendMessageW(host.toolbar, TB_AUTOSIZE, 0, 0);
}

void hostShowAndReady()
{
    ShowWindow(host.mainWindow, SW_SHOW);
    UpdateWindow(host.mainWindow);
    // Messages queued by showing the window are handled first, so the plugin gets the ready
    // notification with the window already shown.
    hostPumpMessages();
    hostNotify(hostSide::NPPN_READY);
}

bool hostStart(const wchar_t* dllPath)
{
    if (!hostCreateWindow() || !hostLoadPlugin(dllPath))
        return false;
    hostBuildToolbar();
    hostShowAndReady();
    return true;
}

void hostDestroyWindow()
{
    // Destroying the main window also destroys its child windows and its menu bar with the popups
    // attached, so just the handles need clearing afterwards.
    if (host.mainWindow)
        DestroyWindow(host.mainWindow);
    host.mainWindow = host.editorMain = host.editorSecond = host.toolbar = nullptr;
    if (host.accelerators)
        DestroyAcceleratorTable(host.accelerators);
    host.accelerators = nullptr;
}

void hostUnloadPlugin()
{
    if (host.plugin.module)
        FreeLibrary(host.plugin.module);
    host.plugin = LoadedPlugin();
    pluginCommands.clear();
}

// The window goes first, while the DLL is still loaded: the plugin subclasses the main window, and
// the messages sent during destruction may still run through its procedure. Freeing the DLL
// earlier would leave the window calling unmapped code.
void hostShutdown()
{
    hostDestroyWindow();
    hostUnloadPlugin();
}

void hostPumpMessages()
{
    MSG msg;
    // Returns as soon as the queue is empty instead of waiting. Accelerators are tried first, so a
    // shortcut posted by a test becomes a command rather than a plain key press.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (host.accelerators && host.mainWindow && TranslateAcceleratorW(host.mainWindow, host.accelerators, &msg))
            continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

bool hostMenuItemChecked(int commandId)
{
    return (GetMenuState(host.menuBar, commandId, MF_BYCOMMAND) & MF_CHECKED) != 0;
}

int hostCommandId(int entryIndex)
{
    // Gives 0 without a loaded plugin or for an index outside the table. Real ids are those that
    // hostLoadPlugin wrote into the entries.
    if (!host.plugin.items || entryIndex < 0 || entryIndex >= host.plugin.itemCount)
        return 0;
    return host.plugin.items[entryIndex]._cmdID;
}

// Returns copies in order of arrival, so the result stays valid after hostClearLog or further
// messages.
std::vector<LoggedMessage> hostLoggedMessages(UINT message)
{
    std::vector<LoggedMessage> found;
    for (const LoggedMessage& logged : host.log)
        if (logged.message == message)
            found.push_back(logged);
    return found;
}

void hostClearLog()
{
    // Called between two steps of a test, this leaves just the messages of the second step to be
    // found.
    host.log.clear();
}
