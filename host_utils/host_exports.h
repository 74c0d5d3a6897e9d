// The generic exports of the host's plugin interface, the store of the host's window handles and the editor-view helpers.
#pragma once
#include "host_utils/host_interface.h"

extern NppData hostData;

extern "C" {
BOOL isUnicode();
FuncItem* getFuncsArray(int* count);
const wchar_t* getName();
void setInfo(NppData data);
}

int getFocusedView();
HWND getScintillaHandle(int view);
void dummyCallBack();
