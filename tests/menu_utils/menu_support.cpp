// Shared pieces of the menu tests.
#include "menu_support.h"
#include "host_utils/host_exports.h"
#include "host_utils/plugin_globals.h"
#include <winternl.h>

static const wchar_t* const testEntryNames[commandCount] = {
    L"Stay always on top", L"Remember state between sessions", L"Show toolbar button (require restart)", L"",
    L"Make main window transparent", L"Only when loosing focus", L"Set transparency value...",
    L"Show toolbar button (require restart)", L"", L"About"};

void HostMenus::SetUp()
{
    ASSERT_TRUE(hostStart(pluginPathBesideExe().c_str()));
    ASSERT_NE(host.plugin.popup, nullptr);
    setInfo({host.mainWindow, host.editorMain, host.editorSecond});
    pluginModule = host.plugin.module;
    // Every entry gets an item, the unnamed ones too, so that the tests can make them separators.
    for (unsigned index = 0; index < (unsigned)commandCount; index++) {
        FuncItem& item = funcItems[index];
        lstrcpynW(item._itemName, testEntryNames[index], menuItemNameSize);
        item._cmdID = commandIdOf(index);
        AppendMenuW(host.plugin.popup, MF_STRING, item._cmdID, testEntryNames[index]);
    }
}

void HostMenus::TearDown()
{
    hostShutdown();
    setInfo({});
    pluginModule = nullptr;
    pluginBitmap = nullptr;
    for (FuncItem& item : funcItems)
        item = FuncItem();
}

int gdiObjectCount()
{
    DWORD count = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    if (count)
        return (int)count;
    // Wine keeps the table in the process, at the place the process environment block names.
    struct HandleEntry {
        UINT64 object;
        USHORT processId;
        USHORT count;
        USHORT unique;
        UCHAR type;
        UCHAR flags;
        UINT64 userPointer;
    };
    // Asked of ntdll rather than read through NtCurrentTeb, whose inline gs read GCC takes for an
    // out-of-bounds access.
    typedef const BYTE*(WINAPI * GetPebFn)();
    auto getPeb = (GetPebFn)(void*)GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "RtlGetCurrentPeb");
    const BYTE* peb = getPeb ? getPeb() : nullptr;
    if (!peb)
        return -1;
    const HandleEntry* table = *(const HandleEntry* const*)(peb + 0xF8);
    if (!table)
        return -1;
    int live = 0;
    for (int i = 0; i < 0x10000; i++)
        if (table[i].type)
            live++;
    return live;
}
