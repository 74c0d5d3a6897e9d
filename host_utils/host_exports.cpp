/*
 * Answers the host's generic plugin calls and stores the window handles it passes to setInfo; the
 * view helpers read that store, so setInfo must run first.
 */
#include "host_utils/host_exports.h"
#include "host_utils/plugin_globals.h"
#include "host_utils/version_info.h"

NppData hostData = {};

extern "C" BOOL isUnicode()
{
    return TRUE;
}

extern "C" FuncItem* getFuncsArray(int* count)
{
    *count = commandCount;
    return funcItems;
}

extern "C" const wchar_t* getName()
{
    return getInternalName(pluginModule);
}

extern "C" void setInfo(NppData data)
{
    hostData = data;
}

int getFocusedView()
{
    // Focus anywhere but in the second editor counts as view 0.
    return GetFocus() == hostData._scintillaSecondHandle ? 1 : 0;
}

HWND getScintillaHandle(int view)
{
    return view == 0 ? hostData._scintillaMainHandle : hostData._scintillaSecondHandle;
}

void dummyCallBack()
{
    MessageBoxW(hostData._nppHandle, L"dummyCallBack(): This function should never be called!", L"ERROR",
                MB_ICONERROR);
}
