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
// The length of the folder at the start of settingsFilePath under which createPluginConfigFolder may
// make folders: the host's folder or the application-data folder; 0 when the host named the folder.
static size_t settingsRootLength = 0;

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

// The folder of the host's executable, in a buffer of MAX_PATH characters; FALSE when the
// executable's path could not be had whole.
static BOOL writeHostFolder(wchar_t* buffer)
{
    DWORD length = GetModuleFileNameW(GetModuleHandleW(nullptr), buffer, MAX_PATH);
    PathRemoveFileSpecW(buffer);
    return length > 0 && length < MAX_PATH;
}

const wchar_t* getPluginConfigFile(const wchar_t* name)
{
    if (settingsFilePathReady)
        return settingsFilePath;

    SendMessageW(hostData._nppHandle, NPPM_GETPLUGINSCONFIGDIR, MAX_PATH, (LPARAM)settingsFilePath);
    BOOL built = TRUE;
    if (settingsFilePath[0] == 0) {
        const wchar_t* folder;
        if (isLocalConfig()) {
            built = writeHostFolder(settingsFilePath);
            folder = L"Plugins\\Config";
        } else {
            built = SHGetSpecialFolderPathW(nullptr, settingsFilePath, CSIDL_APPDATA, FALSE);
            folder = L"Notepad++\\Plugins\\Config";
        }
        settingsRootLength = wcslen(settingsFilePath);
        built = built && PathAppendW(settingsFilePath, folder);
    }
    built = built && PathAppendW(settingsFilePath, name);
    // A name with an extension of its own gets no ".ini"; otherwise ".ini" must fit.
    built = built && (*PathFindExtensionW(settingsFilePath) || PathAddExtensionW(settingsFilePath, L".ini"));
    if (!built) {
        // A path cut short names some other file (".ini" in the Windows folder, the name without
        // its extension): rather no path, so that nothing is read or written.
        settingsFilePath[0] = 0;
        settingsRootLength = 0;
    }
    settingsFilePathReady = 1;
    return settingsFilePath;
}

void createPluginConfigFolder()
{
    if (!settingsFilePathReady || settingsRootLength == 0)
        return;
    wchar_t folder[MAX_PATH];
    lstrcpynW(folder, settingsFilePath, MAX_PATH);
    PathRemoveFileSpecW(folder);
    if (wcslen(folder) <= settingsRootLength || PathIsDirectoryW(folder))
        return;
    // Each level below the root, from the top down; where one exists already, CreateDirectoryW
    // fails and changes nothing.
    for (size_t end = settingsRootLength + 1;; end++) {
        wchar_t kept = folder[end];
        if (kept != L'\\' && kept != 0)
            continue;
        folder[end] = 0;
        CreateDirectoryW(folder, nullptr);
        folder[end] = kept;
        if (kept == 0)
            return;
    }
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
