// Finding the host's Plugins menu, an item by its text and the plugin's own submenu.
#include "menu_support.h"
#include "host_utils/host_exports.h"
#include "host_utils/menu_utils.h"
#include "host_utils/plugin_globals.h"
#include <string>

namespace {

class MenuLookup : public HostMenus {};

// Finds the item by its submenu handle, which stays the same when a test changes the text. The
// handle must not be null, since GetSubMenu also returns null for items without a submenu.
int topLevelPosition(HMENU submenu)
{
    for (int position = 0; position < GetMenuItemCount(host.menuBar); position++)
        if (GetSubMenu(host.menuBar, position) == submenu)
            return position;
    return -1;
}

// MIIM_STRING replaces the text alone; the item keeps its id and submenu. A failed assertion here
// ends this helper but not the calling test.
void setItemText(HMENU menu, int position, const wchar_t* text)
{
    MENUITEMINFOW info = {};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_STRING;
    info.dwTypeData = (wchar_t*)text;
    ASSERT_TRUE(SetMenuItemInfoW(menu, position, TRUE, &info));
}

TEST_F(MenuLookup, ThePluginsMenuIsTheSubmenuOfTheHostsPluginsItem)
{
    EXPECT_EQ(getPluginsMenu(), host.pluginsMenu);
}

TEST_F(MenuLookup, ThePluginsItemIsRecognisedByItsEnglishTextInAnyLetterCase)
{
    // The whole text has to match, with the ampersand in front: a missing or shifted ampersand, an
    // extra space or a translated name is refused. Letter case is all that may differ.
    struct Case {
        const wchar_t* text;
        bool found;
    } cases[] = {{L"&Plugins", true},      {L"&PLUGINS", true},  {L"&plugins", true},      {L"&pLuGiNs", true},
                 {L"Plugins", false},      {L"P&lugins", false}, {L"&Plugins ", false},    {L" &Plugins", false},
                 {L"&Plugin", false},      {L"&Modules d'extension", false},           {L"&Erweiterungen", false}};
    // Looked up once, before the first renaming, and valid for all cases because the item does not
    // move.
    int position = topLevelPosition(host.pluginsMenu);
    ASSERT_GE(position, 0);
    for (const Case& c : cases) {
        setItemText(host.menuBar, position, c.text);
        EXPECT_EQ(getPluginsMenu(), c.found ? host.pluginsMenu : nullptr) << testing::PrintToString(std::wstring(c.text));
    }
}

TEST_F(MenuLookup, OfTwoPluginsItemsTheFirstIsTaken)
{
    HMENU settingsMenu = GetSubMenu(host.menuBar, 3);
    // The renamed item must stand before the real Plugins item, otherwise this would not show that
    // the first match wins.
    ASSERT_LT(3, topLevelPosition(host.pluginsMenu));
    setItemText(host.menuBar, 3, L"&PLUGINS");
    EXPECT_EQ(getPluginsMenu(), settingsMenu);
}

TEST_F(MenuLookup, BeforeSetInfoThereIsNoPluginsMenuAndNoOwnSubMenu)
{
    // Clears the window handles that the linked code starts its search from.
    setInfo({});
    EXPECT_EQ(getPluginsMenu(), nullptr);
    EXPECT_EQ(getOwnSubMenu(), nullptr);
}

// A menu of the host's kind, with the texts the cases look for.
class ItemByText : public HostMenus {
protected:
    void SetUp() override
    {
        HostMenus::SetUp();
        // The positions that the cases expect follow from this order: 0 "About", 1 the separator,
        // 2 "&Open", 3 the second "About", 4 the text with the umlaut, 5 "Save", 6 "Recent [1-9]".
        menu = CreatePopupMenu();
        AppendMenuW(menu, MF_STRING, 1, L"About");
        AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        AppendMenuW(menu, MF_STRING, 2, L"&Open");
        AppendMenuW(menu, MF_STRING, 3, L"About");
        AppendMenuW(menu, MF_STRING, 4, L"\u00C4BOUT");
        AppendMenuW(menu, MF_STRING, 5, L"Save\tCtrl+S");
        AppendMenuW(menu, MF_POPUP, (UINT_PTR)CreatePopupMenu(), L"Recent [1-9]");
        // Hung into the menu bar, the menu and its nested popup are destroyed along with it, so
        // there is no clean-up here.
        AppendMenuW(host.menuBar, MF_POPUP, (UINT_PTR)menu, L"&Test");
    }
    HMENU menu = nullptr;
};

TEST_F(ItemByText, TheFirstItemWithTheTextIsFoundWhateverTheCaseOfAToZ)
{
    struct Case {
        const wchar_t* text;
        int position;
    } cases[] = {{L"About", 0},           {L"about", 0},         {L"ABOUT", 0},         {L"&Open", 2},
                 {L"&OPEN", 2},           {L"Open", -1},         {L"&Open ", -1},       {L"\u00C4BOUT", 4},
                 {L"\u00E4bout", -1},     {L"\u00C4bout", 4},    {L"Save\tCtrl+S", 5},  {L"save\tctrl+s", 5},
                 {L"Save", -1},           {L"Recent [1-9]", 6},  {L"RECENT [1-9]", 6},  {L"Missing", -1},
                 {L"", 1}};
    for (const Case& c : cases)
        EXPECT_EQ(findMenuItemByText(menu, c.text), c.position) << testing::PrintToString(std::wstring(c.text));
}

TEST_F(ItemByText, ItemsOfTheHostsOwnMenusAreFound)
{
    EXPECT_EQ(findMenuItemByText(host.pluginsMenu, L"plugins admin..."), GetMenuItemCount(host.pluginsMenu) - 1);
    EXPECT_EQ(findMenuItemByText(host.menuBar, L"&view"), topLevelPosition(host.viewMenu));
    EXPECT_EQ(findMenuItemByText(host.viewMenu, L"Always on Top"), 0);
}

TEST_F(ItemByText, ALongTextIsComparedInItsFirst4095Characters)
{
    std::wstring longText(5000, L'x');
    // Varies every seventh character, so that the text is not one run of equal letters and a
    // comparison starting at the wrong place would show.
    for (size_t i = 0; i < longText.size(); i += 7)
        longText[i] = L'a' + (wchar_t)(i % 26);
    AppendMenuW(menu, MF_STRING, 10, longText.c_str());
    int position = GetMenuItemCount(menu) - 1;

    // The item's text is cut to 4095 characters when read, but the text looked for is not. So the
    // 4095-character beginning matches, while the full 5000, and also 4094 or 4096 characters, do
    // not.
    struct Case {
        std::wstring text;
        int position;
    } cases[] = {{longText.substr(0, 4095), position},
                 {longText, -1},
                 {longText.substr(0, 4094), -1},
                 {longText.substr(0, 4096), -1}};
    for (const Case& c : cases)
        EXPECT_EQ(findMenuItemByText(menu, c.text.c_str()), c.position) << "length " << c.text.size();

    // A text of exactly 4095 characters is read whole.
    std::wstring fitting = longText.substr(1, 4095);
    AppendMenuW(menu, MF_STRING, 11, fitting.c_str());
    // This text starts with "x" and the longer item with "a", so the search passes over that one
    // and reaches the item appended after it.
    EXPECT_EQ(findMenuItemByText(menu, fitting.c_str()), position + 1);
}

TEST_F(ItemByText, NullInvalidAndDestroyedMenusHoldNothing)
{
    HMENU destroyed = CreatePopupMenu();
    AppendMenuW(destroyed, MF_STRING, 1, L"About");
    DestroyMenu(destroyed);
    // Covers a null handle, a number that is no menu, a menu already destroyed and the all-ones
    // value.
    HMENU handles[] = {nullptr, (HMENU)(INT_PTR)0x7FFF1234, destroyed, (HMENU)(INT_PTR)-1};
    for (HMENU handle : handles)
        EXPECT_EQ(findMenuItemByText(handle, L"About"), -1) << handle;
    EXPECT_EQ(findMenuItemByText(menu, nullptr), -1);
}

TEST_F(MenuLookup, TheOwnSubMenuIsThePluginsEntryOfTheDisplayName)
{
    EXPECT_EQ(getOwnSubMenu(), host.plugin.popup);
}

TEST_F(MenuLookup, TheOwnSubMenuIsFoundOnlyUnderItsNameAndThePluginsMenu)
{
    // Both positions are taken before any text changes, since the second is found by the text that
    // is about to be replaced.
    int plugins = topLevelPosition(host.pluginsMenu);
    int own = findMenuItemByText(host.pluginsMenu, L"Aloftly");
    ASSERT_GE(own, 0);

    setItemText(host.pluginsMenu, own, L"ALOFTLY");
    EXPECT_EQ(getOwnSubMenu(), host.plugin.popup);
    setItemText(host.pluginsMenu, own, L"Aloftly (2)");
    EXPECT_EQ(getOwnSubMenu(), nullptr);
    // Puts the entry's own name back, so that the next failure can come only from the renamed
    // Plugins item: the own submenu is looked for beneath the menu that getPluginsMenu finds.
    setItemText(host.pluginsMenu, own, L"Aloftly");

    setItemText(host.menuBar, plugins, L"Plugins");
    EXPECT_EQ(getOwnSubMenu(), nullptr);
}

TEST_F(MenuLookup, WithoutTheVersionNameTheEmptyTextFindsOnlyASeparatorSoNoSubMenu)
{
    // A module without a version resource names itself "": that text matches the separator.
    pluginModule = nullptr;
    // The separator is the last item but one, just before "Plugins Admin...". Since it has no
    // submenu, the own submenu comes out null.
    EXPECT_EQ(findMenuItemByText(host.pluginsMenu, L""), GetMenuItemCount(host.pluginsMenu) - 2);
    EXPECT_EQ(getOwnSubMenu(), nullptr);
}

}  // namespace
