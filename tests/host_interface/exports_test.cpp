// The DLL as the host sees it: its exports, imports, loading order and the store of the host's handles.
#include "test_host.h"
#include "host_utils/host_exports.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <set>
#include <string>

namespace {

// Looks at the plugin DLL from outside and at its handle store from inside. The table tests map
// the DLL with LoadLibraryW and read its PE headers in memory, and the HostLoad tests drive it
// through the test host's window, load and shutdown steps. The HostData tests instead call setInfo
// and the handle readers linked into this program, so the plugin DLL takes no part in them. Both
// fixtures work on the one global host, which is why each TearDown shuts it down before the next
// test.
struct PeTables {
    std::set<std::string> exports;
    std::set<std::string> imports;
    WORD machine = 0;
};

// Reads the export and import tables of a module mapped by the loader.
PeTables readTables(HMODULE module)
{
    PeTables tables;
    const BYTE* base = (const BYTE*)module;
    auto dos = (const IMAGE_DOS_HEADER*)base;
    // The loader has already laid out the sections, so each address in the headers can be added
    // straight to the module base. In raw file bytes it would first have to be translated through
    // the section table.
    auto nt = (const IMAGE_NT_HEADERS*)(base + dos->e_lfanew);
    tables.machine = nt->FileHeader.Machine;
    const IMAGE_DATA_DIRECTORY& exportDir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    if (exportDir.Size) {
        auto exp = (const IMAGE_EXPORT_DIRECTORY*)(base + exportDir.VirtualAddress);
        auto names = (const DWORD*)(base + exp->AddressOfNames);
        for (DWORD i = 0; i < exp->NumberOfNames; i++)
            tables.exports.insert((const char*)(base + names[i]));
        // The name set cannot show an export that has no name, so the counts are compared too: six
        // names with seven functions would fail here.
        EXPECT_EQ(exp->NumberOfFunctions, exp->NumberOfNames) << "no export by ordinal only";
    }
    const IMAGE_DATA_DIRECTORY& importDir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (importDir.Size) {
        // The descriptor array carries no count; an entry whose Name is zero ends it.
        for (auto desc = (const IMAGE_IMPORT_DESCRIPTOR*)(base + importDir.VirtualAddress); desc->Name; desc++) {
            std::string name = (const char*)(base + desc->Name);
            // Windows ignores case in DLL names and import tables mix it, as in KERNEL32.dll, so
            // the names are lowered to match the lists in the tests.
            std::transform(name.begin(), name.end(), name.begin(), ::tolower);
            tables.imports.insert(name);
        }
    }
    return tables;
}

// The machine the DLL beside the test was built for: the same as the test's own build.
#if defined(__aarch64__) || defined(_M_ARM64)
const WORD kBuildMachine = 0xAA64; // IMAGE_FILE_MACHINE_ARM64
#else
const WORD kBuildMachine = 0x8664; // IMAGE_FILE_MACHINE_AMD64
#endif

TEST(DllTables, ExportsExactlyTheSixHostFunctions)
{
    HMODULE module = LoadLibraryW(pluginPathBesideExe().c_str());
    ASSERT_NE(module, nullptr);
    PeTables tables = readTables(module);
    EXPECT_EQ(tables.machine, kBuildMachine);
    std::set<std::string> expected = {"beNotified", "getFuncsArray", "getName", "isUnicode", "messageProc", "setInfo"};
    // Comparing whole sets catches a missing export as well as an extra one, and a C++-decorated
    // name would fail as both.
    EXPECT_EQ(tables.exports, expected);
    FreeLibrary(module);
}

TEST(DllTables, ImportsOnlyWindowsOwnDlls)
{
    HMODULE module = LoadLibraryW(pluginPathBesideExe().c_str());
    ASSERT_NE(module, nullptr);
    PeTables tables = readTables(module);
    const std::set<std::string> allowed = {"kernel32.dll", "user32.dll", "gdi32.dll", "shell32.dll", "shlwapi.dll",
                                           "advapi32.dll", "version.dll", "ole32.dll", "urlmon.dll", "comctl32.dll",
                                           "msvcrt.dll", "comdlg32.dll", "oleaut32.dll", "uxtheme.dll"};
    // Without this check the loop below would pass on an empty set, having compared nothing.
    EXPECT_FALSE(tables.imports.empty());
    // rfind with position 0 is a starts-with test, so a name such as
    // api-ms-win-crt-runtime-l1-1-0.dll passes whatever follows the prefix.
    for (const std::string& name : tables.imports)
        EXPECT_TRUE(allowed.count(name) || name.rfind("api-ms-win-crt-", 0) == 0) << "unexpected import " << name;
    EXPECT_EQ(tables.imports.count("libstdc++-6.dll"), 0u);
    EXPECT_EQ(tables.imports.count("libwinpthread-1.dll"), 0u);
    FreeLibrary(module);
}

class HostLoad : public ::testing::Test {
protected:
    // Runs after a failed ASSERT too, and after a test that has already shut the host down itself,
    // so hostShutdown must cope with a second call.
    void TearDown() override { hostShutdown(); }
};

TEST_F(HostLoad, HostLoadsThePluginAndShowsItsName)
{
    ASSERT_TRUE(hostCreateWindow());
    ASSERT_TRUE(hostLoadPlugin(pluginPathBesideExe().c_str()));
    EXPECT_EQ(host.plugin.name, L"Aloftly");
    EXPECT_TRUE(host.plugin.isUnicode());
    EXPECT_EQ(host.plugin.itemCount, 10);

    // The table handed out is the same on every call.
    int count = 0;
    // The host keeps the first pointer in host.plugin.items, so a later call must answer with the
    // same address and not with a fresh table.
    FuncItem* again = host.plugin.getFuncsArray(&count);
    EXPECT_EQ(count, 10);
    EXPECT_EQ(again, host.plugin.items);

    // The submenu bears the display name.
    wchar_t text[256] = L"";
    int pluginsCount = GetMenuItemCount(host.pluginsMenu);
    bool found = false;
    for (int i = 0; i < pluginsCount; i++) {
        GetMenuStringW(host.pluginsMenu, i, text, 256, MF_BYPOSITION);
        // Both the text and the submenu handle must match, so another item that happens to bear
        // the same name does not count.
        if (std::wstring(text) == L"Aloftly" && GetSubMenu(host.pluginsMenu, i) == host.plugin.popup)
            found = true;
    }
    EXPECT_TRUE(found);
}

TEST_F(HostLoad, UnloadAndLoadAgainInOneProcess)
{
    for (int round = 0; round < 3; round++) {
        ASSERT_TRUE(hostStart(pluginPathBesideExe().c_str())) << round;
        EXPECT_EQ(host.plugin.name, L"Aloftly");
        hostShutdown();
        // GetModuleHandleW adds no reference of its own. It answers null only once the last
        // reference is gone; one left over would keep the old globals alive into the next round.
        EXPECT_EQ(GetModuleHandleW(L"Aloftly.dll"), nullptr) << "the DLL is gone after the host frees it";
    }
}

TEST_F(HostLoad, MessageProcAcceptsEverythingAndReturnsTrue)
{
    ASSERT_TRUE(hostStart(pluginPathBesideExe().c_str()));
    // Start-up puts messages in the log, so it is emptied first; what it holds at the end can then
    // only come from the messageProc calls.
    hostClearLog();
    const UINT messages[] = {WM_NULL, WM_COMMAND, WM_USER + 1, 0xFFFFFFFFu};
    for (UINT message : messages)
        EXPECT_EQ(host.plugin.messageProc(message, 1, 2), TRUE);
    EXPECT_TRUE(host.log.empty());
}

// The store of the host's handles, in this program's own copy of the plugin's code.
class HostData : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(hostCreateWindow());
        ShowWindow(host.mainWindow, SW_SHOW);
        // This is the program's own setInfo, which fills the hostData that the tests below read.
        setInfo({host.mainWindow, host.editorMain, host.editorSecond});
    }
    void TearDown() override
    {
        // hostData outlives the fixture, so it is cleared before the windows go; otherwise it
        // would carry dead handles into the next test.
        setInfo({});
        hostShutdown();
    }
};

