// The test host's document buffers by buffer id: which path each id stands for.
#pragma once
#include <windows.h>

// Makes the host answer NPPM_GETFULLPATHFROMBUFFERID for this id with this path.
void hostSetBufferPath(UINT_PTR bufferId, const wchar_t* path);
// Forgets every buffer id; the host then writes nothing for any of them.
void hostClearBufferPaths();
