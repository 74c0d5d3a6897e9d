#include "host_utils/host_paths.h"
#include "host_utils/host_exports.h"
#include <shlobj.h>
#include <shlwapi.h>
#include <stdio.h>
#include <stdlib.h>
#include <wchar.h>

// Fixed by the first call of getPluginConfigFile for the rest of the process.
static wchar_t settingsFilePath[MAX_PATH];
static BOOL settingsFilePathReady = 0;

wchar_t compactNameBuffer[MAX_PATH];

static wchar_t nppDirectoryBuffer[MAX_PATH];
static wchar_t currentPathBuffer[MAX_PATH];
static wchar_t currentPathCopyBuffer[MAX_PATH];
static wchar_t currentDirectoryBuffer[MAX_PATH];
static wchar_t currentExtensionBuffer[MAX_PATH];
static wchar_t localConfigMarkerPath[MAX_PATH];
static wchar_t pluginsDirectoryBuffer[MAX_PATH];
static wchar_t tempFilePathBuffer[MAX_PATH];

// The buffer is not cleared first: when the host does not answer, the caller gets its previous answer.
static const wchar_t* askHost(UINT message, wchar_t* buffer)
{
    SendMessageW(hostData._nppHandle, message, MAX_PATH, (LPARAM)buffer);
    return buffer;
}

const wchar_t* getNppDirectory()
{
    return askHost(NPPM_GETNPPDIRECTORY, nppDirectoryBuffer);
}

const wchar_t* getFullCurrentPath()
{
    return askHost(NPPM_GETFULLCURRENTPATH, currentPathBuffer);
}

const wchar_t* getFullCurrentPathCopy()
{
    return askHost(NPPM_GETFULLCURRENTPATH, currentPathCopyBuffer);
}

const wchar_t* getCurrentDirectory()
{
    return askHost(NPPM_GETCURRENTDIRECTORY, currentDirectoryBuffer);
}

const wchar_t* getCurrentExtension()
{
    return askHost(NPPM_GETEXTPART, currentExtensionBuffer);
}

// The folder of the host's executable, in a buffer of MAX_PATH characters.
static void writeHostFolder(wchar_t* buffer)
{
    GetModuleFileNameW(GetModuleHandleW(nullptr), buffer, MAX_PATH);
    PathRemoveFileSpecW(buffer);
}

const wchar_t* getPluginConfigFile(const wchar_t* name)
{
    if (settingsFilePathReady)
        return settingsFilePath;

    SendMessageW(hostData._nppHandle, NPPM_GETPLUGINSCONFIGDIR, MAX_PATH, (LPARAM)settingsFilePath);
    if (settingsFilePath[0] == 0) {
        const wchar_t* folder;
        if (isLocalConfig()) {
            writeHostFolder(settingsFilePath);
            folder = L"Plugins\\Config";
        } else {
            SHGetSpecialFolderPathW(nullptr, settingsFilePath, CSIDL_APPDATA, FALSE);
            folder = L"Notepad++\\Plugins\\Config";
        }
        PathAppendW(settingsFilePath, folder);
    }
    PathAppendW(settingsFilePath, name);
    PathAddExtensionW(settingsFilePath, L".ini");
    settingsFilePathReady = 1;
    return settingsFilePath;
}

BOOL isLocalConfig()
{
    writeHostFolder(localConfigMarkerPath);
    PathAppendW(localConfigMarkerPath, L"doLocalConf.xml");
    return PathFileExistsW(localConfigMarkerPath);
}

const wchar_t* getPluginsDirectory()
{
    writeHostFolder(pluginsDirectoryBuffer);
    PathAppendW(pluginsDirectoryBuffer, L"Plugins");
    return pluginsDirectoryBuffer;
}

const wchar_t* getCompactNameConfigFile()
{
    lstrcpynW(compactNameBuffer, getName(), MAX_PATH);
    removeSpacesFromName();
    return getPluginConfigFile(compactNameBuffer);
}

wchar_t* removeSpacesFromName()
{
    for (;;) {
        wchar_t* blank = wcschr(compactNameBuffer, L' ');
        if (!blank)
            return compactNameBuffer;
        size_t length = wcslen(compactNameBuffer);
        size_t before = blank - compactNameBuffer;
        // The text without this blank, plus its terminator.
        wchar_t* shortened = (wchar_t*)malloc(length * sizeof(wchar_t));
        if (!shortened)
            return nullptr;
        wmemcpy(shortened, compactNameBuffer, before);
        wmemcpy(shortened + before, blank + 1, length - before - 1);
        shortened[length - 1] = 0;
        wmemcpy(compactNameBuffer, shortened, length);
        free(shortened);
    }
}

const wchar_t* getTempFilePath()
{
    GetTempPathW(MAX_PATH, tempFilePathBuffer);
    PathAppendW(tempFilePathBuffer, getName());
    PathAddExtensionW(tempFilePathBuffer, L".tmp");
    return tempFilePathBuffer;
}

void writeIniInt(const wchar_t* section, const wchar_t* key, int value, const wchar_t* file)
{
    wchar_t text[256];
    swprintf(text, 256, L"%d", value);
    WritePrivateProfileStringW(section, key, text, file);
}
