/*
 * Prepares the settings file, runs the host around each test and reads the main window's state
 * back. SetUp and TearDown both delete the file, so no settings pass from one test to the next. A
 * start writes the file before it loads the plugin, while a restart leaves the file alone, so the
 * plugin reads what the last session left. The window queries look at the live host window and
 * need a started host.
 */
#include "plugin_session.h"

std::wstring settingsFilePath()
{
    return folderOfExe() + L"\\Plugins\\Config\\Aloftly.ini";
}

void writeSettingsFile(const std::vector<IniValue>& values)
{
    // WritePrivateProfileStringW replaces single keys and keeps the rest, so keys from an earlier
    // start would survive without this.
    DeleteFileW(settingsFilePath().c_str());
    for (const IniValue& v : values)
        WritePrivateProfileStringW(v.section, v.key, v.value.c_str(), settingsFilePath().c_str());
}

std::wstring readSetting(const wchar_t* section, const wchar_t* key)
{
    wchar_t text[256] = L"";
    GetPrivateProfileStringW(section, key, L"<missing>", text, 256, settingsFilePath().c_str());
    return text;
}

void PluginSession::SetUp()
{
    // Wine marks a window that owns others (the toolbar's tooltips) topmost only when the window
    // after it is topmost too; a hidden topmost window of our own keeps that true while we test.
    topmostKeeper = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr,
                                    nullptr, GetModuleHandleW(nullptr), nullptr);
    DeleteFileW(settingsFilePath().c_str());
}

void PluginSession::TearDown()
{
    // The plugin saves its settings during the shutdown, so the file can only be deleted
    // afterwards.
    hostShutdown();
    DestroyWindow(topmostKeeper);
    DeleteFileW(settingsFilePath().c_str());
}

void PluginSession::start(const std::vector<IniValue>& values)
{
    writeSettingsFile(values);
    ASSERT_TRUE(hostStart(pluginPathBesideExe().c_str()));
}

void PluginSession::restart()
{
    hostShutdown();
    ASSERT_TRUE(hostStart(pluginPathBesideExe().c_str()));
}

void PluginSession::choose(int entry)
{
    SendMessageW(host.mainWindow, WM_COMMAND, MAKEWPARAM(hostCommandId(entry), 0), 0);
    hostPumpMessages();
}

bool PluginSession::entryChecked(int entry)
{
    return hostMenuItemChecked(hostCommandId(entry));
}

bool PluginSession::windowTopmost()
{
    return (GetWindowLongW(host.mainWindow, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
}

bool PluginSession::windowLayered()
{
    return (GetWindowLongW(host.mainWindow, GWL_EXSTYLE) & WS_EX_LAYERED) != 0;
}

int PluginSession::windowAlpha()
{
    BYTE alpha = 0;
    DWORD flags = 0;
    // A layered window without LWA_ALPHA also gives -1, which no BYTE can hold, so alpha 0 stays
    // distinct.
    if (!windowLayered() || !GetLayeredWindowAttributes(host.mainWindow, nullptr, &alpha, &flags) ||
        !(flags & LWA_ALPHA))
        return -1;
    return alpha;
}
