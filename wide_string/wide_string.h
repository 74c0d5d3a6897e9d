// WideString: a growable wide-character string with exact capacities, slicing, search, replace, formatting and split.
#pragma once
#include <cstdarg>
#include <cstddef>

// A string owns one heap buffer of 16-bit characters holding a zero-terminated text. The capacity counts the
// characters in the buffer, terminator included; a null string has no buffer and capacity 0. Capacities are
// exact: every operation gives the buffer exactly the size its rule names, and assignment and appending grow a
// buffer but never shrink it. The length is counted on each call.
//
// Allocation failures pass to the caller as std::bad_alloc (std::bad_array_new_length for sizes that can't be
// expressed in bytes); temporaries are released on the way and the string keeps its previous text and capacity.
//
// Searches take caseSensitive: non-zero compares the 16-bit values exactly, 0 compares through StrStrIW.
// Counts of the slicing members: zero or more keeps that many characters on that side, a negative count drops
// that many from the other side. Lengths and counts use the full 64-bit size, so strings of 2^31 characters
// and more slice like any other.
class WideString {
public:
    // An empty string of the given capacity (0 counts as 1), every character zero.
    explicit WideString(size_t capacity = 1);
    // A copy with the other string's capacity; a null string gives a null string.
    WideString(const WideString& other);
    // The text with capacity length + 1; a null pointer gives a null string.
    WideString(const wchar_t* text);
    // The character count times (0 counts as 1), capacity count + 1.
    WideString(wchar_t ch, size_t count);
    // The value printed with the format into capacity 100. The string stays empty when the text would need more
    // than 99 characters or the format is null or can't be applied.
    WideString(double value, const wchar_t* format);
    WideString(int value, const wchar_t* format);
    WideString(unsigned int value, const wchar_t* format);
    ~WideString();

    // The capacity becomes the larger of the two; a null source empties the string (or leaves a null one null).
    WideString& operator=(const WideString& other);
    // The text may lie inside this string's own buffer.
    WideString& operator=(const wchar_t* text);
    WideString& operator+=(const WideString& other);
    WideString& operator+=(const wchar_t* text);
    // When one side is empty the result is a copy of the other (with its capacity), else capacity joined length + 1.
    WideString operator+(const WideString& other) const;
    WideString operator+(const wchar_t* text) const;

    // Null for a null string.
    wchar_t* getBuffer();
    const wchar_t* getBuffer() const;
    bool isNull() const;
    bool isEmpty() const;
    size_t capacity() const;
    size_t length() const;

    // In place, capacity unchanged (keepRight with a negative count turns a null string into an empty one).
    WideString& keepLeft(ptrdiff_t count);
    WideString& keepRight(ptrdiff_t count);
    // Results of capacity length + 1 of the source; null for a null source, except a right part with a
    // negative count, which is empty with capacity 1.
    WideString leftCopy(ptrdiff_t count) const;
    WideString rightCopy(ptrdiff_t count) const;
    static WideString leftOf(const wchar_t* text, ptrdiff_t count);
    static WideString rightOf(const wchar_t* text, ptrdiff_t count);

    // Drops the runs of ch at both ends; ch 0 does nothing.
    WideString& trim(wchar_t ch);
    static WideString trimOf(const wchar_t* text, wchar_t ch);

    // Position of the first match, or -1 (also for an empty string or an empty or null needle).
    ptrdiff_t find(const wchar_t* needle, int caseSensitive) const;

    // Replaces every match, left to right without overlap; replacements are not searched again. An empty or null
    // search or replacement text does nothing. The capacity becomes new length + 1 when it was smaller.
    WideString& replaceAll(const wchar_t* search, const wchar_t* replacement, int caseSensitive);
    // Capacity: the larger of the text's length + 1 and the result's length + 1.
    static WideString replaceAllOf(const wchar_t* text, const wchar_t* search, const wchar_t* replacement,
                                   int caseSensitive);

    // ASCII letters only; every other character stays as it is.
    WideString& makeLower();
    WideString& makeUpper();
    WideString lowerCopy() const;  // capacity length + 1
    WideString upperCopy() const;
    static WideString lowerOf(const WideString& string);  // capacity of the given string
    static WideString upperOf(const WideString& string);

    // Writes the text ("<null>" for a null string) to standard output as it is, then trailing unless it is 0.
    // A character that the output can't take (on a narrow stream in the "C" locale, any above U+00FF) is
    // written as '?', and the rest of the text follows.
    WideString& print(wchar_t trailing);

    // Formats with the C runtime's wide printf (msvcrt: %s and %ls both take a wide text, %hs a narrow one).
    // The capacity is the smallest multiple of 256 greater than the formatted length; a null or empty format
    // gives an empty string of capacity 1. A format that can't be applied at any size (a field wider than the
    // runtime can count, say) gives an empty string of capacity 1 too, after one attempt.
    static WideString formattedList(const wchar_t* format, va_list args);
    static WideString formatted(const wchar_t* format, ...);
    // Assigns the formatted text; a larger capacity stays.
    WideString& format(const wchar_t* format, ...);

    // Replace the text with the number, formatted as "%g", "%d" and "%u" (the runtime's %g writes three exponent
    // digits: 1e+030). The capacity grows to the text's length + 1 when it was smaller.
    WideString& assignNumber(double value);
    WideString& assignNumber(int value);
    WideString& assignNumber(unsigned int value);

    // Cuts text at every separator into a new array stored through pieces and returns how many pieces it holds
    // (empty pieces included); the caller releases the array with delete[]. Returns 0 and leaves *pieces alone
    // when text or separator is null or empty. A piece's capacity is the length of the text that was left when
    // it was cut, plus one; the last piece's is the whole text's length plus one. An allocation failure while
    // the array is built leaves *pieces alone; one while the pieces are cut leaves the array with the caller.
    static size_t split(const wchar_t* text, const wchar_t* separator, WideString** pieces, int caseSensitive);

private:
    wchar_t* buffer;
    size_t bufferSize;

    void allocate(size_t capacity);
    void appendText(const wchar_t* text, size_t textLength);
    void keepFrom(size_t start, size_t textLength);
    bool holds(const wchar_t* text) const;
};
