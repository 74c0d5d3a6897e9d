#include "host_utils/text_utils.h"
#include "host_utils/host_exports.h"
#include "host_utils/host_paths.h"
#include <shlwapi.h>
#include <algorithm>
#include <limits.h>
#include <new>
#include <stdint.h>
#include <string.h>
#include <wchar.h>

// The block that getFirstLine handed out last; freed at its next call.
static wchar_t* firstLineBuffer = nullptr;
static wchar_t expandedText[expandResultSize];

// Copies as much of source as fits, always terminated.
static void copyText(wchar_t* target, const wchar_t* source, size_t capacity)
{
    size_t length = wcsnlen(source, capacity - 1);
    wmemcpy(target, source, length);
    target[length] = 0;
}

wchar_t* toLowerInPlace(wchar_t* text)
{
    // CharLowerW takes a pointer without a high word for a single character, so null must not reach it.
    if (text)
        CharLowerW(text);
    return text;
}

wchar_t* trimChar(wchar_t* text, wchar_t ch)
{
    if (!text || ch == 0)
        return nullptr;
    wchar_t* start = text;
    while (*start == ch)
        start++;
    wchar_t* end = start + wcslen(start);
    while (end > start && end[-1] == ch)
        end--;
    *end = 0;
    return start;
}

// Longest stretch of text that one search looks at; see findToken.
static const size_t searchWindowLimit = 4096;

// The first match of token (tokenLength characters) from from on, as StrStrIW finds it, or null.
// StrStrIW may measure the whole rest of the text before it searches (Wine's does), which makes one call
// per match quadratic in a long text; so it is given a copy of one stretch at a time in window
// (searchWindowLimit + tokenLength characters), short at first and growing, which keeps each search near
// its match.
static const wchar_t* findToken(const wchar_t* from, const wchar_t* end, const wchar_t* token, size_t tokenLength,
                                wchar_t* window)
{
    size_t stretch = 64;
    while ((size_t)(end - from) >= tokenLength) {
        // Every match that begins within the stretch, and only those, lies whole in the copy.
        size_t copied = std::min((size_t)(end - from), stretch + tokenLength - 1);
        wmemcpy(window, from, copied);
        window[copied] = 0;
        const wchar_t* found = StrStrIW(window, token);
        if (found)
            return from + (found - window);
        if (copied < stretch + tokenLength - 1)
            return nullptr;
        from += stretch;
        stretch = std::min(stretch * 2, searchWindowLimit);
    }
    return nullptr;
}

wchar_t* replaceAllInPlace(wchar_t* text, const wchar_t* token, const wchar_t* replacement, size_t capacity)
{
    if (!text || !token || !replacement || capacity == 0)
        return nullptr;
    size_t textLength = wcsnlen(text, capacity);
    if (textLength == capacity)
        return nullptr;
    if (textLength == 0 || token[0] == 0)
        return text;

    size_t tokenLength = wcslen(token);
    size_t replacementLength = wcslen(replacement);
    const wchar_t* match = StrStrIW(text, token);
    if (!match)
        return text;

    // The result is built aside in one pass and copied back at the end, so that a replacement taken from the
    // text itself is read before it is overwritten. It never needs more than the capacity, nor more than
    // every possible match replaced; the search window follows it in the same block.
    size_t resultSize = capacity;
    if (replacementLength <= tokenLength) {
        resultSize = textLength + 1;
    } else {
        size_t mostMatches = textLength / tokenLength;
        size_t growth = replacementLength - tokenLength;
        if (mostMatches <= (capacity - 1 - textLength) / growth)
            resultSize = textLength + mostMatches * growth + 1;
    }
    const size_t largestBlock = PTRDIFF_MAX / sizeof(wchar_t);
    size_t windowSize = searchWindowLimit + tokenLength;
    if (tokenLength > largestBlock - searchWindowLimit || resultSize > largestBlock - windowSize)
        return nullptr;
    wchar_t* result = new (std::nothrow) wchar_t[resultSize + windowSize];
    if (!result)
        return nullptr;
    wchar_t* window = result + resultSize;

    const wchar_t* end = text + textLength;
    const wchar_t* rest = text;
    wchar_t* out = result;
    size_t length = textLength;   // of the text with the replacements made so far
    bool fits = true;
    while (match) {
        // The replacement that would not fit is not made, nor any after it; those before it stay.
        if (length - tokenLength + replacementLength >= capacity) {
            fits = false;
            break;
        }
        wmemcpy(out, rest, match - rest);
        out += match - rest;
        wmemcpy(out, replacement, replacementLength);
        out += replacementLength;
        length = length - tokenLength + replacementLength;
        // What was just inserted is never searched: the search goes on in the original text behind the match.
        rest = match + tokenLength;
        match = findToken(rest, end, token, tokenLength, window);
    }
    wmemcpy(out, rest, end - rest + 1);
    wmemcpy(text, result, length + 1);
    delete[] result;
    return fits ? text : nullptr;
}

wchar_t* nextToken(wchar_t* buffer, const wchar_t* separator, wchar_t* previous, size_t length)
{
    if (!buffer)
        return nullptr;
    // Without a separator there is nothing to split at: the whole text is the one token.
    if (!separator || separator[0] == 0)
        return previous ? nullptr : buffer;

    wchar_t* start = buffer;
    if (previous) {
        if (previous < buffer || previous > buffer + length)
            return nullptr;
        size_t offset = (previous - buffer) + wcslen(previous) + wcslen(separator);
        if (offset > length)
            return nullptr;
        start = buffer + offset;
    }
    wchar_t* found = wcsstr(start, separator);
    if (found)
        *found = 0;
    return start;
}

