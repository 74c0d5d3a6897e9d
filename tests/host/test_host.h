// The test host: a small stand-in for Notepad++ 8.x that loads Aloftly.dll and plays the host's part.
#pragma once
#include "host_utils/host_interface.h"
#include "host_numbers.h"
#include <functional>
#include <string>
#include <vector>

// Command ids of the host's own menus.
const int hostFirstPluginCommand = 22000;
const int hostCmdFileNew = 41001;
const int hostCmdPluginsAdmin = 46001;

struct LoggedMessage {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

struct ToolbarButton {
    int commandId;
    HBITMAP bitmap;
};

typedef BOOL (*IsUnicodeFn)();
typedef const wchar_t* (*GetNameFn)();
typedef void (*SetInfoFn)(NppData);
typedef FuncItem* (*GetFuncsArrayFn)(int*);
typedef void (*BeNotifiedFn)(SCNotification*);
typedef LRESULT (*MessageProcFn)(UINT, WPARAM, LPARAM);

struct LoadedPlugin {
    HMODULE module = nullptr;
    IsUnicodeFn isUnicode = nullptr;
    GetNameFn getName = nullptr;
    SetInfoFn setInfo = nullptr;
    GetFuncsArrayFn getFuncsArray = nullptr;
    BeNotifiedFn beNotified = nullptr;
    MessageProcFn messageProc = nullptr;
    std::wstring name;       // what getName answered, copied
    FuncItem* items = nullptr;
    int itemCount = 0;
    HMENU popup = nullptr;   // the plugin's submenu under "&Plugins"
};

// One editor window's document, as the plugin's editor queries see it.
struct EditorDocument {
    std::string text;        // bytes, as the editor holds them
    LRESULT modified = 0;
    LRESULT lineLengthOverride = 0;
    bool overrideLineLength = false;
};

struct TestHost {
    HWND mainWindow = nullptr;
    HWND editorMain = nullptr;
    HWND editorSecond = nullptr;
    HWND toolbar = nullptr;
    HMENU menuBar = nullptr;
    HMENU viewMenu = nullptr;
    HMENU pluginsMenu = nullptr;
    HACCEL accelerators = nullptr;
    LoadedPlugin plugin;
    int nextCommandId = hostFirstPluginCommand;
    bool buildingToolbar = false;
    std::vector<ToolbarButton> pendingButtons;   // NPPM_ADDTOOLBARICON requests taken during the build
    std::vector<LoggedMessage> log;               // every plugin message (WM_USER and above) at the main window
    EditorDocument documents[2];
    int alwaysOnTopRuns = 0;                      // times the host ran its own command 44034
};

extern TestHost host;

// Creates the main window (hidden), its menu bar and its two editor windows.
bool hostCreateWindow();
// Loads the DLL and calls its exports in the host's order, then builds the plugin's submenu and accelerators.
bool hostLoadPlugin(const wchar_t* dllPath);
// Sends NPPN_TBMODIFICATION, then creates the toolbar with the buttons the plugin asked for.
void hostBuildToolbar();
// Shows the main window and sends NPPN_READY.
void hostShowAndReady();
// The whole start-up: window, plugin, toolbar, ready.
bool hostStart(const wchar_t* dllPath);
// Shutdown in the real host's order: the main window is destroyed, then the DLL is freed.
void hostShutdown();
// Frees the DLL while the main window lives on.
void hostUnloadPlugin();
void hostDestroyWindow();

// Sends a notification to the plugin's beNotified, from the given window (the main window when null).
void hostNotify(UINT code, HWND from = nullptr);
// Runs the host's message loop (with the accelerators) until no message is waiting.
void hostPumpMessages();
// The host's own command 44034: flips its View item and makes the window topmost or not.
void hostRunAlwaysOnTop();
bool hostAlwaysOnTopChecked();
// Menu-item helpers on the host's menu bar.
bool hostMenuItemChecked(int commandId);
int hostCommandId(int entryIndex);   // the _cmdID the host gave a plugin entry (after loading)
// Messages logged with the given number, in order.
std::vector<LoggedMessage> hostLoggedMessages(UINT message);
void hostClearLog();
// The DLL beside the running test program.
std::wstring pluginPathBesideExe();
std::wstring folderOfExe();

// A handler for a group of host messages; returns true when it answered the message.
typedef bool (*HostMessageHandler)(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
// Handlers of the documents and text queries, in host_documents.cpp.
bool handleDocumentMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
// Handlers of the folder queries, in host_folders.cpp.
bool handleFolderMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
// Handlers of the buffer-id queries, in host_buffers.cpp.
bool handleBufferMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

// Modal windows: the action runs on this thread once a visible dialog of the thread appears
// (inside the modal loop of MessageBoxW or DialogBoxParamW). Set it just before the call.
void onNextDialog(std::function<void(HWND dialog)> action);
std::wstring windowText(HWND window);
// A wide text as UTF-8, for test messages and printed reports.
std::string narrow(const std::wstring& text);

// What a message box showed; filled by captureNextMessageBox.
struct CapturedMessageBox {
    bool shown = false;
    HWND owner = nullptr;
    std::wstring caption;
    std::wstring text;
    LPCWSTR icon = nullptr;          // IDI_ERROR, IDI_INFORMATION, IDI_WARNING, IDI_QUESTION or null
    std::vector<int> buttons;        // ids of the buttons it had (IDOK, IDCANCEL, ...)
};
// Captures the next message box of this thread and closes it with the given button.
void captureNextMessageBox(CapturedMessageBox* box, int buttonToPress = IDOK);
