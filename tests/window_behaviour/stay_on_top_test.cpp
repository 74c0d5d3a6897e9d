// Always-on-top: the plugin's entry, its shortcut and the host's own command, kept in step.
#include "plugin_session.h"

namespace {

class StayOnTop : public PluginSession {
protected:
    // Compares three separate records of one state: the plugin entry's check mark, the host's own
    // check mark and the window's extended style. A test that looked at one alone would miss the
    // plugin and the host drifting apart.
    void expectOnTop(bool on)
    {
        EXPECT_EQ(entryChecked(0), on);
        EXPECT_EQ(hostAlwaysOnTopChecked(), on);
        EXPECT_EQ(windowTopmost(), on);
    }
};

TEST_F(StayOnTop, EntryTogglesTheHostsCommand)
{
    start();
    expectOnTop(false);
    // Drops what the start logged, so the single request expected below can only come from the
    // choice.
    hostClearLog();
    choose(0);
    expectOnTop(true);
    EXPECT_EQ(host.alwaysOnTopRuns, 1);
    auto requests = hostLoggedMessages(hostSide::NPPM_MENUCOMMAND);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].wParam, 0u);
    EXPECT_EQ(requests[0].lParam, hostSide::IDM_VIEW_ALWAYSONTOP);
    choose(0);
    expectOnTop(false);
    EXPECT_EQ(host.alwaysOnTopRuns, 2);
}

TEST_F(StayOnTop, ShortcutArrivesAsAnAcceleratorAndToggles)
{
    start();
    // SendInput delivers to whichever window has the keyboard focus, so the host has to be in
    // front with its editor focused.
    SetForegroundWindow(host.mainWindow);
    SetFocus(host.editorMain);
    hostPumpMessages();
    INPUT keys[8] = {};
    // Key i goes down in slot i and up in slot 7 - i. Control is pressed in slot 0 and released in
    // slot 7, T is pressed in slot 3 and released in slot 4, so all three modifiers are held while
    // T is struck.
    const WORD order[4] = {VK_CONTROL, VK_MENU, VK_SHIFT, 'T'};
    for (int i = 0; i < 4; i++) {
        keys[i].type = INPUT_KEYBOARD;
        keys[i].ki.wVk = order[i];
        keys[7 - i].type = INPUT_KEYBOARD;
        keys[7 - i].ki.wVk = order[i];
        keys[7 - i].ki.dwFlags = KEYEVENTF_KEYUP;
    }
    hostClearLog();
    ASSERT_EQ(SendInput(8, keys, sizeof(INPUT)), 8u);
    // Injected input arrives some time after SendInput returns. The loop waits up to 20 times 10
    // ms and stops as soon as the command has run.
    for (int i = 0; i < 20 && host.alwaysOnTopRuns == 0; i++) {
        Sleep(10);
        hostPumpMessages();
    }
    expectOnTop(true);
}

TEST_F(StayOnTop, HostsOwnMenuItemKeepsThePluginInStep)
{
    start();
    SendMessageW(host.mainWindow, WM_COMMAND, hostSide::IDM_VIEW_ALWAYSONTOP, 0);
    expectOnTop(true);
    SendMessageW(host.mainWindow, WM_COMMAND, hostSide::IDM_VIEW_ALWAYSONTOP, 0);
    expectOnTop(false);
    // The plugin's own entry still agrees with the host afterwards.
    choose(0);
    expectOnTop(true);
    SendMessageW(host.mainWindow, WM_COMMAND, hostSide::IDM_VIEW_ALWAYSONTOP, 0);
    expectOnTop(false);
}

TEST_F(StayOnTop, AcceleratorFormOfTheHostsCommandIsNotTracked)
{
    start();
    hostClearLog();
    // The high word 1 marks an accelerator; a menu choice carries 0.
    SendMessageW(host.mainWindow, WM_COMMAND, MAKEWPARAM(hostSide::IDM_VIEW_ALWAYSONTOP, 1), 0);
    EXPECT_TRUE(hostAlwaysOnTopChecked()) << "the host runs its command";
    EXPECT_FALSE(entryChecked(0)) << "the plugin does not follow the accelerator form";
    EXPECT_TRUE(hostLoggedMessages(hostSide::NPPM_SETMENUITEMCHECK).empty());
    // Nor a wParam with bits above the low 32.
    SendMessageW(host.mainWindow, WM_COMMAND, ((WPARAM)1 << 32) | hostSide::IDM_VIEW_ALWAYSONTOP, 0);
    EXPECT_FALSE(entryChecked(0));
}

TEST_F(StayOnTop, RememberedStateIsRestoredAtTheNextStart)
{
    start();
    choose(0);
    restart();
    EXPECT_EQ(readSetting(L"Options", L"StayOnTop"), L"1");
    expectOnTop(true);

    // Not remembered: the next start is not on top, and the file says so.
    choose(1);
    EXPECT_FALSE(entryChecked(1));
    restart();
    expectOnTop(false);
    EXPECT_FALSE(entryChecked(1));
    // This ends a session that began with the window not on top, so the 0 is read after such a
    // session has saved.
    restart();
    EXPECT_EQ(readSetting(L"Options", L"StayOnTop"), L"0");
}

TEST_F(StayOnTop, HostsMenuItemChosenTwiceLeavesTheSettingWhereItBegan)
{
    start();
    SendMessageW(host.mainWindow, WM_COMMAND, hostSide::IDM_VIEW_ALWAYSONTOP, 0);
    SendMessageW(host.mainWindow, WM_COMMAND, hostSide::IDM_VIEW_ALWAYSONTOP, 0);
    hostShutdown();
    EXPECT_EQ(readSetting(L"Options", L"StayOnTop"), L"0");
    // Starting with no values deletes the file, so the single choice below counts from the
    // defaults: one toggle saves 1, where two saved 0.
    start({});
    SendMessageW(host.mainWindow, WM_COMMAND, hostSide::IDM_VIEW_ALWAYSONTOP, 0);
    hostShutdown();
    EXPECT_EQ(readSetting(L"Options", L"StayOnTop"), L"1");
}

} // namespace
