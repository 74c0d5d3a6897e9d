// Variable expansion against the test host's answers, the clock, the folders and the environment.
#include "host_fixture.h"
#include "host_utils/text_utils.h"
#include <string>
#include <vector>

namespace {

// Checks expandVariables from its token table down to its size limits, with every source of a
// value under the test's control. The fixture fills the host's document model and one environment
// variable, and the host's message log shows which queries a call sent and in what order. That
// order matters: a refused query leaves the answer of the one before it, and a value put in early
// can itself hold tokens that later steps expand. The last tests pin the two limits, a work text
// of 520 characters and a result of expandResultSize, both counting the terminator.
const wchar_t testVariable[] = L"ALOFTLY_TEXT_UTILS_VALUE";

class ExpandVariables : public HostFixture {
protected:
    void SetUp() override
    {
        // Has to come first: it sets documents, which the next lines fill.
        HostFixture::SetUp();
        documents->views[0] = {L"C:\\work\\report.final.txt", L"new 1"};
        documents->current[0] = 0;
        documents->currentWord = L"hello";
        documents->nppDirectory = L"C:\\Program Files\\Notepad++";
        host.documents[0].text = "First line\r\nsecond";
        SetEnvironmentVariableW(testVariable, L"from the environment");
    }
    void TearDown() override
    {
        // A null value deletes the variable, which belongs to the process and would otherwise
        // outlive the test.
        SetEnvironmentVariableW(testVariable, nullptr);
        HostFixture::TearDown();
    }

