// Shell, dialog and log utilities: URL download, string resources, the folder browser, shell-execution errors, a log file and check boxes.
#pragma once
#include <windows.h>
#include <time.h>

const int resourceStringSize = 16384;
const int logTimeTextSize = 64;

// TRUE when the URL's content reached the file. An HTTP error status gives FALSE, and the error page
// that came instead is not left as the file.
BOOL downloadUrlToFile(const wchar_t* url, const wchar_t* path);
// The string resource in a static buffer, or "" when the module holds none of that id.
const wchar_t* loadResourceString(HINSTANCE instance, int id);
// Lets the user pick a folder, starting at initialPath; the path in a static buffer, "" on cancel.
const wchar_t* browseForFolder(HWND owner, const wchar_t* initialPath);
int CALLBACK browseFolderCallback(HWND window, UINT message, LPARAM value, LPARAM data);
// Explains a shell-execution result of 0 to 32 in a message box; other results pass through.
INT_PTR reportShellExecuteError(INT_PTR resultCode);
// Appends the current local time and the text to the log file at path.
BOOL appendLogLine(const wchar_t* path, const wchar_t* text);
// The same entry stamped with the given moment; one without a local time gets an empty time line.
BOOL appendLogLineAt(const wchar_t* path, const wchar_t* text, __time64_t when);
// The log entry's time line ("Sun Jan  1 00:00:00 2040\n") for a moment into logTimeTextSize characters;
// FALSE, with "", when the moment has no local time.
BOOL formatLogTime(__time64_t when, wchar_t* text);
BOOL isDlgButtonChecked(HWND dialog, int id);
LRESULT setDlgButtonCheck(HWND dialog, int id, int check);
