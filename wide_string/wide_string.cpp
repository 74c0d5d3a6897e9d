#include "wide_string/wide_string.h"
#include <windows.h>
#include <shlwapi.h>
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <functional>
#include <new>
#include <string_view>

namespace {

const size_t noMatch = (size_t)-1;

// StrStrIW counts its whole haystack before comparing, so a search resumed after every match would read the
// rest of the text once per match. It is given windows of the text instead, growing while nothing matches and
// overlapping by the needle's length less one, so that every position is still tried with the full needle.
size_t findWithoutCase(const wchar_t* text, size_t textLength, size_t from, const wchar_t* needle,
                       size_t needleLength)
{
    const size_t windowCapacity = 4096;
    if (needleLength > windowCapacity / 4) {
        const wchar_t* match = StrStrIW(text + from, needle);
        return match ? (size_t)(match - text) : noMatch;
    }
    wchar_t window[windowCapacity];
    size_t windowLength = needleLength + 32;
    for (size_t start = from; start + needleLength <= textLength;) {
        size_t taken = std::min(windowLength, textLength - start);
        wmemcpy(window, text + start, taken);
        window[taken] = 0;
        if (const wchar_t* match = StrStrIW(window, needle))
            return start + (match - window);
        if (start + taken == textLength)
            break;
        start += taken - (needleLength - 1);
        windowLength = std::min(windowLength * 2, windowCapacity - 1);
    }
    return noMatch;
}

// First match of needle (not empty) in text[from, textLength), or noMatch. Without regard to case the
// platform's StrStrIW decides, and its match counts as long as the needle.
size_t findMatch(const wchar_t* text, size_t textLength, size_t from, const wchar_t* needle, size_t needleLength,
                 int caseSensitive)
{
    if (caseSensitive)
        return std::wstring_view(text, textLength).find(needle, from, needleLength);
    return findWithoutCase(text, textLength, from, needle, needleLength);
}

// Writes at most capacity - 1 characters and a terminator. Returns the count written, or -1 when the text and
// its terminator did not fit (the buffer holds the truncated text) or the print failed. msvcrt's _vsnwprintf
// leaves the terminator out when the text fills the count exactly, hence one character less and our own.
int printBounded(wchar_t* buffer, size_t capacity, const wchar_t* format, va_list args)
{
    int written = _vsnwprintf(buffer, capacity - 1, format, args);
    buffer[capacity - 1] = 0;
    return written;
}

int printBoundedWith(wchar_t* buffer, size_t capacity, const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    int written = printBounded(buffer, capacity, format, args);
    va_end(args);
    return written;
}

// A number into a buffer of capacity 100: empty when the format is null, fails or needs more than 99 characters.
template <typename Number>
void printNumber(wchar_t* buffer, size_t capacity, const wchar_t* format, Number value)
{
    if (format && printBoundedWith(buffer, capacity, format, value) < 0)
        buffer[0] = 0;
}

// A buffer of count characters, not initialized. A size that can't be expressed in bytes raises
// bad_array_new_length here, whatever the compiler makes of an overflowing new expression.
wchar_t* newCharacters(size_t count)
{
    if (count > SIZE_MAX / sizeof(wchar_t))
        throw std::bad_array_new_length();
    return new wchar_t[count];
}

// Ends a variable-argument list also when the work on it throws.
struct ArgListEnd {
    va_list& list;
    ~ArgListEnd() { va_end(list); }
};

wchar_t asciiLower(wchar_t ch)
{
    return ch >= L'A' && ch <= L'Z' ? (wchar_t)(ch + 32) : ch;
}

wchar_t asciiUpper(wchar_t ch)
{
    return ch >= L'a' && ch <= L'z' ? (wchar_t)(ch - 32) : ch;
}

bool isHighSurrogate(wchar_t ch)
{
    return ch >= 0xD800 && ch <= 0xDBFF;
}

bool isLowSurrogate(wchar_t ch)
{
    return ch >= 0xDC00 && ch <= 0xDFFF;
}

// Writes ch, or a question mark when the stream has no form for it (the runtime reports EILSEQ, as the C
// standard has it); false in that case. A stream in a wide mode takes every character as it is.
bool putOrStandIn(wchar_t ch, FILE* stream)
{
    errno = 0;
    if (fputwc(ch, stream) != WEOF || errno != EILSEQ)
        return true;
    fputwc(L'?', stream);
    return false;
}

}  // namespace