TEST_F(HostData, SetInfoReplacesAllThreeHandles)
{
    EXPECT_EQ(hostData._nppHandle, host.mainWindow);
    EXPECT_EQ(hostData._scintillaMainHandle, host.editorMain);
    EXPECT_EQ(hostData._scintillaSecondHandle, host.editorSecond);
    // These are not real windows and are only compared. Three different values make a swapped
    // field show.
    NppData other = {(HWND)0x10, (HWND)0x20, (HWND)0x30};
    setInfo(other);
    EXPECT_EQ(hostData._nppHandle, (HWND)0x10);
    EXPECT_EQ(hostData._scintillaMainHandle, (HWND)0x20);
    EXPECT_EQ(hostData._scintillaSecondHandle, (HWND)0x30);
}

TEST_F(HostData, ScintillaHandleByView)
{
    struct {
        // Only view 0 selects the main editor; the other values tried, 2 and -1 included, fall to
        // the second.
        int view;
        HWND expected;
    } cases[] = {{0, host.editorMain}, {1, host.editorSecond}, {2, host.editorSecond}, {-1, host.editorSecond}};
    for (auto& c : cases)
        EXPECT_EQ(getScintillaHandle(c.view), c.expected) << c.view;
}

TEST_F(HostData, FocusedViewIsOneOnlyOnTheSecondEditor)
{
    SetForegroundWindow(host.mainWindow);
    SetFocus(host.editorSecond);
    EXPECT_EQ(getFocusedView(), 1);
    SetFocus(host.editorMain);
    EXPECT_EQ(getFocusedView(), 0);
    // Zero is also the answer when neither editor has the focus, so it does not prove that the
    // main editor has it.
    SetFocus(host.mainWindow);
    EXPECT_EQ(getFocusedView(), 0);
    SetFocus(nullptr);
    EXPECT_EQ(getFocusedView(), 0);
}

TEST_F(HostData, DummyCallBackShowsTheErrorBox)
{
    CapturedMessageBox box;
    // Must be armed before the call, because dummyCallBack does not return until its box is
    // closed.
    captureNextMessageBox(&box);
    dummyCallBack();
    ASSERT_TRUE(box.shown);
    EXPECT_EQ(box.owner, host.mainWindow);
    EXPECT_EQ(box.caption, L"ERROR");
    EXPECT_EQ(box.text, L"dummyCallBack(): This function should never be called!");
    EXPECT_EQ(box.icon, IDI_ERROR);
    EXPECT_EQ(box.buttons, std::vector<int>{IDOK});
}

} // namespace
