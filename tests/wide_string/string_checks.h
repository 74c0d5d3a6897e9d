// What a WideString holds (null, or a text in a capacity), so that a table row compares in one assertion.
#pragma once
#include "wide_string/wide_string.h"
#include <ostream>
#include <string>

struct Held {
    bool null;
    std::wstring text;
    size_t capacity;

    bool operator==(const Held& other) const
    {
        return null == other.null && text == other.text && capacity == other.capacity;
    }
};

inline Held heldBy(const WideString& string)
{
    return {string.isNull(), string.isNull() ? L"" : string.getBuffer(), string.capacity()};
}

inline Held nullString()
{
    return {true, L"", 0};
}

inline Held holding(const wchar_t* text, size_t capacity)
{
    return {false, text, capacity};
}

// A string holding text in the given capacity (or in length + 1 when that is larger).
inline WideString made(const wchar_t* text, size_t capacity)
{
    WideString string(capacity);
    string = text;
    return string;
}

inline void PrintTo(const Held& held, std::ostream* out)
{
    if (held.null) {
        *out << "null";
        return;
    }
    *out << "'";
    for (wchar_t ch : held.text) {
        if (ch >= 32 && ch < 127)
            *out << (char)ch;
        else
            *out << "\\u" << std::hex << (unsigned)ch << std::dec;
    }
    *out << "' capacity " << held.capacity;
}
