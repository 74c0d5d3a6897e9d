// The first line of the focused editor's document, and what a host with absurd line lengths gives.
#include "host_fixture.h"
#include "host_utils/text_utils.h"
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

struct LengthCase {
    const char* label;
    LRESULT lineLength;        // what the editor answers to SCI_LINELENGTH
    const wchar_t* expected;
    int getLineRequests;
};

class LineLengthAnswers : public FirstLine, public ::testing::WithParamInterface<LengthCase> {};

// The editor copies its whole line, whatever it said the length was; the routine must only ask for it
// into a buffer of the length reported, and must never build an absurd one.
TEST_P(LineLengthAnswers, NeverOverrunsNorAllocatesAbsurdly)
{
    const LengthCase& c = GetParam();
    host.documents[0].text = "abc\r\nnext";
    host.documents[0].overrideLineLength = true;
    host.documents[0].lineLengthOverride = c.lineLength;
    EXPECT_STREQ(getFirstLine(), c.expected);
    EXPECT_EQ(getLineRequests, c.getLineRequests);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, LineLengthAnswers,
    ::testing::Values(LengthCase{"negative", -5, L"", 0},
                      LengthCase{"minusOne", -1, L"", 0},
                      LengthCase{"zero", 0, L"", 0},
                      // The editor writes what it holds and says how much; the rest of the block is not read.
                      LengthCase{"longerThanTheLine", 1000, L"abc", 1},
                      LengthCase{"atTheLimit", firstLineLimit, L"abc", 1},
                      LengthCase{"beyondTheLimit", firstLineLimit + 1, L"", 0},
                      LengthCase{"int32Max", INT_MAX, L"", 0},
                      // Not cut to 32 bits, which would give a buffer of 3 for a line of four thousand million.
                      LengthCase{"beyond32Bits", ((LRESULT)1 << 32) + 3, L"", 0},
                      LengthCase{"huge", LLONG_MAX, L"", 0},
                      LengthCase{"mostNegative", LLONG_MIN, L"", 0}),
    [](const ::testing::TestParamInfo<LengthCase>& info) { return std::string(info.param.label); });

}  // namespace