// Storage

WideString::WideString(size_t capacity) : buffer(nullptr), bufferSize(0)
{
    size_t size = capacity > 1 ? capacity : 1;
    buffer = newCharacters(size);
    wmemset(buffer, 0, size);
    bufferSize = size;
}

WideString::WideString(const WideString& other) : buffer(nullptr), bufferSize(0)
{
    if (other.isNull())
        return;
    allocate(other.bufferSize);
    wcscpy(buffer, other.buffer);
}

WideString::WideString(const wchar_t* text) : buffer(nullptr), bufferSize(0)
{
    if (!text)
        return;
    size_t textLength = wcslen(text);
    allocate(textLength + 1);
    wmemcpy(buffer, text, textLength + 1);
}

WideString::WideString(wchar_t ch, size_t count) : buffer(nullptr), bufferSize(0)
{
    size_t repeats = count > 1 ? count : 1;
    // repeats + 1 would wrap to 0 and give a buffer too small for anything.
    if (repeats == SIZE_MAX)
        throw std::bad_array_new_length();
    allocate(repeats + 1);
    wmemset(buffer, ch, repeats);
    buffer[repeats] = 0;
}

WideString::WideString(double value, const wchar_t* format) : WideString(size_t(100))
{
    printNumber(buffer, bufferSize, format, value);
}

WideString::WideString(int value, const wchar_t* format) : WideString(size_t(100))
{
    printNumber(buffer, bufferSize, format, value);
}

WideString::WideString(unsigned int value, const wchar_t* format) : WideString(size_t(100))
{
    printNumber(buffer, bufferSize, format, value);
}

WideString::~WideString()
{
    delete[] buffer;
}

// Gives a null string a buffer of exactly capacity characters, not initialized.
void WideString::allocate(size_t capacity)
{
    buffer = newCharacters(capacity);
    bufferSize = capacity;
}

bool WideString::holds(const wchar_t* text) const
{
    std::less_equal<const wchar_t*> atOrBefore;
    return buffer && text && atOrBefore(buffer, text) && !atOrBefore(buffer + bufferSize, text);
}

WideString& WideString::operator=(const WideString& other)
{
    if (&other == this)
        return *this;
    if (capacity() < other.capacity()) {
        // The new buffer comes first, so a failure leaves this string as it was.
        wchar_t* larger = newCharacters(other.bufferSize);
        delete[] buffer;
        buffer = larger;
        bufferSize = other.bufferSize;
    }
    if (isNull())
        return *this;
    if (other.isNull())
        buffer[0] = 0;
    else
        wcscpy(buffer, other.buffer);
    return *this;
}

WideString& WideString::operator=(const wchar_t* text)
{
    if (!text) {
        if (!isNull())
            buffer[0] = 0;
        return *this;
    }
    size_t textLength = wcslen(text);
    if (textLength < capacity()) {
        // Moved, not copied: the text may be this string's own suffix.
        wmemmove(buffer, text, textLength + 1);
        return *this;
    }
    wchar_t* larger = newCharacters(textLength + 1);
    wmemcpy(larger, text, textLength + 1);
    delete[] buffer;
    buffer = larger;
    bufferSize = textLength + 1;
    return *this;
}

