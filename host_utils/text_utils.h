// Text utilities: in-place changes of the caller's buffer, the focused document's first line and variable expansion.
#pragma once
#include <windows.h>

// Capacity of the text that expandVariables works on, terminator included; a longer template is cut.
const size_t expandWorkSize = 520;
// Capacity of the result of expandVariables, terminator included; a longer expansion is cut.
const size_t expandResultSize = MAX_PATH;

// Lowers the text in place; returns it.
wchar_t* toLowerInPlace(wchar_t* text);
// Strips ch from both ends by writing a terminator; returns the first character kept
// (the leading run stays ahead of it), or null for a null text or a ch of 0.
wchar_t* trimChar(wchar_t* text, wchar_t ch);
// Replaces every occurrence of token (found without regard to case) from left to right in a buffer of
// capacity characters; returns text. Returns null for a null argument, a text not terminated within
// capacity, or a replacement that would not fit: the text then holds the replacements made before it.
// Also null, with the text unchanged, when the memory to build the result in cannot be had.
wchar_t* replaceAllInPlace(wchar_t* text, const wchar_t* token, const wchar_t* replacement, size_t capacity);
// The template with $fullpath$, $dir$, $name$, $ext$, $word$, $firstline$, $nppdir$, $pdir$, $cdir$, $wdir$,
// $date$, $time$ and %NAME% environment variables replaced; a buffer of its own, valid until the next call.
const wchar_t* expandVariables(const wchar_t* text);
// Splits buffer (length characters) at each separator: pass null as previous for the first token,
// then the token last returned. Returns null when no token is left, or for a null or empty separator
// once the whole text has been given as the one token.
wchar_t* nextToken(wchar_t* buffer, const wchar_t* separator, wchar_t* previous, size_t length);
// The first line of the focused editor's document without its line end, converted from the OEM code page;
// a block of its own, valid until the next call. The empty text when the memory for the line cannot be had.
const wchar_t* getFirstLine();
