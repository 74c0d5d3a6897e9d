// Host queries for paths, the settings-file location and small path and INI helpers.
#pragma once
#include <windows.h>

// Host queries: each returns its own buffer of MAX_PATH characters, holding the host's last answer.
const wchar_t* getNppDirectory();
const wchar_t* getFullCurrentPath();
const wchar_t* getFullCurrentPathCopy();
const wchar_t* getCurrentDirectory();
const wchar_t* getCurrentExtension();

// The settings file's full path, fixed at the first call for the life of the process; the empty
// text when the path does not fit in MAX_PATH characters.
const wchar_t* getPluginConfigFile(const wchar_t* name);
// Makes the settings file's folder where it is missing, with its missing parents, but only below the
// host's folder or the application-data folder that the path was built under (not a folder that the
// host named). A folder that cannot be made is left to the write into it to fail.
void createPluginConfigFolder();
BOOL isLocalConfig();
const wchar_t* getPluginsDirectory();
const wchar_t* getCompactNameConfigFile();
// The display name that getCompactNameConfigFile copies in; removeSpacesFromName strips its blanks in place
// and returns it, or null when it cannot get its working memory.
extern wchar_t compactNameBuffer[MAX_PATH];
wchar_t* removeSpacesFromName();
const wchar_t* getTempFilePath();
void writeIniInt(const wchar_t* section, const wchar_t* key, int value, const wchar_t* file);
