// The opacity dialog, driven as a user would: typing, OK, Enter, Cancel, Esc and the close box.
#include "plugin_session.h"

namespace {

enum class Close { ok, enter, cancel, escape, closeBox };

struct DialogSeen {
    bool shown = false;
    std::wstring caption;
    std::wstring shownValue;
    std::wstring percentSign;
    HWND owner = nullptr;
};

class OpacityDialog : public PluginSession {
protected:
    // Opens the dialog from its entry; the action runs on the open dialog, then it is closed.
    DialogSeen runDialog(const std::wstring* replaceText, Close close, const wchar_t* typed = nullptr)
    {
        DialogSeen seen;
        onNextDialog([&](HWND dialog) {
            seen.shown = true;
            seen.caption = windowText(dialog);
            seen.owner = GetWindow(dialog, GW_OWNER);
            HWND edit = GetDlgItem(dialog, 301);
            seen.shownValue = windowText(edit);
            HWND child = nullptr;
            while ((child = FindWindowExW(dialog, child, L"Static", nullptr)))
                seen.percentSign += windowText(child);
            if (replaceText)
                SetWindowTextW(edit, replaceText->c_str());
            if (typed) {
                SendMessageW(edit, EM_SETSEL, 0, -1);
                for (const wchar_t* c = typed; *c; c++)
                    SendMessageW(edit, WM_CHAR, *c, 0);
            }
            switch (close) {
            case Close::ok:
                PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), (LPARAM)GetDlgItem(dialog, IDOK));
                break;
            case Close::enter:
                PostMessageW(edit, WM_KEYDOWN, VK_RETURN, 0);
                break;
            case Close::cancel:
                PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                             (LPARAM)GetDlgItem(dialog, IDCANCEL));
                break;
            case Close::escape:
                PostMessageW(edit, WM_KEYDOWN, VK_ESCAPE, 0);
                break;
            case Close::closeBox:
                PostMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
                break;
            }
        });
        choose(6);
        return seen;
    }

    std::wstring storedOpacity()
    {
        return runDialog(nullptr, Close::cancel).shownValue;
    }
};

TEST_F(OpacityDialog, ShowsTheStoredValue)
{
    start();
    DialogSeen seen = runDialog(nullptr, Close::cancel);
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.caption, L"Aloftly Opacity");
    EXPECT_EQ(seen.shownValue, L"80");
    EXPECT_EQ(seen.percentSign, L"%");
    EXPECT_EQ(seen.owner, host.mainWindow);
}

TEST_F(OpacityDialog, EnteredNumbersAreClamped)
{
    struct {
        std::wstring entered;
        const wchar_t* stored;
    } cases[] = {
        {L"100", L"100"}, {L"20", L"20"},   {L"19", L"20"},          {L"0", L"20"},
        {L"", L"20"},     {L"101", L"100"}, {L"12345678901", L"100"}, {L"55", L"55"},
        {L"000000000000000123", L"20"},     // only the first 15 characters are read
        {L"000000000000055", L"55"},        {L"abc", L"20"},          {L"-30", L"20"},
        {L"99999999999999999", L"100"},
    };
    start();
    for (auto& c : cases) {
        runDialog(&c.entered, Close::ok);
        EXPECT_EQ(storedOpacity(), c.stored) << narrow(c.entered);
    }
}

TEST_F(OpacityDialog, TypingAcceptsOnlyDigits)
{
    start();
    runDialog(nullptr, Close::ok, L"4x5");
    EXPECT_EQ(storedOpacity(), L"45");
}

TEST_F(OpacityDialog, EnterAppliesAndCancelEscapeAndCloseBoxDoNot)
{
    start({{L"Transparency", L"Use", L"1"}});
    ASSERT_EQ(windowAlpha(), 204);
    std::wstring sixty = L"60";
    runDialog(&sixty, Close::enter);
    EXPECT_EQ(storedOpacity(), L"60");
    EXPECT_EQ(windowAlpha(), 153);

    std::wstring thirty = L"30";
    for (Close close : {Close::cancel, Close::escape, Close::closeBox}) {
        // Mark the window: a call of the translucency rule would overwrite the mark.
        SetLayeredWindowAttributes(host.mainWindow, 0, 33, LWA_ALPHA);
        DialogSeen seen = runDialog(&thirty, close);
        EXPECT_TRUE(seen.shown);
        EXPECT_EQ(storedOpacity(), L"60");
        EXPECT_EQ(windowAlpha(), 33);
    }
}

TEST_F(OpacityDialog, OkWhileTranslucencyIsOffStoresAndStaysOpaque)
{
    start();
    std::wstring forty = L"40";
    runDialog(&forty, Close::ok);
    EXPECT_FALSE(windowLayered());
    EXPECT_EQ(storedOpacity(), L"40");
    choose(4);
    EXPECT_EQ(windowAlpha(), 102);
    hostShutdown();
    EXPECT_EQ(readSetting(L"Transparency", L"Opacity"), L"40");
}

TEST_F(OpacityDialog, OkWithOnlyWhenLosingFocusKeepsTheWindowOpaqueUntilDeactivated)
{
    start({{L"Transparency", L"Use", L"1"}, {L"Transparency", L"OnlyOnLoosingFocus", L"1"}});
    std::wstring forty = L"40";
    runDialog(&forty, Close::ok);
    EXPECT_FALSE(windowLayered());
    SendMessageW(host.mainWindow, WM_ACTIVATEAPP, FALSE, 0);
    EXPECT_EQ(windowAlpha(), 102);
}

TEST_F(OpacityDialog, OutOfRangeValuesFromTheFileShowUnchanged)
{
    struct {
        const wchar_t* inFile;
        const wchar_t* shown;
        const wchar_t* afterOk;
    } cases[] = {{L"5", L"5", L"20"}, {L"-1", L"4294967295", L"100"}, {L"150", L"150", L"100"}};
    for (auto& c : cases) {
        start({{L"Transparency", L"Opacity", c.inFile}});
        DialogSeen seen = runDialog(nullptr, Close::ok);
        EXPECT_EQ(seen.shownValue, c.shown);
        EXPECT_EQ(storedOpacity(), c.afterOk);
        hostShutdown();
    }
}

} // namespace
