// The first line of the focused editor's document, and what a host with absurd line lengths gives.
#include "host_fixture.h"
#include "host_utils/text_utils.h"
#include "allocation_watch.h"
#include <climits>
#include <string>

namespace {

// Counts the SCI_GETLINE requests that reach an editor window, then lets the editor answer.
int getLineRequests = 0;
WNDPROC editorProc = nullptr;

LRESULT CALLBACK countingEditorProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == SCI_GETLINE)
        getLineRequests++;
    return CallWindowProcW(editorProc, window, message, wParam, lParam);
}

class FirstLine : public HostFixture {
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        getLineRequests = 0;
        editorProc = (WNDPROC)SetWindowLongPtrW(host.editorMain, GWLP_WNDPROC, (LONG_PTR)countingEditorProc);
        SetWindowLongPtrW(host.editorSecond, GWLP_WNDPROC, (LONG_PTR)countingEditorProc);
    }
};

TEST_F(FirstLine, TheLineWithoutItsLineEnd)
{
    struct Case {
        const char* text;
        const wchar_t* expected;
    } cases[] = {
        {"", L""},
        {"abc\r\ndef", L"abc"},
        {"abc\ndef", L"abc"},
        {"abc\rdef", L"abc"},
        {"abc", L"abc"},
        {"\r\n\r\nabc", L""},
        {"\n", L""},
        {"  abc\t \r\n", L"  abc\t "},
    };
    for (const Case& c : cases) {
        host.documents[0].text = c.text;
        EXPECT_STREQ(getFirstLine(), c.expected) << c.text;
    }
}

TEST_F(FirstLine, ComesFromTheFocusedEditor)
{
    host.documents[0].text = "main\r\n";
    host.documents[1].text = "second\r\n";
    SetFocus(host.editorSecond);
    EXPECT_STREQ(getFirstLine(), L"second");
    SetFocus(host.mainWindow);
    EXPECT_STREQ(getFirstLine(), L"main");
    SetFocus(nullptr);
    EXPECT_STREQ(getFirstLine(), L"main");
}

TEST_F(FirstLine, BytesAboveAsciiAreReadInTheOemCodePage)
{
    host.documents[0].text = "\x81\x82 caf\x82\r\n";
    const wchar_t* line = getFirstLine();
    wchar_t expected[16] = L"";
    MultiByteToWideChar(CP_OEMCP, 0, "\x81\x82 caf\x82", -1, expected, 16);
    EXPECT_STREQ(line, expected);
    UINT oem = GetOEMCP();
    if (oem == 437 || oem == 850) {
        EXPECT_STREQ(line, L"\u00fc\u00e9 caf\u00e9");
    }
    // The ANSI code page would read these bytes differently.
    wchar_t ansi[16] = L"";
    MultiByteToWideChar(CP_ACP, 0, "\x81\x82 caf\x82", -1, ansi, 16);
    if (GetACP() != oem) {
        EXPECT_STRNE(line, ansi);
    }
}

TEST_F(FirstLine, EachCallGivesAFreshBlock)
{
    host.documents[0].text = "first\n";
    std::wstring first = getFirstLine();
    host.documents[0].text = "second\n";
    EXPECT_STREQ(getFirstLine(), L"second");
    EXPECT_EQ(first, L"first");
}

TEST_F(FirstLine, ALineOfTwentyMegabytesComesBackWhole)
{
    std::string line;
    for (int i = 0; line.size() < 20000000; i++)
        line += "{\"key\": " + std::to_string(i) + "}, ";
    host.documents[0].text = line + "\r\nsecond line";
    const wchar_t* got = getFirstLine();
    size_t length = wcslen(got);
    EXPECT_EQ(length, line.size());
    EXPECT_TRUE(std::wstring(got, length) == std::wstring(line.begin(), line.end())) << "the line comes back unchanged";
}

TEST_F(FirstLine, WithoutMemoryForTheLineTheTextIsEmpty)
{
    host.documents[0].text = std::string(1000, 'x') + "\r\nnext";
    struct Case {
        const char* label;
        size_t smallestRefused;   // every request of at least this many bytes is refused
    } cases[] = {
        {"no block for the line's bytes", 1000},
        {"no block for the line's characters", 2000},
        {"no memory at all", 0},
    };
    for (const Case& c : cases) {
        getLineRequests = 0;
        std::wstring got;
        int refused;
        {
            AllocationWatch refusal(refuseAtLeast(c.smallestRefused));
            got = getFirstLine();
            refused = refusal.refused();
        }
        EXPECT_GE(refused, 1) << c.label;
        EXPECT_EQ(got, L"") << c.label;
        EXPECT_EQ(getLineRequests, 0) << c.label << ": the editor would write the whole line into no buffer";
        EXPECT_EQ(std::wstring(getFirstLine()), std::wstring(1000, L'x')) << c.label << ": with memory again";
    }
}

struct LengthCase {
    const char* label;
    LRESULT lineLength;        // what the editor answers to SCI_LINELENGTH
    const wchar_t* expected;
    int getLineRequests;
    bool asksForTheMemory;     // a block for the whole reported length was asked for (and refused)
};

class LineLengthAnswers : public FirstLine, public ::testing::WithParamInterface<LengthCase> {};

// The editor copies its whole line, whatever it said the length was; the routine must only ask for it
// into a buffer of the length reported, and must never build an absurd one. Blocks of a gigabyte and more
// are refused here, as a host short of memory would.
TEST_P(LineLengthAnswers, NeverOverrunsNorAllocatesAbsurdly)
{
    const LengthCase& c = GetParam();
    host.documents[0].text = "abc\r\nnext";
    host.documents[0].overrideLineLength = true;
    host.documents[0].lineLengthOverride = c.lineLength;
    std::wstring got;
    size_t largestRefused;
    {
        AllocationWatch refusal(refuseAtLeast((size_t)1 << 30));
        got = getFirstLine();
        largestRefused = refusal.largestRefused();
    }
    EXPECT_EQ(got, c.expected);
    EXPECT_EQ(getLineRequests, c.getLineRequests);
    EXPECT_EQ(largestRefused >= (size_t)c.lineLength && largestRefused > 0, c.asksForTheMemory) << largestRefused;
}

INSTANTIATE_TEST_SUITE_P(
    Answers, LineLengthAnswers,
    ::testing::Values(LengthCase{"negative", -5, L"", 0, false},
                      LengthCase{"minusOne", -1, L"", 0, false},
                      LengthCase{"zero", 0, L"", 0, false},
                      // The editor writes what it holds and says how much; the rest of the block is not read.
                      LengthCase{"longerThanTheLine", 1000, L"abc", 1, false},
                      LengthCase{"beyondSixteenMebibytes", 16 * 1024 * 1024 + 1, L"abc", 1, false},
                      // The longest length there is: read when the memory can be had, here refused.
                      LengthCase{"int32Max", INT_MAX, L"", 0, true},
                      // Not cut to 32 bits, which would give a buffer of 3 for a line of four thousand million.
                      LengthCase{"beyond32Bits", ((LRESULT)1 << 32) + 3, L"", 0, false},
                      LengthCase{"beyondInt32Max", (LRESULT)INT_MAX + 1, L"", 0, false},
                      LengthCase{"huge", LLONG_MAX, L"", 0, false},
                      LengthCase{"mostNegative", LLONG_MIN, L"", 0, false}),
    [](const ::testing::TestParamInfo<LengthCase>& info) { return std::string(info.param.label); });

}  // namespace
