// Helpers of the settings tests: INI files written byte for byte, read back, and folders of their own.
#pragma once
#include <windows.h>
#include <map>
#include <string>

// Aloftly.ini that the DLL beside this test program uses (its folder holds the local-configuration marker).
std::wstring pluginIniPath();
// The file that this process's own copy of the settings code uses, fixed before any test runs.
std::wstring inProcessIniPath();

void writeFileBytes(const std::wstring& path, const std::string& bytes);
std::string readFileBytes(const std::wstring& path);
bool fileExists(const std::wstring& path);
void deleteFile(const std::wstring& path);
// Wine caches INI files per process, also after they are changed or deleted behind its back;
// every helper here that touches a file drops that cache, and so does this.
void forgetCachedIni(const std::wstring& path);
// A key's text as the profile functions read it, or "<missing>".
std::wstring iniText(const std::wstring& path, const wchar_t* section, const wchar_t* key);
// The lines of a section as the profile functions list them ("Key=Value").
std::wstring iniSection(const std::wstring& path, const wchar_t* section);

// A new empty folder under the temporary folder, unique to this process; removed with its contents.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::wstring& path() const { return folder; }
    std::wstring operator/(const std::wstring& name) const { return folder + L"\\" + name; }

private:
    std::wstring folder;
};

void makeFolder(const std::wstring& path);
// Copies settings_probe.exe (and Aloftly.dll when asked) from beside this program into the folder.
void copyProbeInto(const std::wstring& folder, bool withDll);
// Runs the probe in that folder with the arguments; returns what it reported ("key" -> "value"),
// with "exitCode" added.
std::map<std::wstring, std::wstring> runProbe(const std::wstring& folder, const std::wstring& arguments);


// The seven options as loaded: flags 0 or 1, opacity as the profile functions gave it.
struct SettingsValues {
    int stayOnTop, rememberState, showToolBarButton, useTransparency, onlyOnLosingFocus;
    unsigned opacity;
    int showTransparencyToolbarIcon;
};
const SettingsValues defaultValues = {0, 1, 1, 0, 0, 80, 1};
// The two sections of a file written with the defaults, as iniSection lists them.
const wchar_t defaultOptions[] = L"StayOnTop=0\nRememberState=1\nShowToolBarButton=1\n";
const wchar_t defaultTransparency[] = L"Use=0\nOnlyOnLoosingFocus=0\nOpacity=80\nShowToolbarIcon=1\n";

// The seven keys of a file as the platform's profile functions read them: each key's text
// (GetPrivateProfileStringW, "<missing>" when absent) and number (GetPrivateProfileIntW with the key's
// default when missing, 0 1 1 0 0 80 1), in the order StayOnTop, RememberState, ShowToolBarButton,
// Use, OnlyOnLoosingFocus, Opacity, ShowToolbarIcon.
struct PlatformReading {
    std::wstring texts[7];
    unsigned numbers[7];
};
PlatformReading readAsThePlatform(const std::wstring& path);
// What the plugin must load from such a reading: a flag is 1 for any nonzero number, the opacity is
// the number as it is, and StayOnTop is 0 when RememberState is.
SettingsValues loadedFrom(const PlatformReading& reading);
// The reading, one "Key=text -> number" each, for test messages.
std::string describe(const PlatformReading& reading);

// Checks this program's own settings record against the values.
void expectRecord(const SettingsValues& expected);
// Checks the seven keys of the file, read with the profile functions, against the values as written.
void expectFile(const std::wstring& path, const SettingsValues& expected);