const wchar_t* getFirstLine()
{
    delete[] firstLineBuffer;
    firstLineBuffer = nullptr;

    HWND editor = getScintillaHandle(getFocusedView());
    LRESULT answer = SendMessageW(editor, SCI_LINELENGTH, 0, 0);
    // The length is a 32-bit count: a negative answer, or one beyond that range, is no length at all.
    // The editor copies the whole line into the buffer it is given, whatever its size, so the line is
    // asked for only when a buffer of the length it reported can be had; without one the text is empty.
    size_t length = answer > 0 && answer <= INT_MAX ? (size_t)answer : 0;
    char* bytes = length > 0 ? new (std::nothrow) char[length + 1] : nullptr;
    if (!bytes)
        length = 0;
    firstLineBuffer = new (std::nothrow) wchar_t[length + 1];
    if (!firstLineBuffer) {
        delete[] bytes;
        return L"";
    }
    firstLineBuffer[0] = 0;
    if (bytes) {
        LRESULT copied = SendMessageW(editor, SCI_GETLINE, 0, (LPARAM)bytes);
        // Only what the editor says it wrote is converted, up to a zero byte; the rest of the block was never
        // filled. The OEM code pages give at most one character per byte, so the line always fits its block.
        bytes[copied >= 0 && (size_t)copied < length ? (size_t)copied : length] = 0;
        int converted = MultiByteToWideChar(CP_OEMCP, 0, bytes, (int)strlen(bytes), firstLineBuffer, (int)length);
        firstLineBuffer[converted > 0 ? converted : 0] = 0;
        delete[] bytes;
    }
    StrTrimW(firstLineBuffer, L"\n\r");
    return firstLineBuffer;
}

// Asks the host for one text into answer (MAX_PATH characters) and puts it in place of token. A host that
// writes nothing leaves the previous answer, which the token then receives.
static void replaceWithHostAnswer(wchar_t* work, const wchar_t* token, UINT message, wchar_t* answer)
{
    SendMessageW(hostData._nppHandle, message, MAX_PATH, (LPARAM)answer);
    answer[MAX_PATH - 1] = 0;
    replaceAllInPlace(work, token, answer, expandWorkSize);
}

// ExpandEnvironmentStringsW leaves the buffer undefined when the expansion does not fit, so a long
// expansion is made in a block of the size it asks for, and its beginning kept.
static void expandEnvironment(const wchar_t* work, wchar_t* result, size_t capacity)
{
    DWORD needed = ExpandEnvironmentStringsW(work, result, (DWORD)capacity);
    if (needed > 0 && needed <= capacity) {
        result[capacity - 1] = 0;
        return;
    }
    result[0] = 0;
    if (needed == 0)
        return;
    wchar_t* whole = new (std::nothrow) wchar_t[needed];
    if (!whole)
        return;
    DWORD written = ExpandEnvironmentStringsW(work, whole, needed);
    if (written > 0 && written <= needed)
        copyText(result, whole, capacity);
    delete[] whole;
}

const wchar_t* expandVariables(const wchar_t* text)
{
    expandedText[0] = 0;
    if (!text)
        return expandedText;

    // One reading of the clock, so that $date$ and $time$ describe the same instant.
    SYSTEMTIME now;
    GetLocalTime(&now);
    wchar_t date[256] = L"";
    wchar_t time[256] = L"";
    GetDateFormatW(LOCALE_USER_DEFAULT, 0, &now, L"yyyyMMdd", date, 256);
    GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &now, L"HHmmss", time, 256);

    wchar_t work[expandWorkSize];
    copyText(work, text, expandWorkSize);
    wchar_t answer[MAX_PATH] = L"";

    // Later steps search what earlier ones inserted, so the order matters.
    replaceWithHostAnswer(work, L"$fullpath$", NPPM_GETFULLCURRENTPATH, answer);
    replaceWithHostAnswer(work, L"$dir$", NPPM_GETCURRENTDIRECTORY, answer);
    replaceWithHostAnswer(work, L"$name$", NPPM_GETNAMEPART, answer);
    replaceWithHostAnswer(work, L"$ext$", NPPM_GETEXTPART, answer);
    // The word and the first line are fetched only when their token is there in lower case; once
    // fetched, every spelling of the token is replaced.
    if (StrStrW(work, L"$word$"))
        replaceWithHostAnswer(work, L"$word$", NPPM_GETCURRENTWORD, answer);
    if (StrStrW(work, L"$firstline$"))
        replaceAllInPlace(work, L"$firstline$", getFirstLine(), expandWorkSize);
    replaceWithHostAnswer(work, L"$nppdir$", NPPM_GETNPPDIRECTORY, answer);

    wchar_t configDirectory[MAX_PATH] = L"";
    const wchar_t* pluginsDirectory = getPluginsDirectory();
    copyText(configDirectory, pluginsDirectory, MAX_PATH);
    PathAppendW(configDirectory, L"config");
    replaceAllInPlace(work, L"$pdir$", pluginsDirectory, expandWorkSize);
    replaceAllInPlace(work, L"$cdir$", configDirectory, expandWorkSize);

    GetCurrentDirectoryW(MAX_PATH, answer);
    answer[MAX_PATH - 1] = 0;
    replaceAllInPlace(work, L"$wdir$", answer, expandWorkSize);
    replaceAllInPlace(work, L"$date$", date, expandWorkSize);
    replaceAllInPlace(work, L"$time$", time, expandWorkSize);

    expandEnvironment(work, expandedText, expandResultSize);
    return expandedText;
}
