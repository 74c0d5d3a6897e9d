// The message boxes for failed shell executions, owned by the host's main window and titled with the
// display name that the real Aloftly.dll's version resource gives.
#include "host_utils/host_exports.h"
#include "host_utils/plugin_globals.h"
#include "host_utils/shell_utils.h"
#include "linked_plugin.h"
#include <gtest/gtest.h>
#include <string>

namespace {

// Drives reportShellExecuteError with both kinds of ShellExecute result: the listed codes from 0
// to 32, which must bring up an error box, and values outside that range, which must come back
// unchanged. Every call is preceded by captureNextMessageBox, which has to be armed first because
// it takes the next box; the test then reads what was recorded in a box local to that call.
class ShellExecuteError : public LinkedPluginTest {};

TEST_F(ShellExecuteError, ErrorCodesShowTheirText)
{
    struct {
        INT_PTR code;
        const wchar_t* text;
    } cases[] = {
        {0, L"The operating system is out of memory or resources."},
        {1, L"Unknown error: ShellExecuted returned 1."},
        {2, L"The specified file was not found."},
        {3, L"The specified path was not found."},
        {4, L"Unknown error: ShellExecuted returned 4."},
        {5, L"The operating system denied access to the specified file."},
        {8, L"There was not enough memory to complete the operation."},
        {11, L"The .exe file is invalid (non-Win32\u00CE\u00A0.exe or error in .exe image)."},
        {12, L"Unknown error: ShellExecuted returned 12."},
        {25, L"Unknown error: ShellExecuted returned 25."},
        {26, L"A sharing violation occurred."},
        {27, L"The file name association is incomplete or invalid."},
        {28, L"The DDE transaction could not be completed because the request timed out."},
        {29, L"The DDE transaction failed."},
        {30, L"The DDE transaction could not be completed because other DDE transactions were being processed."},
        {31, L"There is no application associated with the given file name extension. This error will also be "
             L"returned if you attempt to print a file that is not printable."},
        {32, L"The specified dynamic-link library was not found."},
    };
    for (auto& c : cases) {
        CapturedMessageBox box;
        captureNextMessageBox(&box);
        INT_PTR result = reportShellExecuteError(c.code);
        // Stops at the first code that shows nothing, since the checks below would only compare an
        // unfilled record.
        ASSERT_TRUE(box.shown) << c.code;
        EXPECT_EQ(result, IDOK) << c.code;
        EXPECT_EQ(box.text, c.text) << c.code;
        EXPECT_EQ(box.caption, L"Aloftly") << c.code;
        EXPECT_EQ(box.owner, host.mainWindow) << c.code;
        EXPECT_EQ(box.icon, IDI_ERROR) << c.code;
        EXPECT_EQ(box.buttons, std::vector<int>{IDOK}) << c.code;
    }
}

TEST_F(ShellExecuteError, CodeElevenHoldsTheTwoCharactersBeforeExe)
{
    CapturedMessageBox box;
    captureNextMessageBox(&box);
    // ERROR_BAD_FORMAT is 11, the same code as in the table above.
    reportShellExecuteError(ERROR_BAD_FORMAT);
    ASSERT_TRUE(box.shown);
    size_t at = box.text.find(L"non-Win32");
    ASSERT_NE(at, std::wstring::npos);
    // "non-Win32" is 9 characters long, so the slice starts right behind it: two characters plus
    // the four of ".exe" make 6.
    EXPECT_EQ(box.text.substr(at + 9, 6), std::wstring(L"\u00CE\u00A0.exe"));
}

TEST_F(ShellExecuteError, OtherResultsPassThroughWithoutABox)
{
    // 33 is the first value above the error range. 0x100000000 has 32 zero low bits, so a routine
    // that cut the result to 32 bits would take it for code 0; the negative values catch a test
    // for "at most 32" without a lower bound.
    INT_PTR cases[] = {33, 42, 0x7FFFFFFF, (INT_PTR)0x100000000LL, INTPTR_MAX, -1, -32, INTPTR_MIN};
    for (INT_PTR code : cases) {
        CapturedMessageBox box;
        captureNextMessageBox(&box);
        EXPECT_EQ(reportShellExecuteError(code), code);
        // Lets messages still in the queue run, so that a box raised late would be noticed too.
        hostPumpMessages();
        EXPECT_FALSE(box.shown) << code;
        onNextDialog([](HWND) {});
    }
}

}  // namespace
