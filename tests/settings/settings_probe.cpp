// A helper program for the settings tests: run from a folder of its own, so that the settings-file
// location is fixed afresh in its process. It writes what it found, one "key=value" line each,
// into probe.out beside itself.
//   settings_probe path NAME [NAME2]      getPluginConfigFile before setInfo (then again with NAME2)
//   settings_probe host-path FOLDER NAME  the same after setInfo, the host answering FOLDER ("-": no answer)
//   settings_probe queries                the five host queries before the host ever answered
//   settings_probe load-dll [WATCHED]     the test host loads and frees Aloftly.dll beside this program,
//                                         answering HostAnswer beside it for the plugins' configuration folder;
//                                         reports the check marks of the option entries as loaded and
//                                         whether the folder WATCHED existed while the DLL was loaded
//   settings_probe host-save FOLDER       this program's copy of the settings code loads and saves after
//                                         setInfo, the host answering FOLDER
#include "test_host.h"
#include "host_folders.h"
#include "host_utils/host_exports.h"
#include "host_utils/host_paths.h"
#include "plugin/settings.h"
#include <stdio.h>
#include <string>

static std::wstring output;

static void report(const wchar_t* key, const std::wstring& value)
{
    output += key;
    output += L"=";
    output += value;
    output += L"\n";
}

static void writeOutput()
{
    std::wstring path = folderOfExe() + L"\\probe.out";
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    DWORD written = 0;
    WriteFile(file, output.data(), (DWORD)(output.size() * sizeof(wchar_t)), &written, nullptr);
    CloseHandle(file);
}

static void setInfoWithTestHost()
{
    NppData data = {host.mainWindow, host.editorMain, host.editorSecond};
    setInfo(data);
}

int wmain(int argc, wchar_t** argv)
{
    std::wstring mode = argc > 1 ? argv[1] : L"";
    if (mode == L"path" && argc > 2) {
        report(L"local", isLocalConfig() ? L"1" : L"0");
        const wchar_t* first = getPluginConfigFile(argv[2]);
        report(L"path", first);
        if (argc > 3) {
            const wchar_t* second = getPluginConfigFile(argv[3]);
            report(L"second", second);
            report(L"samePointer", second == first ? L"1" : L"0");
        }
    } else if (mode == L"host-path" && argc > 3) {
        if (!hostCreateWindow())
            return 2;
        if (std::wstring(argv[2]) != L"-")
            hostSetPluginsConfigDir(argv[2]);
        setInfoWithTestHost();
        report(L"path", getPluginConfigFile(argv[3]));
        hostDestroyWindow();
    } else if (mode == L"host-save" && argc > 2) {
        if (!hostCreateWindow())
            return 2;
        hostSetPluginsConfigDir(argv[2]);
        setInfoWithTestHost();
        // Fixes the path with the name that the DLL would give (this program has no version resource).
        report(L"path", getPluginConfigFile(L"Aloftly"));
        loadSettings();
        saveSettings();
        hostDestroyWindow();
    } else if (mode == L"queries") {
        if (!hostCreateWindow())
            return 2;
        setInfoWithTestHost();
        report(L"nppDirectory", getNppDirectory());
        report(L"fullCurrentPath", getFullCurrentPath());
        report(L"fullCurrentPathCopy", getFullCurrentPathCopy());
        report(L"currentDirectory", getCurrentDirectory());
        report(L"currentExtension", getCurrentExtension());
        hostDestroyWindow();
    } else if (mode == L"load-dll") {
        // The host would answer this folder, but the DLL fixes its path before setInfo.
        hostSetPluginsConfigDir((folderOfExe() + L"\\HostAnswer").c_str());
        bool started = hostStart(pluginPathBesideExe().c_str());
        report(L"started", started ? L"1" : L"0");
        // Entries 0, 1, 2, 4, 5 and 7: StayOnTop, RememberState, ShowToolBarButton, Use,
        // OnlyOnLoosingFocus and ShowToolbarIcon as loaded.
        std::wstring checks;
        for (int entry : {0, 1, 2, 4, 5, 7})
            checks += hostMenuItemChecked(hostCommandId(entry)) ? L'1' : L'0';
        report(L"checks", checks);
        if (argc > 2)
            report(L"watchedWhileLoaded", GetFileAttributesW(argv[2]) != INVALID_FILE_ATTRIBUTES ? L"1" : L"0");
        hostShutdown();
        report(L"unloaded", L"1");
    } else {
        return 1;
    }
    writeOutput();
    return 0;
}
