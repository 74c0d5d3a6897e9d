// Recognising the host's tab and editor context menus by the command ids their items carry, on
// popup menus built here beside the test host's own menu bar.
#include "host_utils/host_exports.h"
#include "host_utils/window_inspect.h"
#include "test_host.h"
#include <gtest/gtest.h>
#include <vector>

namespace {

const UINT tabIds[] = {41003, 41005, 41009, 41014, 41017, 41018, 42028, 42033};
const UINT editIds[] = {42001, 42002, 42005, 42006, 42016, 42017, 42035, 42036, 44042};
const UINT submenuItem = 0xFFFFFFFF;   // stands for an item that opens a submenu
const UINT separatorItem = 0;

// A popup menu whose items carry the given ids, in order.
HMENU buildMenu(const std::vector<UINT>& ids)
{
    HMENU menu = CreatePopupMenu();
    for (UINT id : ids) {
        if (id == submenuItem)
            AppendMenuW(menu, MF_POPUP, (UINT_PTR)CreatePopupMenu(), L"More");
        else if (id == separatorItem)
            AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        else
            AppendMenuW(menu, MF_STRING, id, L"Item");
    }
    return menu;
}

class ContextMenus : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(hostCreateWindow());
        setInfo({host.mainWindow, host.editorMain, host.editorSecond});
    }
    void TearDown() override
    {
        for (HMENU menu : built)
            DestroyMenu(menu);
        setInfo({});
        hostShutdown();
    }
    HMENU menu(const std::vector<UINT>& ids)
    {
        built.push_back(buildMenu(ids));
        return built.back();
    }
    std::vector<HMENU> built;
};

TEST_F(ContextMenus, MoreThanThreeMatchingItemsAreNeeded)
{
    struct {
        std::vector<UINT> ids;
        BOOL tab;
        BOOL edit;
    } cases[] = {
        {{}, FALSE, FALSE},
        {{41003, 41005, 41009}, FALSE, FALSE},
        {{41003, 41005, 41009, 41014}, TRUE, FALSE},
        {{tabIds[0], tabIds[1], tabIds[2], tabIds[3], tabIds[4], tabIds[5], tabIds[6], tabIds[7]}, TRUE, FALSE},
        {{42001, 42002, 42005}, FALSE, FALSE},
        {{42001, 42002, 42005, 44042}, FALSE, TRUE},
        {{editIds[0], editIds[1], editIds[2], editIds[3], editIds[4], editIds[5], editIds[6], editIds[7], editIds[8]},
         FALSE, TRUE},
        // Others' ids and separators in between do not count and do not stop the count.
        {{41003, 41001, 41005, separatorItem, 41009, 22000, 41014}, TRUE, FALSE},
        {{41001, 41002, 41004, 41006, 42003, 42004, 42007, 44043}, FALSE, FALSE},
        // One id on several items counts each time.
        {{41003, 41003, 41003, 41003}, TRUE, FALSE},
        {{42016, 42016, 42016}, FALSE, FALSE},
        {{42016, 42016, 42016, 42016}, FALSE, TRUE},
        // Items that open a submenu never count.
        {{submenuItem, submenuItem, submenuItem, 41003, 41005, 41009}, FALSE, FALSE},
        {{submenuItem, 42001, submenuItem, 42002, 42005, submenuItem, 42006}, FALSE, TRUE},
        // The two tests are independent.
        {{41003, 41005, 41009, 41014, 42001, 42002, 42005, 42006}, TRUE, TRUE},
        {{41003, 41005, 41009, 42001, 42002, 42005, 42006}, FALSE, TRUE},
    };
    int row = 0;
    for (auto& c : cases) {
        HMENU popup = menu(c.ids);
        EXPECT_EQ(isTabContextMenu(popup), c.tab) << "row " << row;
        EXPECT_EQ(isEditContextMenu(popup), c.edit) << "row " << row;
        row++;
    }
}

TEST_F(ContextMenus, InvalidOrNullMenuIsNeither)
{
    HMENU destroyed = buildMenu({41003, 41005, 41009, 41014, 42001, 42002, 42005, 42006});
    DestroyMenu(destroyed);
    for (HMENU invalid : {(HMENU) nullptr, destroyed, (HMENU)(UINT_PTR)0x5a5a}) {
        EXPECT_FALSE(isTabContextMenu(invalid));
        EXPECT_FALSE(isEditContextMenu(invalid));
    }
}

TEST_F(ContextMenus, SubmenusOfTheHostsMenuBarAreNeither)
{
    // Give every top-level submenu of the bar enough of both sets.
    int count = GetMenuItemCount(host.menuBar);
    ASSERT_GT(count, 0);
    for (int i = 0; i < count; i++) {
        HMENU sub = GetSubMenu(host.menuBar, i);
        ASSERT_NE(sub, nullptr);
        for (UINT id : {41003, 41005, 41009, 41014, 42001, 42002, 42005, 42006})
            AppendMenuW(sub, MF_STRING, id, L"Item");
        EXPECT_FALSE(isTabContextMenu(sub)) << i;
        EXPECT_FALSE(isEditContextMenu(sub)) << i;
    }
    // A popup of the plugins menu lies one level deeper: it is not excluded.
    HMENU nested = buildMenu({41003, 41005, 41009, 41014});
    AppendMenuW(host.pluginsMenu, MF_POPUP, (UINT_PTR)nested, L"Nested");
    EXPECT_TRUE(isTabContextMenu(nested));
}

TEST_F(ContextMenus, WithoutAMenuBarTheCountAloneDecides)
{
    HMENU file = GetSubMenu(host.menuBar, 0);
    for (UINT id : {41003, 41005, 41009, 41014})
        AppendMenuW(file, MF_STRING, id, L"Item");
    ASSERT_FALSE(isTabContextMenu(file));

    SetMenu(host.mainWindow, nullptr);
    EXPECT_TRUE(isTabContextMenu(file));
    EXPECT_FALSE(isEditContextMenu(file));
    EXPECT_TRUE(isEditContextMenu(menu({42035, 42036, 42035, 42036})));
    EXPECT_FALSE(isTabContextMenu(menu({41017, 41018, 42028})));
    SetMenu(host.mainWindow, host.menuBar);
    EXPECT_FALSE(isTabContextMenu(file));
}

TEST_F(ContextMenus, MenusOfAnotherWindowAreNotExcluded)
{
    // Only the host's main window's bar counts; hostData names that window.
    HMENU file = GetSubMenu(host.menuBar, 0);
    for (UINT id : {41003, 41005, 41009, 41014})
        AppendMenuW(file, MF_STRING, id, L"Item");
    setInfo({host.editorMain, host.editorMain, host.editorSecond});
    EXPECT_TRUE(isTabContextMenu(file));
}

}  // namespace
