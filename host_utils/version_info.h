// Readers of version-resource values, the build date and the About box.
#pragma once
#include <windows.h>

const int versionTextSize = 4096;

const wchar_t* getBuildDate();
// The same conversion for any date text of the compiler's form ("Mar  7 2024").
const wchar_t* buildDateFrom(const wchar_t* dateText);

const wchar_t* getModulePath(HINSTANCE module);
const wchar_t* getFileVersionString(const wchar_t* path, const wchar_t* key);
const wchar_t* getModuleVersionString(HINSTANCE module, const wchar_t* key);
const wchar_t* getLegalCopyright(HINSTANCE module);
const wchar_t* getInternalName(HINSTANCE module);
const wchar_t* getFileDescription(HINSTANCE module);
double getProductVersion(HINSTANCE module);
// The same conversion for any version text ("1, 4, 2, 0" gives 1.42).
double productVersionFrom(const wchar_t* versionText);
int showAboutBox();
