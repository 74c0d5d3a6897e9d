// The version-resource readers, the build date and the About box, read from the real Aloftly.dll.
#include "linked_plugin.h"
#include "host_utils/host_exports.h"
#include "host_utils/plugin_globals.h"
#include "host_utils/version_info.h"
#include <gtest/gtest.h>
#include <string>

namespace {

// Checks the code that turns a version resource and the compiler's date into the texts and numbers
// of the About box. The VersionResource fixture loads the DLL beside the test and passes its
// handle to the getters; a null handle makes them read the test program instead.
// productVersionFrom and buildDateFrom are tested on plain strings, without the DLL. The lookups
// return pointers into buffers that later calls may overwrite, so the order of calls matters and
// texts are copied into std::wstring to be compared.
class VersionResource : public ::testing::Test {
protected:
    void SetUp() override
    {
        dll = LoadLibraryW(pluginPathBesideExe().c_str());
        ASSERT_NE(dll, nullptr);
    }
    void TearDown() override { FreeLibrary(dll); }
    HMODULE dll = nullptr;
};

TEST_F(VersionResource, StringValuesOfTheDll)
{
    struct {
        const wchar_t* key;
        const wchar_t* value;
    } cases[] = {
        {L"InternalName", L"Aloftly"},
        {L"ProductName", L"Aloftly"},
        {L"FileVersion", L"1, 4, 2, 0"},
        {L"ProductVersion", L"1, 4, 2, 0"},
        {L"FileDescription", L"This plugin allows to keep Notepad++ on top of the other windows"},
        {L"Comments", L"Plugin extension for Notepad++"},
        {L"OriginalFilename", L"Aloftly.dll"},
        {L"LegalTrademarks", L""},
        {L"PrivateBuild", L""},
        {L"SpecialBuild", L""},
    };
    for (auto& c : cases)
        EXPECT_EQ(std::wstring(getModuleVersionString(dll, c.key)), c.value) << c.key;
    // These two texts are only required to be present; their wording is not pinned.
    EXPECT_NE(std::wstring(getModuleVersionString(dll, L"CompanyName")), L"");
    EXPECT_NE(std::wstring(getLegalCopyright(dll)), L"");
}

TEST_F(VersionResource, BinaryVersionTranslationAndLengths)
{
    std::wstring path = pluginPathBesideExe();
    DWORD unused = 0;
    // The size comes first, then a block of that size. VerQueryValueW hands out pointers into the
    // block, so it must outlive fixed, translation and value.
    DWORD size = GetFileVersionInfoSizeW(path.c_str(), &unused);
    ASSERT_GT(size, 0u);
    std::vector<BYTE> block(size);
    ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, block.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", (void**)&fixed, &length));
    // MAKELONG takes the low word first, so version 1.4 is MAKELONG(4, 1), or 0x00010004, and the
    // remaining 2.0 is MAKELONG(0, 2), or 0x00020000.
    EXPECT_EQ(fixed->dwFileVersionMS, MAKELONG(4, 1));
    EXPECT_EQ(fixed->dwFileVersionLS, MAKELONG(0, 2));
    EXPECT_EQ(fixed->dwProductVersionMS, MAKELONG(4, 1));
    EXPECT_EQ(fixed->dwProductVersionLS, MAKELONG(0, 2));

    WORD* translation = nullptr;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", (void**)&translation, &length));
    // This length is in bytes: one pair is a 2-byte language and a 2-byte code page.
    ASSERT_EQ(length, 4u) << "a single pair";
    // The language 0x0409 and the code page 0x04B0, written together in hex, give the block name
    // 040904b0 used in the paths below.
    EXPECT_EQ(translation[0], 0x0409);
    EXPECT_EQ(translation[1], 0x04B0);

    // Each stored value's length counts its terminating zero.
    wchar_t* value = nullptr;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\StringFileInfo\\040904b0\\ProductVersion", (void**)&value, &length));
    // For string values the length is in characters: "1, 4, 2, 0" has 10 and its zero makes 11, as
    // the 7 of "Aloftly" make 8.
    EXPECT_EQ(length, 11u);
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\StringFileInfo\\040904b0\\InternalName", (void**)&value, &length));
    EXPECT_EQ(length, 8u);
}

TEST_F(VersionResource, GettersKeepTheirOwnBuffers)
{
    const wchar_t* name = getInternalName(dll);
    const wchar_t* description = getFileDescription(dll);
    const wchar_t* copyright = getLegalCopyright(dll);
    const wchar_t* shared = getModuleVersionString(dll, L"Comments");
    EXPECT_EQ(std::wstring(name), L"Aloftly");
    EXPECT_NE(name, description);
    EXPECT_NE(name, copyright);
    EXPECT_NE(name, shared);
    // Later lookups overwrite the shared buffer but not a getter's copy.
    getModuleVersionString(dll, L"OriginalFilename");
    // This pointer was fetched for Comments, yet it now reads the file name, because both lookups
    // write to the same buffer.
    EXPECT_EQ(std::wstring(shared), L"Aloftly.dll");
    EXPECT_EQ(std::wstring(name), L"Aloftly");
    EXPECT_EQ(std::wstring(description), L"This plugin allows to keep Notepad++ on top of the other windows");
}

TEST_F(VersionResource, FailedLookupsGiveTheEmptyTextAndKeepTheSharedBuffer)
{
    const wchar_t* shared = getModuleVersionString(dll, L"InternalName");
    ASSERT_EQ(std::wstring(shared), L"Aloftly");

    const wchar_t* missingKey = getModuleVersionString(dll, L"NoSuchKey");
    EXPECT_EQ(std::wstring(missingKey), L"");
    // A failed lookup answers with a different empty text, so a caller still holding the shared
    // pointer keeps its earlier value.
    EXPECT_NE(missingKey, shared);

    // A file without a version resource: the test program itself.
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    EXPECT_EQ(std::wstring(getFileVersionString(self, L"InternalName")), L"");
    EXPECT_EQ(std::wstring(getFileVersionString(L"C:\\no\\such\\file.dll", L"InternalName")), L"");
    EXPECT_EQ(std::wstring(shared), L"Aloftly") << "failures leave the shared buffer as it was";

    // The handle belongs to no module, so no path can be found and the answer is the empty text.
    EXPECT_EQ(std::wstring(getModulePath((HINSTANCE)0x1234)), L"");
    EXPECT_EQ(std::wstring(getInternalName(nullptr)), L"") << "the test program has no InternalName";
    EXPECT_EQ(getProductVersion(nullptr), 0.0);
}

TEST_F(VersionResource, ProductVersionOfTheDll)
{
    // The resource text "1, 4, 2, 0" becomes 1 + 4/10 + 2/100.
    EXPECT_DOUBLE_EQ(getProductVersion(dll), 1.42);
}

TEST(ProductVersionText, ConvertsLikeTheAboutBoxExpects)
{
    // Each part after a comma weighs a tenth of the one before and is not limited to one digit:
    // "1, 10, 0, 0" gives 1 + 10/10 = 2.0, and "0, 0, 0, 5" gives 5/1000 = 0.005. Text without
    // commas is read as a decimal number up to the first character that does not fit, and as 0
    // when it has no number at the front.
    struct {
        const wchar_t* text;
        double value;
    } cases[] = {
        {L"1, 4, 2, 0", 1.42},
        {L"1,4,2,0", 1.42},
        {L"1, 10, 0, 0", 2.0},
        {L"0, 0, 0, 5", 0.005},
        {L"2.5", 2.5},
        {L"  3.25xyz", 3.25},
        {L"", 0.0},
        {L"abc", 0.0},
        {L"1, 4", 1.4},
    };
    for (auto& c : cases)
        EXPECT_NEAR(productVersionFrom(c.text), c.value, 1e-9) << narrow(c.text);
}

TEST(BuildDate, ConvertsTheCompilerDate)
{
    // The compiler pads a one-digit day with a space, which must come out as a zero: "Mar  7"
    // becomes "03-07". Month names are matched with their case, and an unknown one leaves the
    // month empty while year and day are still converted, as in "2024--07".
    struct {
        const wchar_t* compilerDate;
        const wchar_t* expected;
    } cases[] = {
        {L"Mar  7 2024", L"2024-03-07"}, {L"Dec 21 2026", L"2026-12-21"}, {L"Jan  1 2000", L"2000-01-01"},
        {L"Feb 29 2028", L"2028-02-29"}, {L"Apr 10 2023", L"2023-04-10"}, {L"May  5 2025", L"2025-05-05"},
        {L"Jun 30 2025", L"2025-06-30"}, {L"Jul  4 2025", L"2025-07-04"}, {L"Aug 15 2025", L"2025-08-15"},
        {L"Sep  9 2025", L"2025-09-09"}, {L"Oct 31 2025", L"2025-10-31"}, {L"Nov 11 2025", L"2025-11-11"},
        {L"Xyz  7 2024", L"2024--07"},   {L"mar  7 2024", L"2024--07"},
    };
    for (auto& c : cases)
        EXPECT_EQ(std::wstring(buildDateFrom(c.compilerDate)), c.expected);
}

TEST(BuildDate, ThisBuildsDateInOneBuffer)
{
    const wchar_t* first = getBuildDate();
    // Copied before the second call; both calls return the same buffer, so comparing through the
    // pointers would compare the text with itself.
    std::wstring text = first;
    const wchar_t* second = getBuildDate();
    EXPECT_EQ(first, second);
    EXPECT_EQ(std::wstring(second), text);
    ASSERT_EQ(text.size(), 10u);
    EXPECT_EQ(text[4], L'-');
    EXPECT_EQ(text[7], L'-');
    SYSTEMTIME now;
    GetLocalTime(&now);
    // _wtoi stops at the first character that is not a digit, so it reads just the year before the
    // dash.
    int year = _wtoi(text.c_str());
    EXPECT_GE(year, 2024);
    EXPECT_LE(year, now.wYear);
}

// The About box, in this program's copy of the code, reading the real DLL's resource.
class AboutBox : public LinkedPluginTest {};

TEST_F(AboutBox, ShowsNameCopyrightVersionBuildAndDescription)
{
    CapturedMessageBox box;
    // Armed first, since showAboutBox blocks until its box is closed; the IDOK pressed here is
    // also the result it returns.
    captureNextMessageBox(&box);
    int result = showAboutBox();
    ASSERT_TRUE(box.shown);
    EXPECT_EQ(result, IDOK);
    std::wstring expected = std::wstring(L"Aloftly by ") + getLegalCopyright(dll) + L"\n\nv1.42 (build " +
                            getBuildDate() + L")\n\nThis plugin allows to keep Notepad++ on top of the other windows";
    EXPECT_EQ(box.text, expected);
    EXPECT_EQ(box.caption, L"Aloftly");
    EXPECT_EQ(box.owner, host.mainWindow);
    EXPECT_EQ(box.icon, IDI_INFORMATION);
    EXPECT_EQ(box.buttons, std::vector<int>{IDOK});
}

TEST_F(AboutBox, WithoutAResourceTheBoxStillOpens)
{
    pluginModule = nullptr; // the test program, which has no version resource
    CapturedMessageBox box;
    captureNextMessageBox(&box);
    showAboutBox();
    ASSERT_TRUE(box.shown);
    EXPECT_EQ(box.caption, L"");
    EXPECT_EQ(box.text, std::wstring(L" by \n\nv0.00 (build ") + getBuildDate() + L")\n\n");
}

} // namespace
