// The host's path queries against the test host's answers, and the small path and INI helpers.
#include "settings_support.h"
#include "test_host.h"
#include "host_folders.h"
#include "host_utils/host_exports.h"
#include "host_utils/host_paths.h"
#include "host_utils/plugin_globals.h"
#include <gtest/gtest.h>
#include <climits>

namespace {

// Each test gets its own host window, and the handles set here are where the path queries of this
// program send their messages.
class HostQueries : public ::testing::Test {
protected:
    // The window comes first because setInfo passes on the handles that creating it leaves in
    // host. ASSERT_TRUE leaves SetUp at once on failure, so setInfo then isn't called.
    void SetUp() override
    {
        ASSERT_TRUE(hostCreateWindow());
        setInfo({host.mainWindow, host.editorMain, host.editorSecond});
    }
    // Clears the answers so that the next test doesn't inherit them, and empties the handles last
    // so that no later query is sent to a destroyed window.
    void TearDown() override
    {
        hostClearFolderAnswers();
        hostDestroyWindow();
        setInfo({});
    }
};

// Ties a query function to the message it should send and to the text the test host gives for that
// message.
struct Query {
    const char* name;
    const wchar_t* (*ask)();
    UINT message;
    const wchar_t* answer;
};

const Query queries[] = {
    {"getNppDirectory", getNppDirectory, NPPM_GETNPPDIRECTORY, L"C:\\Program Files\\Notepad++"},
    {"getFullCurrentPath", getFullCurrentPath, NPPM_GETFULLCURRENTPATH, L"C:\\docs\\notes.txt"},
    {"getFullCurrentPathCopy", getFullCurrentPathCopy, NPPM_GETFULLCURRENTPATH, L"C:\\docs\\notes.txt"},
    {"getCurrentDirectory", getCurrentDirectory, NPPM_GETCURRENTDIRECTORY, L"C:\\docs"},
    {"getCurrentExtension", getCurrentExtension, NPPM_GETEXTPART, L".txt"},
};

// All the answers are set before the first question, which works because the two rows sharing
// NPPM_GETFULLCURRENTPATH also share their text. The log is cleared for each row, so the other row
// with that message doesn't add to the count.
TEST_F(HostQueries, EachQueryGivesTheHostsAnswer)
{
    for (const Query& query : queries)
        hostSetPathAnswer(query.message, query.answer);
    for (const Query& query : queries) {
        SCOPED_TRACE(query.name);
        hostClearLog();
        EXPECT_STREQ(query.ask(), query.answer);
        // Taken before ask() is called again below, so the size check counts one call only.
        auto sent = hostLoggedMessages(query.message);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].wParam, (WPARAM)MAX_PATH);
        EXPECT_EQ((const wchar_t*)sent[0].lParam, query.ask()) << "the host writes into the returned buffer";
    }
}

// A null answer stands for a host that refuses. The query must then return the same pointer with
// the old text still in it, so a caller can't tell a refusal from a fresh answer.
TEST_F(HostQueries, ARefusedQueryReturnsThePreviousAnswer)
{
    for (const Query& query : queries) {
        SCOPED_TRACE(query.name);
        hostSetPathAnswer(query.message, query.answer);
        const wchar_t* first = query.ask();
        ASSERT_STREQ(first, query.answer);
        hostSetPathAnswer(query.message, nullptr);
        const wchar_t* again = query.ask();
        EXPECT_EQ(again, first);
        EXPECT_STREQ(again, query.answer);
    }
}

// The order matters: getFullCurrentPath is asked while the answer is a.md, and the copy only after
// it has become b.md. With a shared buffer, path would read b.md as well. The texts are compared
// after the last query, so any overwriting between the buffers shows.
TEST_F(HostQueries, EveryQueryHasABufferOfItsOwn)
{
    hostSetPathAnswer(NPPM_GETNPPDIRECTORY, L"C:\\npp");
    hostSetPathAnswer(NPPM_GETCURRENTDIRECTORY, L"C:\\docs");
    hostSetPathAnswer(NPPM_GETEXTPART, L".md");
    hostSetPathAnswer(NPPM_GETFULLCURRENTPATH, L"C:\\docs\\a.md");
    const wchar_t* directory = getNppDirectory();
    const wchar_t* current = getCurrentDirectory();
    const wchar_t* extension = getCurrentExtension();
    const wchar_t* path = getFullCurrentPath();
    hostSetPathAnswer(NPPM_GETFULLCURRENTPATH, L"C:\\docs\\b.md");
    const wchar_t* copy = getFullCurrentPathCopy();

    EXPECT_NE(copy, path);
    EXPECT_STREQ(copy, L"C:\\docs\\b.md");
    EXPECT_STREQ(path, L"C:\\docs\\a.md");
    EXPECT_STREQ(directory, L"C:\\npp");
    EXPECT_STREQ(current, L"C:\\docs");
    EXPECT_STREQ(extension, L".md");
}

// Needs a new process, since the tests above may already have filled the buffers of this one. The
// queries mode never loads the DLL, hence the false.
TEST(HostQueriesFirstTime, UnansweredQueriesGiveTheEmptyText)
{
    TempFolder folder;
    copyProbeInto(folder.path(), false);
    auto report = runProbe(folder.path(), L"queries");
    EXPECT_EQ(report[L"exitCode"], L"0");
    for (const wchar_t* key :
         {L"nppDirectory", L"fullCurrentPath", L"fullCurrentPathCopy", L"currentDirectory", L"currentExtension"}) {
        // The count is checked first because operator[] inserts an empty text for a missing key,
        // and an unreported query would then pass as an empty answer.
        ASSERT_EQ(report.count(key), 1u) << narrow(key);
        EXPECT_EQ(report[key], L"") << narrow(key);
    }
}