// Appends a text that is not empty to a string that is not empty; the text may lie in this string's buffer.
void WideString::appendText(const wchar_t* text, size_t textLength)
{
    size_t ownLength = length();
    size_t joinedSize = ownLength + textLength + 1;
    if (joinedSize <= bufferSize) {
        wmemmove(buffer + ownLength, text, textLength);
        buffer[ownLength + textLength] = 0;
        return;
    }
    wchar_t* larger = newCharacters(joinedSize);
    wmemcpy(larger, buffer, ownLength);
    wmemcpy(larger + ownLength, text, textLength);
    larger[ownLength + textLength] = 0;
    delete[] buffer;
    buffer = larger;
    bufferSize = joinedSize;
}

WideString& WideString::operator+=(const WideString& other)
{
    if (length() == 0)
        return *this = other;
    if (other.length() != 0)
        appendText(other.buffer, other.length());
    return *this;
}

WideString& WideString::operator+=(const wchar_t* text)
{
    if (length() == 0)
        return *this = text;
    if (text && *text)
        appendText(text, wcslen(text));
    return *this;
}

WideString WideString::operator+(const WideString& other) const
{
    if (length() == 0)
        return WideString(other);
    if (other.length() == 0)
        return WideString(*this);
    return *this + other.buffer;
}

WideString WideString::operator+(const wchar_t* text) const
{
    if (length() == 0)
        return WideString(text);
    if (!text || !*text)
        return WideString(*this);
    size_t ownLength = length();
    size_t textLength = wcslen(text);
    WideString joined((const wchar_t*)nullptr);
    joined.allocate(ownLength + textLength + 1);
    wmemcpy(joined.buffer, buffer, ownLength);
    wmemcpy(joined.buffer + ownLength, text, textLength + 1);
    return joined;
}

wchar_t* WideString::getBuffer()
{
    return isNull() ? nullptr : buffer;
}

const wchar_t* WideString::getBuffer() const
{
    return isNull() ? nullptr : buffer;
}

bool WideString::isNull() const
{
    return !buffer || bufferSize == 0;
}

bool WideString::isEmpty() const
{
    return isNull() || buffer[0] == 0;
}

size_t WideString::capacity() const
{
    return isNull() ? 0 : bufferSize;
}

size_t WideString::length() const
{
    return isEmpty() ? 0 : wcslen(buffer);
}

// Slicing

WideString& WideString::keepLeft(ptrdiff_t count)
{
    if (isEmpty())
        return *this;
    size_t textLength = wcslen(buffer);
    if (count >= 0) {
        if ((size_t)count < textLength)
            buffer[count] = 0;
    } else {
        size_t drop = 0 - (size_t)count;
        buffer[drop < textLength ? textLength - drop : 0] = 0;
    }
    return *this;
}

// Moves text[start, textLength) to the front of the buffer.
void WideString::keepFrom(size_t start, size_t textLength)
{
    wmemmove(buffer, buffer + start, textLength - start);
    buffer[textLength - start] = 0;
}

WideString& WideString::keepRight(ptrdiff_t count)
{
    if (isNull()) {
        if (count < 0) {
            allocate(1);
            buffer[0] = 0;
        }
        return *this;
    }
    size_t textLength = length();
    if (count >= 0) {
        if ((size_t)count <= textLength)
            keepFrom(textLength - count, textLength);
    } else {
        size_t drop = 0 - (size_t)count;
        keepFrom(drop < textLength ? drop : textLength, textLength);
    }
    return *this;
}

WideString WideString::leftCopy(ptrdiff_t count) const
{
    return leftOf(getBuffer(), count);
}

WideString WideString::rightCopy(ptrdiff_t count) const
{
    return rightOf(getBuffer(), count);
}

WideString WideString::leftOf(const wchar_t* text, ptrdiff_t count)
{
    WideString part(text);
    part.keepLeft(count);
    return part;
}

WideString WideString::rightOf(const wchar_t* text, ptrdiff_t count)
{
    WideString part(text);
    part.keepRight(count);
    return part;
}

WideString& WideString::trim(wchar_t ch)
{
    if (isEmpty() || ch == 0)
        return *this;
    size_t textLength = wcslen(buffer);
    size_t start = 0;
    while (start < textLength && buffer[start] == ch)
        start++;
    size_t end = textLength;
    while (end > start && buffer[end - 1] == ch)
        end--;
    keepFrom(start, end);
    return *this;
}

