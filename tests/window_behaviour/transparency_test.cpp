// Translucency of the host's main window: the layered style and its alpha.
#include "plugin_session.h"

namespace {

class Transparency : public PluginSession {};

TEST_F(Transparency, AlphaForEachOpacity)
{
    struct {
        const wchar_t* opacity;
        int alpha; // -1: opaque, not layered
    } cases[] = {
        {L"0", 0},     {L"5", 12},      {L"20", 51},  {L"50", 127},        {L"80", 204},
        {L"99", 252},  {L"100", -1},    {L"150", -1}, {L"-1", -1},         {L"4294967295", -1},
        {L"-50", -1},  {L"2147483648", -1},
    };
    for (auto& c : cases) {
        start({{L"Transparency", L"Use", L"1"}, {L"Transparency", L"Opacity", c.opacity}});
        EXPECT_EQ(windowAlpha(), c.alpha) << "opacity " << narrow(c.opacity);
        if (c.alpha < 0) {
            EXPECT_FALSE(windowLayered());
        }
        hostShutdown();
        // The value goes back to the file as the signed number of its 32 bits.
        std::wstring written = readSetting(L"Transparency", L"Opacity");
        std::wstring expected = c.opacity;
        if (expected == L"4294967295")
            expected = L"-1";
        if (expected == L"2147483648")
            expected = L"-2147483648";
        EXPECT_EQ(written, expected);
    }
}

TEST_F(Transparency, EntryTogglesTheLayeredStyle)
{
    start();
    EXPECT_FALSE(windowLayered());
    choose(4);
    EXPECT_TRUE(entryChecked(4));
    EXPECT_EQ(windowAlpha(), 204) << "the default opacity is 80";
    choose(4);
    EXPECT_FALSE(entryChecked(4));
    EXPECT_FALSE(windowLayered());
}

TEST_F(Transparency, SwitchingOnWithFullOpacityKeepsTheWindowOpaque)
{
    start({{L"Transparency", L"Opacity", L"100"}});
    choose(4);
    EXPECT_TRUE(entryChecked(4));
    EXPECT_FALSE(windowLayered());
}

TEST_F(Transparency, OnlyWhenLosingFocusFollowsActivation)
{
    start({{L"Transparency", L"Use", L"1"}, {L"Transparency", L"Opacity", L"50"},
           {L"Transparency", L"OnlyOnLoosingFocus", L"1"}});
    EXPECT_FALSE(windowLayered()) << "opaque while the host is active";
    SendMessageW(host.mainWindow, WM_ACTIVATEAPP, FALSE, 0);
    EXPECT_EQ(windowAlpha(), 127);
    SendMessageW(host.mainWindow, WM_ACTIVATEAPP, TRUE, 0);
    EXPECT_FALSE(windowLayered());
    // Only the low 32 bits of wParam count as the activation flag.
    SendMessageW(host.mainWindow, WM_ACTIVATEAPP, (WPARAM)1 << 32, 0);
    EXPECT_EQ(windowAlpha(), 127);

    // Switching the option off makes the window translucent whichever application is active.
    choose(5);
    EXPECT_FALSE(entryChecked(5));
    EXPECT_EQ(windowAlpha(), 127);
    SendMessageW(host.mainWindow, WM_ACTIVATEAPP, TRUE, 0);
    EXPECT_EQ(windowAlpha(), 127);
    choose(5);
    EXPECT_TRUE(entryChecked(5));
    EXPECT_FALSE(windowLayered());
}

TEST_F(Transparency, ActivationChangesNothingWithOnlyOneOptionOn)
{
    struct {
        const wchar_t* use;
        const wchar_t* onlyOnLosingFocus;
        int alpha;
    } cases[] = {{L"1", L"0", 127}, {L"0", L"1", -1}};
    for (auto& c : cases) {
        start({{L"Transparency", L"Use", c.use}, {L"Transparency", L"Opacity", L"50"},
               {L"Transparency", L"OnlyOnLoosingFocus", c.onlyOnLosingFocus}});
        // Mark the window so that a call of the translucency rule would show.
        LONG style = GetWindowLongW(host.mainWindow, GWL_EXSTYLE);
        SetWindowLongW(host.mainWindow, GWL_EXSTYLE, style | WS_EX_LAYERED);
        SetLayeredWindowAttributes(host.mainWindow, 0, 33, LWA_ALPHA);
        SendMessageW(host.mainWindow, WM_ACTIVATEAPP, FALSE, 0);
        SendMessageW(host.mainWindow, WM_ACTIVATEAPP, TRUE, 0);
        EXPECT_EQ(windowAlpha(), 33) << c.use << c.onlyOnLosingFocus;
        hostShutdown();
    }
}

} // namespace
