// The plugin's submenu, bitmaps, check marks and toolbar buttons as the host shows them.
#include "plugin_session.h"
#include "host_pixels.h"
#include "host_utils/version_info.h"
#include <commctrl.h>
#include <stdlib.h>

namespace {

// Compares what the plugin puts into the host's menus and toolbar with fixed tables: texts,
// command ids, check marks, pictures, buttons and the About box. Most tests let start bring the
// simulated host to ready and then read the real menu handles, the buttons gathered in
// host.pendingButtons or the message log. Entries go by their index 0 to 9 in the plugin's table,
// and hostCommandId turns an index into the command id that the menu and the buttons carry.
// Options that act only at the next start are followed across restart.
class PluginMenu : public PluginSession {};

// The item is a command id, looked up through the submenus as well, or a position in this very
// menu when byPosition is TRUE. Null stands both for an item without a bitmap and for a failed
// lookup.
HBITMAP itemBitmap(HMENU menu, UINT item, BOOL byPosition)
{
    MENUITEMINFOW info = {};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_BITMAP;
    if (!GetMenuItemInfoW(menu, item, byPosition, &info))
        return nullptr;
    return info.hbmpItem;
}

// The plugin's own item opens a submenu, so it is found by its text and not by a command id. Gives
// -1 when no item has that name.
int pluginsMenuPositionOf(const wchar_t* name)
{
    for (int i = 0; i < GetMenuItemCount(host.pluginsMenu); i++) {
        wchar_t text[256] = L"";
        GetMenuStringW(host.pluginsMenu, i, text, 256, MF_BYPOSITION);
        if (std::wstring(text) == name)
            return i;
    }
    return -1;
}

TEST_F(PluginMenu, TenEntriesInOrderWithTwoSeparatorsAndTheShortcut)
{
    start();
    // Null marks a separator. The host appends the shortcut to the entry's name after a tab, so
    // only entry 0 has one.
    const wchar_t* expected[] = {
        L"Stay always on top\tCtrl+Alt+Shift+T",
        L"Remember state between sessions",
        L"Show toolbar button (require restart)",
        nullptr,
        L"Make main window transparent",
        L"Only when loosing focus",
        L"Set transparency value...",
        L"Show toolbar button (require restart)",
        nullptr,
        L"About",
    };
    HMENU popup = host.plugin.popup;
    ASSERT_EQ(GetMenuItemCount(popup), 10);
    // Separators use up no id: entries 0 to 2 take the first three, entry 4 takes first + 3 and
    // entry 9 takes first + 7.
    int nextId = hostFirstPluginCommand;
    for (int i = 0; i < 10; i++) {
        UINT state = GetMenuState(popup, i, MF_BYPOSITION);
        if (!expected[i]) {
            EXPECT_TRUE(state & MF_SEPARATOR) << i;
            EXPECT_EQ(host.plugin.items[i]._pFunc, nullptr) << i;
            continue;
        }
        wchar_t text[256] = L"";
        GetMenuStringW(popup, i, text, 256, MF_BYPOSITION);
        EXPECT_EQ(std::wstring(text), expected[i]) << i;
        EXPECT_EQ((int)GetMenuItemID(popup, i), nextId) << i;
        // The increment belongs to the last comparison that uses the id. On the line before, it
        // would shift this one by one.
        EXPECT_EQ(hostCommandId(i), nextId++) << i;
        EXPECT_FALSE(host.plugin.items[i]._init2Check) << i;
    }

    const ShortcutKey* key = host.plugin.items[0]._pShKey;
    ASSERT_NE(key, nullptr);
    EXPECT_TRUE(key->_isCtrl);
    EXPECT_TRUE(key->_isAlt);
    EXPECT_TRUE(key->_isShift);
    // Virtual key codes of letters equal their capitals in ASCII, and 84 is T.
    EXPECT_EQ(key->_key, 84);
    for (int i = 1; i < 10; i++)
        EXPECT_EQ(host.plugin.items[i]._pShKey, nullptr) << i;
}

TEST_F(PluginMenu, TheSeparatorEntriesHaveEmptyNames)
{
    start();
    int count = 0;
    FuncItem* items = host.plugin.getFuncsArray(&count);
    ASSERT_EQ(count, 10);
    for (int entry : {3, 8}) {
        // The whole name array is read, not just its first character, so leftovers behind the
        // terminator would show.
        for (int i = 0; i < 64; i++)
            ASSERT_EQ(items[entry]._itemName[i], L'\0') << "entry " << entry << ", character " << i;
        EXPECT_EQ(items[entry]._pFunc, nullptr) << entry;
        EXPECT_EQ(items[entry]._pShKey, nullptr) << entry;
    }
}

TEST_F(PluginMenu, BitmapsOnTheEntriesAndOnThePluginsOwnItem)
{
    start();
    HBITMAP stayOnTop = itemBitmap(host.menuBar, hostCommandId(0), FALSE);
    HBITMAP transparency = itemBitmap(host.menuBar, hostCommandId(4), FALSE);
    HBITMAP about = itemBitmap(host.menuBar, hostCommandId(9), FALSE);
    EXPECT_NE(stayOnTop, nullptr);
    EXPECT_NE(transparency, nullptr);
    EXPECT_NE(about, nullptr);
    EXPECT_NE(stayOnTop, transparency);
    EXPECT_NE(stayOnTop, about);
    EXPECT_NE(transparency, about);
    for (int entry : {1, 2, 5, 6, 7})
        EXPECT_EQ(itemBitmap(host.menuBar, hostCommandId(entry), FALSE), nullptr) << entry;

    int own = pluginsMenuPositionOf(L"Aloftly");
    ASSERT_GE(own, 0);
    // The very same handle is expected here, not merely an equal picture.
    EXPECT_EQ(itemBitmap(host.pluginsMenu, own, TRUE), stayOnTop);

    BITMAP info = {};
    ASSERT_TRUE(GetObjectW(stayOnTop, sizeof(info), &info));
    EXPECT_EQ(info.bmWidth, 16);
    EXPECT_EQ(info.bmHeight, 16);
}

// The DLL's icon resource as the plugin loads it (16x16), drawn over black.
std::vector<DWORD> iconResourcePixels(int id)
{
    // The icon is loaded without LR_SHARED, so it belongs to the caller and is destroyed once its
    // pixels are copied.
    HICON icon = (HICON)LoadImageW(host.plugin.module, MAKEINTRESOURCEW(id), IMAGE_ICON, 16, 16, LR_CREATEDIBSECTION);
    if (!icon)
        return {};
    std::vector<DWORD> pixels = iconPixels(icon);
    DestroyIcon(icon);
    return pixels;
}

// Equal pictures, each colour of each pixel within 2 of the other's.
bool samePicture(const std::vector<DWORD>& a, const std::vector<DWORD>& b)
{
    // Two empty lists are not equal: otherwise two icons that both failed to load would pass as
    // the same picture.
    if (a.empty() || a.size() != b.size())
        return false;
    // Shifts 0, 8 and 16 pick the three colour bytes, and the top byte is left out. A colour of
    // 0x40 matches 0x42, but not 0x43.
    for (size_t i = 0; i < a.size(); i++)
        for (int shift = 0; shift < 24; shift += 8)
            if (abs((int)((a[i] >> shift) & 0xFF) - (int)((b[i] >> shift) & 0xFF)) > 2)
                return false;
    return true;
}

// Null when the host was given no button for the entry, as happens when its toolbar option is off.
HBITMAP toolbarBitmapOf(int entry)
{
    for (const ToolbarButton& button : host.pendingButtons)
        if (button.commandId == hostCommandId(entry))
            return button.bitmap;
    return nullptr;
}

TEST_F(PluginMenu, EachBitmapShowsItsOwnIcon)
{
    start();
    // Index 0 to 2 stands for icon 200 to 202, which is why the comparison below subtracts 200.
    std::vector<DWORD> icons[3] = {iconResourcePixels(200), iconResourcePixels(201), iconResourcePixels(202)};
    // A swap shows only when the three pictures differ beyond the tolerance.
    for (int i = 0; i < 3; i++)
        for (int j = i + 1; j < 3; j++)
            ASSERT_FALSE(samePicture(icons[i], icons[j])) << "icons " << 200 + i << " and " << 200 + j;

    // The icon numbers do not follow the order of the entries: entry 0 shows 201, entry 4 shows
    // 202 and entry 9 shows 200.
    struct {
        const char* where;
        HBITMAP bitmap;
        int icon;
    } shown[] = {
        {"entry 0", itemBitmap(host.menuBar, hostCommandId(0), FALSE), 201},
        {"entry 4", itemBitmap(host.menuBar, hostCommandId(4), FALSE), 202},
        {"entry 9", itemBitmap(host.menuBar, hostCommandId(9), FALSE), 200},
        {"the plugin's item in the Plugins menu", itemBitmap(host.pluginsMenu, pluginsMenuPositionOf(L"Aloftly"), TRUE),
         201},
        {"the toolbar button of entry 0", toolbarBitmapOf(0), 201},
        {"the toolbar button of entry 4", toolbarBitmapOf(4), 202},
    };
    for (const auto& s : shown) {
        // Stops here on a missing bitmap, before its pixels are asked for.
        ASSERT_NE(s.bitmap, nullptr) << s.where;
        EXPECT_TRUE(samePicture(bitmapPixels(s.bitmap, 16, 16), icons[s.icon - 200]))
            << s.where << " does not show icon " << s.icon;
    }
}

TEST_F(PluginMenu, CheckMarksFollowTheSettingsAtReady)
{
    struct {
        std::vector<IniValue> file;
        // Indexed by entry. Only the six entries with a check mark are compared, so the values at
        // 3, 6, 8 and 9 are mere fillers. In the last case StayOnTop is 1 but RememberState is 0,
        // so entry 0 starts unchecked, while the options missing from the file take their
        // defaults.
        bool checked[10];
    } cases[] = {
        {{}, {false, true, true, false, false, false, false, true, false, false}},
        {{{L"Options", L"StayOnTop", L"1"}, {L"Options", L"RememberState", L"1"},
          {L"Options", L"ShowToolBarButton", L"0"}, {L"Transparency", L"Use", L"1"},
          {L"Transparency", L"OnlyOnLoosingFocus", L"1"}, {L"Transparency", L"ShowToolbarIcon", L"0"}},
         {true, true, false, false, true, true, false, false, false, false}},
        {{{L"Options", L"StayOnTop", L"1"}, {L"Options", L"RememberState", L"0"}},
         {false, false, true, false, false, false, false, true, false, false}},
    };
    for (auto& c : cases) {
        start(c.file);
        for (int entry : {0, 1, 2, 4, 5, 7})
            EXPECT_EQ(entryChecked(entry), c.checked[entry]) << "entry " << entry;
        // Ends the session so that the next round's file is read by a fresh start.
        hostShutdown();
    }
}

TEST_F(PluginMenu, ReadySendsTheCheckMarksInOrder)
{
    writeSettingsFile({{L"Options", L"StayOnTop", L"1"}});
    ASSERT_TRUE(hostCreateWindow());
    ASSERT_TRUE(hostLoadPlugin(pluginPathBesideExe().c_str()));
    hostBuildToolbar();
    // Drops the messages of loading and of the toolbar, because the whole log is compared below
    // and one extra message would fail the test.
    hostClearLog();
    hostShowAndReady();
    // Each message is paired with the parameter that tells what it is about: the command id is in
    // wParam for a check mark and in lParam for a menu command.
    std::vector<std::pair<UINT, LPARAM>> sent;
    for (const LoggedMessage& m : host.log)
        sent.push_back({m.message, m.message == hostSide::NPPM_SETMENUITEMCHECK ? (LPARAM)m.wParam : m.lParam});
    const UINT check = hostSide::NPPM_SETMENUITEMCHECK;
    // The request for always on top goes out after the marks of entries 0 to 2 and before those of
    // the translucency entries.
    std::vector<std::pair<UINT, LPARAM>> expected = {
        {check, hostCommandId(0)}, {check, hostCommandId(1)}, {check, hostCommandId(2)},
        {hostSide::NPPM_MENUCOMMAND, hostSide::IDM_VIEW_ALWAYSONTOP},
        {check, hostCommandId(4)}, {check, hostCommandId(5)}, {check, hostCommandId(7)},
    };
    EXPECT_EQ(sent, expected);
}

TEST_F(PluginMenu, ToolbarButtonsFollowTheirOptionsAtTheNextStart)
{
    start();
    ASSERT_EQ(host.pendingButtons.size(), 2u);
    EXPECT_EQ(host.pendingButtons[0].commandId, hostCommandId(0));
    EXPECT_EQ(host.pendingButtons[1].commandId, hostCommandId(4));
    EXPECT_EQ(host.pendingButtons[0].bitmap, itemBitmap(host.menuBar, hostCommandId(0), FALSE));
    EXPECT_EQ(host.pendingButtons[1].bitmap, itemBitmap(host.menuBar, hostCommandId(4), FALSE));
    EXPECT_EQ(SendMessageW(host.toolbar, TB_BUTTONCOUNT, 0, 0), 2);

    // Entry 2 switches the button of entry 0, and entry 7 further down that of entry 4. Each is
    // switched off in turn so that the remaining button shows which option did it.
    choose(2);
    EXPECT_FALSE(entryChecked(2));
    EXPECT_EQ(host.pendingButtons.size(), 2u) << "the toolbar changes only at the next start";
    restart();
    ASSERT_EQ(host.pendingButtons.size(), 1u);
    EXPECT_EQ(host.pendingButtons[0].commandId, hostCommandId(4));

    choose(7);
    EXPECT_FALSE(entryChecked(7));
    restart();
    EXPECT_TRUE(host.pendingButtons.empty());

    // Entry 7 stays off across the restart, so only the button of entry 0 comes back.
    choose(2);
    restart();
    ASSERT_EQ(host.pendingButtons.size(), 1u);
    EXPECT_EQ(host.pendingButtons[0].commandId, hostCommandId(0));
}

// Unlike ready, which is acted on from any window, the toolbar notification counts only when the
// main window sends it.
TEST_F(PluginMenu, ToolbarNotificationFromAnotherWindowIsIgnored)
{
    start();
    hostClearLog();
    host.buildingToolbar = true;
    hostNotify(hostSide::NPPN_TBMODIFICATION, host.editorMain);
    host.buildingToolbar = false;
    EXPECT_TRUE(hostLoggedMessages(hostSide::NPPM_ADDTOOLBARICON).empty());
    // Other codes do nothing at all.
    for (UINT code : {1000u, 1003u, 1009u, 1019u, 0u})
        hostNotify(code);
    EXPECT_TRUE(host.log.empty());
}

TEST_F(PluginMenu, AboutEntryShowsTheAboutBox)
{
    start();
    CapturedMessageBox box;
    // Has to be armed before the entry is chosen, since a message box keeps its caller waiting
    // until it is closed.
    captureNextMessageBox(&box);
    choose(9);
    ASSERT_TRUE(box.shown);
    EXPECT_EQ(box.owner, host.mainWindow);
    EXPECT_EQ(box.caption, L"Aloftly");
    EXPECT_EQ(box.icon, IDI_INFORMATION);
    std::wstring text = box.text;
    // The text is checked in three pieces: its start, the version with the build date somewhere
    // inside, and its end. The name after "by" is not compared.
    std::wstring head = L"Aloftly by ";
    EXPECT_EQ(text.substr(0, head.size()), head);
    EXPECT_NE(text.find(L"\n\nv1.42 (build " + std::wstring(getBuildDate()) + L")\n\n"), std::wstring::npos);
    std::wstring tail = L"\n\nThis plugin allows to keep Notepad++ on top of the other windows";
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
}

} // namespace