WideString WideString::trimOf(const wchar_t* text, wchar_t ch)
{
    WideString trimmed(text);
    trimmed.trim(ch);
    return trimmed;
}

// Search and replace

ptrdiff_t WideString::find(const wchar_t* needle, int caseSensitive) const
{
    if (isEmpty() || !needle || !*needle)
        return -1;
    size_t match = findMatch(buffer, wcslen(buffer), 0, needle, wcslen(needle), caseSensitive);
    return match == noMatch ? -1 : (ptrdiff_t)match;
}

// One pass over the matches, never nested, so any number of matches costs no stack.
WideString& WideString::replaceAll(const wchar_t* search, const wchar_t* replacement, int caseSensitive)
{
    if (isEmpty() || !search || !*search || !replacement || !*replacement)
        return *this;
    size_t textLength = wcslen(buffer);
    size_t searchLength = wcslen(search);
    size_t replacementLength = wcslen(replacement);
    size_t first = findMatch(buffer, textLength, 0, search, searchLength, caseSensitive);
    if (first == noMatch)
        return *this;

    if (replacementLength <= searchLength) {
        // The text shrinks or keeps its length: rewritten from the left inside the buffer, the writing never
        // overtakes the search. Search and replacement texts taken from this buffer are copied first.
        WideString searchCopy(holds(search) ? search : nullptr);
        WideString replacementCopy(holds(replacement) ? replacement : nullptr);
        if (!searchCopy.isNull())
            search = searchCopy.buffer;
        if (!replacementCopy.isNull())
            replacement = replacementCopy.buffer;
        size_t read = 0, write = 0;
        for (size_t match = first; match != noMatch;
             match = findMatch(buffer, textLength, read, search, searchLength, caseSensitive)) {
            wmemmove(buffer + write, buffer + read, match - read);
            write += match - read;
            wmemcpy(buffer + write, replacement, replacementLength);
            write += replacementLength;
            read = match + searchLength;
        }
        wmemmove(buffer + write, buffer + read, textLength - read + 1);
        return *this;
    }

    // The text grows: count the matches for the new length, then build it in a buffer of its exact size.
    size_t matches = 0;
    for (size_t match = first; match != noMatch;
         match = findMatch(buffer, textLength, match + searchLength, search, searchLength, caseSensitive))
        matches++;
    size_t newLength = textLength + matches * (replacementLength - searchLength);
    wchar_t* joined = newCharacters(newLength + 1);
    size_t read = 0, write = 0;
    for (size_t match = first; match != noMatch;
         match = findMatch(buffer, textLength, read, search, searchLength, caseSensitive)) {
        wmemcpy(joined + write, buffer + read, match - read);
        write += match - read;
        wmemcpy(joined + write, replacement, replacementLength);
        write += replacementLength;
        read = match + searchLength;
    }
    wmemcpy(joined + write, buffer + read, textLength - read + 1);
    if (newLength < bufferSize) {
        wmemcpy(buffer, joined, newLength + 1);
        delete[] joined;
    } else {
        delete[] buffer;
        buffer = joined;
        bufferSize = newLength + 1;
    }
    return *this;
}

WideString WideString::replaceAllOf(const wchar_t* text, const wchar_t* search, const wchar_t* replacement,
                                    int caseSensitive)
{
    WideString replaced(text);
    replaced.replaceAll(search, replacement, caseSensitive);
    return replaced;
}

// Case

WideString& WideString::makeLower()
{
    if (!isEmpty())
        for (wchar_t* p = buffer; *p; p++)
            *p = asciiLower(*p);
    return *this;
}

WideString& WideString::makeUpper()
{
    if (!isEmpty())
        for (wchar_t* p = buffer; *p; p++)
            *p = asciiUpper(*p);
    return *this;
}

WideString WideString::lowerCopy() const
{
    WideString lowered(getBuffer());
    lowered.makeLower();
    return lowered;
}

