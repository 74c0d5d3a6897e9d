// The command-table operations on the plugin's items of the host's menu bar, addressed by command id.
#include "menu_support.h"
#include "host_utils/host_exports.h"
#include "host_utils/menu_utils.h"
#include "host_utils/plugin_globals.h"
#include <algorithm>

namespace {

// Exercises the menu operations that take an index into the plugin's command table and change the
// item bearing that entry's command id, wherever it sits on the host's menu bar. The tests prepare
// and read the real Win32 menus directly, so a wrong answer from one operation cannot hide behind
// another. When no item or no menu is found, checkMenuItem answers -1 and the other operations
// that return a value answer false, with the menu left as it was.
class CommandTable : public HostMenus {};

// The item's type and id, read by position in the plugin's submenu (the fixture's items follow the DLL's).
MENUITEMINFOW itemAt(int position)
{
    MENUITEMINFOW info = {};
    // GetMenuItemInfoW fails unless the structure's size is filled in. The zeroed structure would
    // then come back unchanged.
    info.cbSize = sizeof(info);
    info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STATE;
    // TRUE selects by position, which still reaches an item after it has become a separator and
    // lost its command id.
    GetMenuItemInfoW(host.plugin.popup, position, TRUE, &info);
    return info;
}

int positionOf(int commandId)
{
    int count = GetMenuItemCount(host.plugin.popup);
    for (int position = 0; position < count; position++)
        if ((int)GetMenuItemID(host.plugin.popup, position) == commandId)
            return position;
    return -1;
}

TEST_F(CommandTable, CheckMenuItemSetsOrClearsTheMarkAndReturnsTheOldState)
{
    // Any nonzero check sets the mark, -7 and 2 included. The returned state is the one before the
    // call, so {1, true, true} returns MF_CHECKED and changes nothing.
    struct Case {
        int check;
        bool markBefore;
        bool markAfter;
    } cases[] = {{1, false, true}, {0, true, false}, {0, false, false}, {1, true, true}, {-7, false, true}, {2, false, true}};
    for (const Case& c : cases) {
        CheckMenuItem(host.menuBar, commandIdOf(4), MF_BYCOMMAND | (c.markBefore ? MF_CHECKED : MF_UNCHECKED));
        DWORD previous = checkMenuItem(4, c.check);
        EXPECT_EQ(previous, c.markBefore ? (DWORD)MF_CHECKED : (DWORD)MF_UNCHECKED) << "check " << c.check;
        EXPECT_EQ(isChecked(commandIdOf(4)), c.markAfter) << "check " << c.check;
        EXPECT_FALSE(isChecked(commandIdOf(5))) << "a neighbour changed";
    }
}

TEST_F(CommandTable, ToggleFlipsTheMarkAndReturnsTheNewState)
{
    // The toggle answers with the new state, unlike checkMenuItem, which answers with the old one.
    EXPECT_TRUE(toggleMenuItemCheck(1));
    EXPECT_TRUE(isChecked(commandIdOf(1)));
    EXPECT_FALSE(toggleMenuItemCheck(1));
    EXPECT_FALSE(isChecked(commandIdOf(1)));
    EXPECT_TRUE(toggleMenuItemCheck(1));
    EXPECT_TRUE(isChecked(commandIdOf(1)));
}

TEST_F(CommandTable, ToggleOfAnIdTheMenuDoesNotHoldReturnsFalseAndChangesNothing)
{
    funcItems[2]._cmdID = 29999;
    EXPECT_FALSE(toggleMenuItemCheck(2));
    // A toggle that kept its own record of the mark would answer true on one of the two calls;
    // false twice shows that it goes by the menu.
    EXPECT_FALSE(toggleMenuItemCheck(2));
    for (unsigned index = 0; index < (unsigned)commandCount; index++)
        EXPECT_FALSE(isChecked(commandIdOf(index))) << index;
}

TEST_F(CommandTable, EnableWritesTheWholeStateSoTheMarkGoes)
{
    struct Case {
        int enable;
        bool disabledBefore;
        bool disabledAfter;
    } cases[] = {{0, false, true}, {1, true, false}, {1, false, false}, {0, true, true}, {5, true, false}};
    for (const Case& c : cases) {
        EnableMenuItem(host.menuBar, commandIdOf(6), MF_BYCOMMAND | (c.disabledBefore ? MF_GRAYED : MF_ENABLED));
        // The mark is set anew for each case because the call under test wipes it. Code that wants
        // an item both enabled and marked must therefore enable it first and mark it afterwards.
        CheckMenuItem(host.menuBar, commandIdOf(6), MF_BYCOMMAND | MF_CHECKED);
        EXPECT_TRUE(enableMenuItem(6, c.enable)) << "enable " << c.enable;
        UINT state = stateOf(commandIdOf(6));
        EXPECT_EQ((state & MF_GRAYED) != 0, c.disabledAfter) << "enable " << c.enable;
        // Disabling through the function sets both bits, whereas the EnableMenuItem call above
        // sets MF_GRAYED alone.
        EXPECT_EQ((state & MF_DISABLED) != 0, c.disabledAfter) << "enable " << c.enable;
        EXPECT_FALSE(state & MF_CHECKED) << "enable " << c.enable;
    }
}

TEST_F(CommandTable, ASeparatorBearsIdZeroAndTheEntryFindsNoItemAfterwards)
{
    // The position is taken while the id can still be found; after the change a search by id no
    // longer leads to this item.
    int position = positionOf(commandIdOf(5));
    ASSERT_GE(position, 0);
    int countBefore = GetMenuItemCount(host.plugin.popup);
    EXPECT_TRUE(setMenuItemSeparator(5));

    MENUITEMINFOW item = itemAt(position);
    EXPECT_TRUE(item.fType & MFT_SEPARATOR);
    EXPECT_EQ(item.wID, 0u);
    // The item is converted in place, neither removed nor added, so the positions of its
    // neighbours hold.
    EXPECT_EQ(GetMenuItemCount(host.plugin.popup), countBefore);
    EXPECT_EQ(stateOf(commandIdOf(5)), (UINT)-1);

    // All four operations search by the entry's command id, which the menu no longer holds. A
    // separator therefore cannot be marked, enabled or turned back through them.
    EXPECT_EQ(checkMenuItem(5, 1), (DWORD)-1);
    EXPECT_FALSE(toggleMenuItemCheck(5));
    EXPECT_FALSE(enableMenuItem(5, 0));
    EXPECT_FALSE(setMenuItemSeparator(5));
    MENUITEMINFOW after = itemAt(position);
    EXPECT_EQ(after.fType, item.fType);
    EXPECT_EQ(after.fState, item.fState);
    EXPECT_EQ(after.wID, 0u);
}

// Counts every separator in the submenu, including those that were there before the test, so
// callers compare a count before with a count after.
int separatorsInSubmenu()
{
    int separators = 0;
    for (int position = 0; position < GetMenuItemCount(host.plugin.popup); position++)
        if (itemAt(position).fType & MFT_SEPARATOR)
            separators++;
    return separators;
}

struct SeparatorCase {
    // How many entries from the start of the table makeSeparators may look at.
    unsigned count;
    std::vector<unsigned> separators;   // the entries that become separators
};

class MakeSeparators : public HostMenus, public ::testing::WithParamInterface<SeparatorCase> {};

TEST_P(MakeSeparators, TurnsOnlyTheUnnamedEntriesBelowTheCount)
{
    const SeparatorCase& c = GetParam();
    int separatorsBefore = separatorsInSubmenu();
    makeSeparators(c.count);
    // Runs over the whole table and not just up to the count, so an unnamed entry beyond it is
    // shown to stay an ordinary item.
    for (unsigned index = 0; index < (unsigned)commandCount; index++) {
        bool separator = std::find(c.separators.begin(), c.separators.end(), index) != c.separators.end();
        EXPECT_EQ(stateOf(commandIdOf(index)) == (UINT)-1, separator) << "index " << index;
    }
    EXPECT_EQ(separatorsInSubmenu(), separatorsBefore + (int)c.separators.size());
}

// Entries 3 and 8 are the unnamed ones, and the counts sit on both sides of each: 3 stops just
// before entry 3 and 4 takes it in, as 8 and 9 do for entry 8.
INSTANTIATE_TEST_SUITE_P(Counts, MakeSeparators,
                         ::testing::Values(SeparatorCase{0, {}}, SeparatorCase{3, {}}, SeparatorCase{4, {3}},
                                           SeparatorCase{8, {3}}, SeparatorCase{9, {3, 8}},
                                           SeparatorCase{10, {3, 8}}));

TEST_F(CommandTable, BeforeSetInfoTheOperationsFindNoMenu)
{
    // Clears the stored window handles, and with them the way to the menu bar; the host's own
    // menus stay intact and can still be read.
    setInfo({});
    EXPECT_EQ(checkMenuItem(0, 1), (DWORD)-1);
    EXPECT_FALSE(toggleMenuItemCheck(0));
    EXPECT_FALSE(enableMenuItem(0, 0));
    EXPECT_FALSE(setMenuItemSeparator(0));
    makeSeparators(commandCount);
    for (unsigned index = 0; index < (unsigned)commandCount; index++)
        EXPECT_EQ(stateOf(commandIdOf(index)), (UINT)MF_UNCHECKED) << index;
}

TEST_F(CommandTable, TheOperationsReachTheHostsOwnItemsByCommandId)
{
    // The search by command id covers every submenu of the menu bar, the host's View menu too.
    funcItems[0]._cmdID = hostSide::IDM_VIEW_ALWAYSONTOP;
    // The id now belongs to an item of the host, so the toggle marks that one. A wrong _cmdID in
    // the table would change a host item in the same way.
    EXPECT_TRUE(toggleMenuItemCheck(0));
    EXPECT_TRUE(hostAlwaysOnTopChecked());
    EXPECT_EQ(checkMenuItem(0, 0), (DWORD)MF_CHECKED);
    EXPECT_FALSE(hostAlwaysOnTopChecked());
}

}  // namespace