    // The text queries that reached the host, in order.
    std::vector<UINT> textQueries()
    {
        std::vector<UINT> queries;
        // Relies on the query ids being consecutive, from the full path to the Notepad++ directory
        // with the current word among them; other logged messages are dropped.
        for (const LoggedMessage& logged : host.log)
            if (logged.message >= NPPM_GETFULLCURRENTPATH && logged.message <= NPPM_GETNPPDIRECTORY)
                queries.push_back(logged.message);
        return queries;
    }
};

std::wstring pluginsFolder()
{
    // The plugin folders are expected beside the running test program, not under the nppDirectory
    // given to the host.
    return folderOfExe() + L"\\Plugins";
}

TEST_F(ExpandVariables, EachVariableGetsItsValue)
{
    // Known tokens match in either case, while unknown names, a token without its closing $ and
    // undefined environment variables stay as written.
    struct Case {
        std::wstring text;
        std::wstring expected;
    } cases[] = {
        {L"$fullpath$", L"C:\\work\\report.final.txt"},
        {L"$dir$", L"C:\\work"},
        {L"$name$", L"report.final"},
        {L"$Name$", L"report.final"},
        {L"$ext$", L".txt"},
        {L"$word$", L"hello"},
        {L"$word$ and $WORD$", L"hello and hello"},
        {L"$firstline$", L"First line"},
        {L"$firstline$/$FirstLine$", L"First line/First line"},
        {L"$nppdir$", L"C:\\Program Files\\Notepad++"},
        {L"$pdir$", pluginsFolder()},
        {L"$cdir$", pluginsFolder() + L"\\config"},
        {L"%ALOFTLY_TEXT_UTILS_VALUE%", L"from the environment"},
        {L"%ALOFTLY_TEXT_UTILS_UNDEFINED%", L"%ALOFTLY_TEXT_UTILS_UNDEFINED%"},
        {L"$dir$\\$name$-copy$ext$", L"C:\\work\\report.final-copy.txt"},
        {L"plain text", L"plain text"},
        {L"", L""},
        {L"$unknown$ $dir", L"$unknown$ $dir"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(expandVariables(c.text.c_str()), c.expected) << c.text;
}

TEST_F(ExpandVariables, TheWordAndTheFirstLineNeedTheirLowerCaseToken)
{
    hostClearLog();
    // In the table above $WORD$ was replaced because $word$ stood beside it. The lower-case token
    // triggers the lookup, and the replacement that follows ignores case; alone, the upper-case
    // form triggers nothing.
    EXPECT_STREQ(expandVariables(L"$WORD$ $FIRSTLINE$"), L"$WORD$ $FIRSTLINE$");
    std::vector<UINT> withoutWord = {NPPM_GETFULLCURRENTPATH, NPPM_GETCURRENTDIRECTORY, NPPM_GETNAMEPART,
                                     NPPM_GETEXTPART, NPPM_GETNPPDIRECTORY};
    EXPECT_EQ(textQueries(), withoutWord) << "every other query goes out, token or not";

    hostClearLog();
    expandVariables(L"$word$");
    // The word query goes between the extension and the Notepad++ directory, and the comparison
    // below checks that position as well.
    std::vector<UINT> withWord = {NPPM_GETFULLCURRENTPATH, NPPM_GETCURRENTDIRECTORY, NPPM_GETNAMEPART,
                                  NPPM_GETEXTPART, NPPM_GETCURRENTWORD, NPPM_GETNPPDIRECTORY};
    EXPECT_EQ(textQueries(), withWord);
    for (const LoggedMessage& logged : host.log)
        EXPECT_EQ(logged.wParam, (WPARAM)MAX_PATH);
}

TEST_F(ExpandVariables, ARefusedQueryGivesThePreviousAnswer)
{
    documents->refusedQueries = {NPPM_GETEXTPART};
    // The name part is asked for just before the extension, so its answer, "report.final", is what
    // $ext$ receives.
    EXPECT_STREQ(expandVariables(L"$ext$"), L"report.final");
    documents->refusedQueries = {NPPM_GETFULLCURRENTPATH};
    EXPECT_STREQ(expandVariables(L"[$fullpath$]"), L"[]") << "nothing answered before the first query";
}

TEST_F(ExpandVariables, InsertedValuesAreExpandedByLaterSteps)
{
    // The path brings in an environment variable and $wdir$. Both are expanded afterwards, which
    // holds only while the path is inserted before those two steps.
    documents->views[0] = {L"C:\\%ALOFTLY_TEXT_UTILS_VALUE%\\$wdir$.txt"};
    wchar_t current[MAX_PATH] = L"";
    GetCurrentDirectoryW(MAX_PATH, current);
    EXPECT_EQ(expandVariables(L"$fullpath$"), std::wstring(L"C:\\from the environment\\") + current + L".txt");
}

TEST_F(ExpandVariables, WorkingDirectoryIsTheProcesssCurrentDirectory)
{
    wchar_t saved[MAX_PATH] = L"";
    GetCurrentDirectoryW(MAX_PATH, saved);
    std::wstring folder = folderOfExe() + L"\\Plugins\\Config";
    // The folder must exist beside the test program, or the test ends here with the directory
    // unchanged.
    ASSERT_TRUE(SetCurrentDirectoryW(folder.c_str()));
    std::wstring expanded = expandVariables(L"$wdir$");
    // Restored before the check, so that a mismatch can't leave later tests in another directory.
    SetCurrentDirectoryW(saved);
    EXPECT_EQ(expanded, folder);
}

std::wstring clockText(const SYSTEMTIME& time)
{
    wchar_t text[32] = L"";
    // Fixed widths with leading zeros, largest unit first, give 14 digits whose alphabetical order
    // is the order in time; the comparisons of instants below depend on it.
    swprintf(text, 32, L"%04u%02u%02u%02u%02u%02u", time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute,
             time.wSecond);
    return text;
}

TEST_F(ExpandVariables, DateAndTimeComeFromOneReading)
{
    SYSTEMTIME before;
    GetLocalTime(&before);
    std::wstring expanded = expandVariables(L"$date$$TIME$|$time$-$date$");
    SYSTEMTIME after;
    GetLocalTime(&after);

    // Date and time (14), the bar, time (6), the hyphen and date (8) make 30. A shorter text would
    // put the slices below out of range, hence the assertion.
    ASSERT_EQ(expanded.size(), 14u + 1 + 6 + 1 + 8) << expanded;
    std::wstring instant = expanded.substr(0, 14);
    // For YYYYMMDDhhmmss in front of the bar, hhmmss-YYYYMMDD must follow it, so a second clock
    // reading between the tokens would show up whenever the second changed.
    EXPECT_EQ(expanded.substr(15), instant.substr(8) + L"-" + instant.substr(0, 8));
    EXPECT_EQ(expanded[14], L'|');
    EXPECT_LE(clockText(before), instant);
    EXPECT_LE(instant, clockText(after));
}

TEST_F(ExpandVariables, NullTemplateGivesTheEmptyTextAndAsksNothing)
{
    // Leaves a non-empty result behind, so that a null template returning the previous text would
    // be caught.
    expandVariables(L"something");
    hostClearLog();
    EXPECT_STREQ(expandVariables(nullptr), L"");
    EXPECT_TRUE(host.log.empty());
}

TEST_F(ExpandVariables, ALongTemplateIsCutToTheWorkText)
{
    // Each token vanishes, so what remains shows where the template was cut: 51 whole tokens, then
    // the first nine characters of the 52nd.
    documents->fixedAnswers[NPPM_GETFULLCURRENTPATH] = L"";
    std::wstring text;
    // The token is 10 characters long, so 60 of them make 600. The work text holds 519 and a
    // terminator: 51 tokens are 510, which leaves 9 characters of the next.
    for (int i = 0; i < 60; i++)
        text += L"$fullpath$";
    EXPECT_STREQ(expandVariables(text.c_str()), L"$fullpath");

    std::wstring huge(100000, L'a');
    const wchar_t* result = expandVariables(huge.c_str());
    // Here the smaller limit decides: of the 519 characters kept in the work text, only
    // expandResultSize - 1 are returned.
    EXPECT_EQ(std::wstring(result), std::wstring(expandResultSize - 1, L'a'));
}

TEST_F(ExpandVariables, ALongExpansionIsCutAndTerminated)
{
    std::wstring value(300, L'v');
    // The end mark lies beyond the cut, so it must not appear in the result.
    value += L"END";
    SetEnvironmentVariableW(testVariable, value.c_str());
    EXPECT_EQ(std::wstring(expandVariables(L"%ALOFTLY_TEXT_UTILS_VALUE%")), value.substr(0, expandResultSize - 1));

    documents->nppDirectory = L"C:\\" + std::wstring(200, L'n');
    // Two values of 203 characters make 406, which fit the work text but not the result, so the
    // cut falls inside the second.
    std::wstring twice = documents->nppDirectory + documents->nppDirectory;
    EXPECT_EQ(std::wstring(expandVariables(L"$nppdir$$nppdir$")), twice.substr(0, expandResultSize - 1));

    // The longest text that comes back whole, one character below the size with its terminator.
    std::wstring exact(expandResultSize - 1, L'x');
    EXPECT_EQ(std::wstring(expandVariables(exact.c_str())), exact);
}

TEST_F(ExpandVariables, AValueThatWouldOverflowTheWorkTextLeavesItsToken)
{
    // 600 characters can't fit into the work text, so the replacement is not made at all, rather
    // than made in part.
    host.documents[0].text = std::string(600, 'a') + "\r\n";
    EXPECT_STREQ(expandVariables(L"$firstline$"), L"$firstline$");

    // An answer of 255 before 265 more characters would need 520 with the terminator: the token stays,
    // and the result is cut.
    documents->nppDirectory = std::wstring(255, L'n');
    std::wstring tail(265, L'x');
    // The 8 characters of the token and 251 of the tail fill the 259 that a result can hold.
    EXPECT_EQ(std::wstring(expandVariables((L"$nppdir$" + tail).c_str())), L"$nppdir$" + tail.substr(0, 251));
    tail.pop_back();
    // With 264 characters in the tail, 255 + 264 = 519 leaves just enough room for the terminator.
    // The value goes in, and the result keeps its 255 characters and 4 of the tail.
    EXPECT_EQ(std::wstring(expandVariables((L"$nppdir$" + tail).c_str())), std::wstring(255, L'n') + L"xxxx")
        << "one character less fits";
}

}  // namespace
