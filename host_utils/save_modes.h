// Saving the host's open documents in one of four modes, and two questions about documents.
#pragma once
#include <windows.h>

// The save modes; every other value is refused with a message box.
const int saveModeCurrentFile = 0;
const int saveModeAllFiles = 1;
const int saveModeFilesWithPath = 2;
const int saveModeCurrentWithPath = 3;

// Mode 2 walks both views, activating each document in turn.
void saveFiles(int mode);
// Mode 2 saves every open document by its name, activating none.
void saveFilesByName(int mode);
// 1 when the name has a drive or folder part (a colon or a backslash), else 0.
BOOL hasPath(const wchar_t* name);
// The focused editor's answer to SCI_GETMODIFY: nonzero when its document holds unsaved changes.
LRESULT isCurrentDocumentModified();