WideString WideString::upperCopy() const
{
    WideString raised(getBuffer());
    raised.makeUpper();
    return raised;
}

WideString WideString::lowerOf(const WideString& string)
{
    WideString lowered(string);
    lowered.makeLower();
    return lowered;
}

WideString WideString::upperOf(const WideString& string)
{
    WideString raised(string);
    raised.makeUpper();
    return raised;
}

// Output and formatting

// Written one character at a time: fputws gives up at the first character that the C runtime can't convert for
// the stream (on a narrow stream in the "C" locale, everything above U+00FF) and drops the rest of the text.
WideString& WideString::print(wchar_t trailing)
{
    const wchar_t* text = isNull() ? L"<null>" : buffer;
    for (const wchar_t* p = text; *p; p++) {
        // A pair that can't be shown is one character, so it gets one stand-in.
        if (!putOrStandIn(p[0], stdout) && isHighSurrogate(p[0]) && isLowSurrogate(p[1]))
            p++;
    }
    if (trailing)
        putOrStandIn(trailing, stdout);
    return *this;
}

// The length is counted first, so the text is printed once into its final capacity instead of into buffers
// growing by 256 until it fits, and a format that fails is told apart from one that only needs more room.
WideString WideString::formattedList(const wchar_t* format, va_list args)
{
    if (!format || !*format)
        return WideString(1);
    va_list countArgs;
    va_copy(countArgs, args);
    int needed = _vscwprintf(format, countArgs);
    va_end(countArgs);
    if (needed < 0)
        return WideString(1);
    WideString text(((size_t)needed / 256 + 1) * 256);
    va_list printArgs;
    va_copy(printArgs, args);
    int written = printBounded(text.buffer, text.bufferSize, format, printArgs);
    va_end(printArgs);
    // The count overflowed into a small positive number: the text never fitted.
    if (written < 0)
        return WideString(1);
    return text;
}

WideString WideString::formatted(const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    ArgListEnd listEnd{args};
    return formattedList(format, args);
}

WideString& WideString::format(const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    ArgListEnd listEnd{args};
    *this = formattedList(format, args);
    return *this;
}

WideString& WideString::assignNumber(double value)
{
    wchar_t text[100];
    printNumber(text, 100, L"%g", value);
    return *this = text;
}

WideString& WideString::assignNumber(int value)
{
    wchar_t text[100];
    printNumber(text, 100, L"%d", value);
    return *this = text;
}

WideString& WideString::assignNumber(unsigned int value)
{
    wchar_t text[100];
    printNumber(text, 100, L"%u", value);
    return *this = text;
}

// Splitting

// Each piece gets a buffer of the capacity its rule names, but only its own characters are copied into it.
size_t WideString::split(const wchar_t* text, const wchar_t* separator, WideString** pieces, int caseSensitive)
{
    if (!text || !*text || !separator || !*separator)
        return 0;
    size_t textLength = wcslen(text);
    size_t separatorLength = wcslen(separator);

    size_t count = 1;
    for (size_t match = findMatch(text, textLength, 0, separator, separatorLength, caseSensitive); match != noMatch;
         match = findMatch(text, textLength, match + separatorLength, separator, separatorLength, caseSensitive))
        count++;

    WideString* array = new WideString[count];
    *pieces = array;

    size_t start = 0, i = 0;
    for (;;) {
        size_t match = findMatch(text, textLength, start, separator, separatorLength, caseSensitive);
        size_t end = match == noMatch ? textLength : match;
        size_t pieceSize = match == noMatch ? textLength + 1 : textLength - start + 1;
        wchar_t* pieceBuffer = newCharacters(pieceSize);
        wmemcpy(pieceBuffer, text + start, end - start);
        pieceBuffer[end - start] = 0;
        delete[] array[i].buffer;
        array[i].buffer = pieceBuffer;
        array[i].bufferSize = pieceSize;
        i++;
        if (match == noMatch)
            return i;
        start = match + separatorLength;
    }
}