// Only the space character goes, wherever it stands: the tab followed by a space keeps its tab and
// loses the space.
TEST(RemoveSpacesFromName, TakesOutEveryBlankAndNothingElse)
{
    struct Case {
        const wchar_t* name;
        const wchar_t* expected;
    } cases[] = {
        {L"", L""},
        {L"Aloftly", L"Aloftly"},
        {L" Aloftly", L"Aloftly"},
        {L"Alo  ftly", L"Aloftly"},
        {L"Aloftly ", L"Aloftly"},
        {L"  A l  o f t l y  ", L"Aloftly"},
        {L"     ", L""},
        {L"Tab\there", L"Tab\there"},
        {L"Tab\t here", L"Tab\there"},
        {L"No\x00A0break", L"No\x00A0break"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(narrow(test.name));
        // The function takes no argument and works in place on compactNameBuffer, so the name is
        // put there first, cut to MAX_PATH with its terminator if need be.
        lstrcpynW(compactNameBuffer, test.name, MAX_PATH);
        EXPECT_EQ(removeSpacesFromName(), compactNameBuffer);
        EXPECT_STREQ(compactNameBuffer, test.expected);
    }
}

// The longest input the buffer can hold: MAX_PATH - 1 blanks and the terminator in the last place.
// All of it must shrink to the empty text.
TEST(RemoveSpacesFromName, AFullBufferOfBlanks)
{
    wmemset(compactNameBuffer, L' ', MAX_PATH - 1);
    compactNameBuffer[MAX_PATH - 1] = 0;
    EXPECT_EQ(removeSpacesFromName(), compactNameBuffer);
    EXPECT_STREQ(compactNameBuffer, L"");
}

// The display name comes from the version resource of pluginModule; this program borrows the DLL's,
// from a copy mapped without running its entry point (the real DLL keeps its settings to itself).
class DisplayNameFromDll : public ::testing::Test {
protected:
    // A member, so it is destroyed after TearDown has freed the DLL. Windows won't delete a file
    // that is still mapped, and the folder would stay behind.
    TempFolder folder;
    HMODULE borrowed = nullptr;
    void SetUp() override
    {
        std::wstring copy = folder / L"AloftlyNameSource.dll";
        ASSERT_TRUE(CopyFileW(pluginPathBesideExe().c_str(), copy.c_str(), FALSE));
        borrowed = LoadLibraryExW(copy.c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES);
        ASSERT_NE(borrowed, nullptr);
        pluginModule = borrowed;
        ASSERT_STREQ(getName(), L"Aloftly");
    }
    // Runs even when SetUp failed, hence the test of borrowed. The global handle is cleared before
    // the module it refers to is freed.
    void TearDown() override
    {
        pluginModule = nullptr;
        if (borrowed)
            FreeLibrary(borrowed);
    }
};

TEST_F(DisplayNameFromDll, CompactNameConfigFileIsTheSettingsFilePath)
{
    // This process fixed its path before the tests ran, so the compact name does not reach it.
    const wchar_t* path = getCompactNameConfigFile();
    // A different name gives the very same pointer: once the path is fixed, the argument no longer
    // counts.
    EXPECT_EQ(path, getPluginConfigFile(L"Anything"));
    EXPECT_EQ(std::wstring(path), inProcessIniPath());
    EXPECT_STREQ(compactNameBuffer, L"Aloftly");
}

// GetTempPathW ends its text with a backslash, so the file name follows directly. The second call
// must return the same buffer.
TEST_F(DisplayNameFromDll, TempFilePathIsTheTemporaryFolderAndTheName)
{
    wchar_t temp[MAX_PATH] = L"";
    GetTempPathW(MAX_PATH, temp);
    std::wstring expected = std::wstring(temp) + L"Aloftly.tmp";
    const wchar_t* path = getTempFilePath();
    EXPECT_EQ(std::wstring(path), expected);
    EXPECT_EQ(getTempFilePath(), path);
}

TEST(PathHelpers, PluginsDirectoryAndLocalConfigFollowTheHostExecutable)
{
    EXPECT_EQ(std::wstring(getPluginsDirectory()), folderOfExe() + L"\\Plugins");
    EXPECT_TRUE(isLocalConfig()) << "every test program has the marker beside it";
}

// INT_MIN is the edge case: its magnitude doesn't fit in an int, so code that simply negates the
// value would overflow.
TEST(WriteIniInt, WritesTheSignedDecimalText)
{
    TempFolder folder;
    std::wstring file = folder / L"numbers.ini";
    struct Case {
        int value;
        const wchar_t* text;
    } cases[] = {{0, L"0"}, {-1, L"-1"}, {-42, L"-42"}, {7, L"7"}, {INT_MAX, L"2147483647"}, {INT_MIN, L"-2147483648"}};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.value);
        writeIniInt(L"Numbers", L"Value", test.value, file.c_str());
        EXPECT_EQ(iniText(file, L"Numbers", L"Value"), test.text);
    }
    // Relies on INT_MIN being the last case, as each write replaces the same key. Looking at the
    // bytes shows that the text reached the disk.
    EXPECT_NE(readFileBytes(file).find("Value=-2147483648"), std::string::npos);
}

}
