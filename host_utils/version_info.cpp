/*
 * Reads version-resource strings and the compile date, and shows them together in an About box. A
 * value is looked up by key in the module's file, copied from a temporary heap block into a static
 * buffer and returned as a pointer to it; a failed lookup gives an empty text, not null. The
 * caller never frees a result, but the next call of the same reader overwrites it.
 */
#include "host_utils/version_info.h"
#include "host_utils/host_exports.h"
#include "host_utils/plugin_globals.h"
#include <stdio.h>
#include <stdlib.h>
#include <wchar.h>

static wchar_t buildDateBuffer[versionTextSize];
static wchar_t modulePathBuffer[MAX_PATH];
// Shared by every key lookup, so its text lasts only until the next one; the three buffers below
// hold the copies that must outlive it.
static wchar_t versionValueBuffer[versionTextSize];
static wchar_t copyrightBuffer[versionTextSize];
static wchar_t internalNameBuffer[versionTextSize];
static wchar_t descriptionBuffer[versionTextSize];
static const wchar_t emptyResult[] = L"";

// Appends src to dst, never past size characters with the terminator.
static void appendBounded(wchar_t* dst, size_t size, const wchar_t* src)
{
    size_t used = wcslen(dst);
    // Keeps the unsigned subtraction below from wrapping. wcsncat writes its terminator beyond the
    // count, hence the 1 taken off: with size 10 and 7 used, at most 2 characters are added.
    if (used + 1 >= size)
        return;
    wcsncat(dst, src, size - used - 1);
}

// For "Mar  7 2024" the text after the last blank gives the year, the first three letters give 03
// and the number after the first blank gives the day: 2024-03-07. An unknown month leaves its
// place empty; a text without blanks gives day 00.
const wchar_t* buildDateFrom(const wchar_t* dateText)
{
    static const struct {
        const wchar_t* abbreviation;
        const wchar_t* number;
    } months[] = {
        {L"Jan", L"01"}, {L"Feb", L"02"}, {L"Mar", L"03"}, {L"Apr", L"04"}, {L"May", L"05"}, {L"Jun", L"06"},
        {L"Jul", L"07"}, {L"Aug", L"08"}, {L"Sep", L"09"}, {L"Oct", L"10"}, {L"Nov", L"11"}, {L"Dec", L"12"},
    };

    const wchar_t* lastBlank = wcsrchr(dateText, L' ');
    const wchar_t* year = lastBlank ? lastBlank + 1 : dateText;
    buildDateBuffer[0] = 0;
    appendBounded(buildDateBuffer, versionTextSize, year);
    appendBounded(buildDateBuffer, versionTextSize, L"-");
    for (const auto& month : months) {
        if (wcsncmp(dateText, month.abbreviation, 3) == 0) {
            appendBounded(buildDateBuffer, versionTextSize, month.number);
            break;
        }
    }
    appendBounded(buildDateBuffer, versionTextSize, L"-");

    const wchar_t* firstBlank = wcschr(dateText, L' ');
    // wcstol skips leading blanks, so the double blank before a one-digit day does no harm.
    int day = firstBlank ? (int)wcstol(firstBlank, nullptr, 10) : 0;
    wchar_t dayText[versionTextSize];
    swprintf(dayText, versionTextSize, L"%02d", day);
    appendBounded(buildDateBuffer, versionTextSize, dayText);
    return buildDateBuffer;
}

const wchar_t* getBuildDate()
{
    return buildDateFrom(L"" __DATE__);
}

const wchar_t* getModulePath(HINSTANCE module)
{
    if (GetModuleFileNameW(module, modulePathBuffer, MAX_PATH) == 0)
        return emptyResult;
    return modulePathBuffer;
}

