// The plugin's attach path when memory runs out, in this program's own copy of the plugin's code:
// every operator new of the program comes through the allocation watch, so a test can refuse it.
#include "allocation_watch.h"
#include "host_utils/host_exports.h"
#include "host_utils/plugin_globals.h"
#include "test_host.h"
#include <gtest/gtest.h>

// The DLL's entry point, as the loader calls it.
extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved);

namespace {

class AttachMemory : public ::testing::Test {
protected:
    void SetUp() override
    {
        DeleteFileW(settingsFile().c_str());
        // The real DLL lends its resources (icons, version resource) to the linked code.
        dll = LoadLibraryW(pluginPathBesideExe().c_str());
        ASSERT_NE(dll, nullptr);
    }
    void TearDown() override
    {
        DllMain(dll, DLL_PROCESS_DETACH, nullptr);
        pluginModule = nullptr;
        FreeLibrary(dll);
        DeleteFileW(settingsFile().c_str());
    }
    static std::wstring settingsFile() { return folderOfExe() + L"\\Plugins\\Config\\Aloftly.ini"; }

    // Attaches with or without memory; false when the attach path let an exception out, which
    // in the host's process would end it.
    bool attach(bool withoutMemory)
    {
        bool threw = false;
        BOOL result = FALSE;
        {
            AllocationWatch watch(withoutMemory ? refuseAll() : refuseNone());
            try {
                result = DllMain(dll, DLL_PROCESS_ATTACH, nullptr);
            } catch (...) {
                threw = true;
            }
            refusedRequests = watch.refused();
        }
        if (!threw) {
            EXPECT_TRUE(result) << "DllMain never returns FALSE";
        }
        return !threw;
    }
    HMODULE dll = nullptr;
    long long refusedRequests = 0;  // by the last attach
};

TEST_F(AttachMemory, WithoutMemoryTheAttachSucceedsAndEntryZeroHasNoShortcut)
{
    ASSERT_TRUE(attach(true)) << "the attach path threw";
    EXPECT_GT(refusedRequests, 0) << "the attach path asked for no memory: this test shows nothing";
    int count = 0;
    FuncItem* items = getFuncsArray(&count);
    ASSERT_EQ(count, 10);
    EXPECT_EQ(items[0]._pShKey, nullptr);
    // The rest of the table is whole.
    EXPECT_STREQ(items[0]._itemName, L"Stay always on top");
    EXPECT_NE(items[0]._pFunc, nullptr);
    EXPECT_STREQ(items[9]._itemName, L"About");
    EXPECT_NE(items[9]._pFunc, nullptr);
    for (int i = 1; i < 10; i++)
        EXPECT_EQ(items[i]._pShKey, nullptr) << i;
    EXPECT_NE(pluginBitmap, nullptr);
}

TEST_F(AttachMemory, WithMemoryEntryZeroHasItsShortcut)
{
    ASSERT_TRUE(attach(false));
    int count = 0;
    const ShortcutKey* key = getFuncsArray(&count)[0]._pShKey;
    ASSERT_NE(key, nullptr);
    EXPECT_TRUE(key->_isCtrl);
    EXPECT_TRUE(key->_isAlt);
    EXPECT_TRUE(key->_isShift);
    EXPECT_EQ(key->_key, 84);
}

}  // namespace
