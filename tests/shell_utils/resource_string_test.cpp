// String resources of this test program, read through the one buffer of loadResourceString.
#include "host_utils/shell_utils.h"
#include "test_host.h"
#include "test_resources.h"
#include <gtest/gtest.h>
#include <string>

namespace {

HINSTANCE self()
{
    return GetModuleHandleW(nullptr);
}

TEST(LoadResourceString, ReadsTheStringsOfTheModule)
{
    struct {
        int id;
        const wchar_t* text;
    } cases[] = {
        {IDS_PLAIN, L"A string of the test program"},
        {IDS_ACCENTED, L"Gr\u00F6\u00DFe \u2713"},
        {IDS_MISSING, L""},
        {IDS_MISSING_BLOCK, L""},
        {0, L""},
        {-1, L""},
    };
    // The wstring copies the text at once, before the next call overwrites the shared buffer.
    for (auto& c : cases)
        EXPECT_EQ(std::wstring(loadResourceString(self(), c.id)), c.text) << c.id;
}

TEST(LoadResourceString, OneBufferEmptiedWhenTheStringIsMissing)
{
    const wchar_t* found = loadResourceString(self(), IDS_PLAIN);
    // Compared before the second call, since that call empties the buffer found points to.
    ASSERT_EQ(std::wstring(found), L"A string of the test program");
    const wchar_t* missing = loadResourceString(self(), IDS_MISSING);
    EXPECT_EQ(missing, found);
    EXPECT_EQ(missing[0], L'\0');
}

TEST(LoadResourceString, ModuleWithoutTheStringGivesEmptyText)
{
    // This program does have IDS_PLAIN, so the empty result shows that the given module is
    // searched, not the running program. The module must stay loaded until the lookup is done.
    HMODULE dll = LoadLibraryW(pluginPathBesideExe().c_str());
    ASSERT_NE(dll, nullptr);
    EXPECT_EQ(std::wstring(loadResourceString(dll, IDS_PLAIN)), L"");
    FreeLibrary(dll);
}

TEST(LoadResourceString, LongStringIsCutToTheBuffer)
{
    std::wstring expected;
    // Builds 17600 characters of a repeating pattern, then cuts them to the buffer size less one,
    // which leaves room for the terminating zero.
    while (expected.size() < 1100 * 16)
        expected += L"0123456789abcdef";
    expected.resize(resourceStringSize - 1);
    std::wstring text = loadResourceString(self(), IDS_LONG);
    EXPECT_EQ(text.size(), (size_t)resourceStringSize - 1);
    EXPECT_EQ(text, expected);
}

}  // namespace