const wchar_t* getFileVersionString(const wchar_t* path, const wchar_t* key)
{
    DWORD unused = 0;
    DWORD size = GetFileVersionInfoSizeW(path, &unused);
    if (size == 0)
        return emptyResult;
    void* block = HeapAlloc(GetProcessHeap(), 0, size);
    if (!block)
        return emptyResult;

    // Stays empty unless each step below succeeds, so every path from here on reaches the one
    // HeapFree.
    const wchar_t* result = emptyResult;
    struct LanguageAndCodePage {
        WORD language;
        WORD codePage;
    }* translations = nullptr;
    UINT translationsBytes = 0;
    if (GetFileVersionInfoW(path, 0, size, block) &&
        VerQueryValueW(block, L"\\VarFileInfo\\Translation", (void**)&translations, &translationsBytes) &&
        translationsBytes >= sizeof(LanguageAndCodePage)) {
        wchar_t valuePath[versionTextSize];
        // Only the first translation is tried. Language 0x0409 and code page 0x04b0 with the key
        // ProductVersion give \StringFileInfo\040904b0\ProductVersion.
        wsprintfW(valuePath, L"\\StringFileInfo\\%04x%04x\\%s", translations[0].language, translations[0].codePage,
                  key);
        wchar_t* value = nullptr;
        UINT valueLength = 0;
        if (VerQueryValueW(block, valuePath, (void**)&value, &valueLength)) {
            // The reported length counts the terminator; a longer value is cut to fit.
            size_t count = valueLength > 0 ? valueLength - 1 : 0;
            if (count > versionTextSize - 1)
                count = versionTextSize - 1;
            size_t i = 0;
            // value points into block, so the text must be copied before the block is freed.
            for (; i < count && value[i]; i++)
                versionValueBuffer[i] = value[i];
            versionValueBuffer[i] = 0;
            result = versionValueBuffer;
        }
    }
    HeapFree(GetProcessHeap(), 0, block);
    return result;
}

const wchar_t* getModuleVersionString(HINSTANCE module, const wchar_t* key)
{
    return getFileVersionString(getModulePath(module), key);
}

static const wchar_t* copyVersionValue(wchar_t* own, HINSTANCE module, const wchar_t* key)
{
    lstrcpynW(own, getModuleVersionString(module, key), versionTextSize);
    return own;
}

const wchar_t* getLegalCopyright(HINSTANCE module)
{
    return copyVersionValue(copyrightBuffer, module, L"LegalCopyright");
}

const wchar_t* getInternalName(HINSTANCE module)
{
    return copyVersionValue(internalNameBuffer, module, L"InternalName");
}

const wchar_t* getFileDescription(HINSTANCE module)
{
    return copyVersionValue(descriptionBuffer, module, L"FileDescription");
}

double productVersionFrom(const wchar_t* text)
{
    if (!wcschr(text, L','))
        return wcstod(text, nullptr);
    // Parts that cannot be read count as 0.
    float first = 0, second = 0, third = 0, fourth = 0;
    swscanf(text, L"%f,%f,%f,%f", &first, &second, &third, &fourth);
    return (double)second / 10 + (double)first + (double)third / 100 + (double)fourth / 1000;
}

double getProductVersion(HINSTANCE module)
{
    return productVersionFrom(getModuleVersionString(module, L"ProductVersion"));
}

int showAboutBox()
{
    HINSTANCE module = pluginModule;
    const wchar_t* description = getFileDescription(module);
    const wchar_t* buildDate = getBuildDate();
    // Parsed to a number at once, so the lookups that follow may reuse the shared value buffer.
    double version = getProductVersion(module);
    const wchar_t* copyright = getLegalCopyright(module);
    const wchar_t* internalName = getInternalName(module);

    wchar_t text[versionTextSize];
    swprintf(text, versionTextSize, L"%ls by %ls\n\nv%.02f (build %ls)\n\n%ls", internalName, copyright, version,
             buildDate, description);
    return MessageBoxW(hostData._nppHandle, text, getName(), MB_ICONINFORMATION);
}
