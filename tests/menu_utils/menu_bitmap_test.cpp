// Putting bitmaps on menu items, by position and by command id, and taking them off.
#include "menu_support.h"
#include "host_utils/menu_utils.h"
#include "host_utils/plugin_globals.h"

namespace {

// pluginBitmap is not a member but the linked code's global, the bitmap that
// setMenuBitmapByPosition puts on an item. otherBitmap is a second one, so that a test can tell
// which of the two an item carries.
class MenuBitmaps : public HostMenus {
protected:
    void SetUp() override
    {
        HostMenus::SetUp();
        pluginBitmap = CreateBitmap(16, 16, 1, 32, nullptr);
        otherBitmap = CreateBitmap(16, 16, 1, 32, nullptr);
        ownPosition = findMenuItemByText(host.pluginsMenu, L"Aloftly");
        ASSERT_GE(ownPosition, 0);
    }
    void TearDown() override
    {
        // The handles are copied first, because HostMenus::TearDown sets pluginBitmap to null and
        // the bitmap could then no longer be deleted.
        HBITMAP bitmaps[] = {pluginBitmap, otherBitmap};
        HostMenus::TearDown();
        // The menus are gone with the window; only now may the bitmaps go.
        for (HBITMAP bitmap : bitmaps)
            DeleteObject(bitmap);
    }
    HBITMAP otherBitmap = nullptr;
    int ownPosition = -1;
};

// A failed query gives -1, which keeps it apart from null, the answer for an item that exists but
// has no bitmap.
HBITMAP bitmapOf(HMENU menu, UINT item, BOOL byPosition)
{
    MENUITEMINFOW info = {};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_BITMAP;
    if (!GetMenuItemInfoW(menu, item, byPosition, &info))
        return (HBITMAP)(INT_PTR)-1;
    return info.hbmpItem;
}

TEST_F(MenuBitmaps, ThePluginBitmapGoesOnTheItemAtThePosition)
{
    EXPECT_TRUE(setMenuBitmapByPosition(host.pluginsMenu, ownPosition));
    EXPECT_EQ(bitmapOf(host.pluginsMenu, ownPosition, TRUE), pluginBitmap);
    EXPECT_NE(bitmapOf(host.pluginsMenu, ownPosition + 1, TRUE), pluginBitmap);
}

TEST_F(MenuBitmaps, ByCommandIdTheBitmapReachesItemsOfSubmenus)
{
    // The item sits in the plugin's popup, one level below the menu passed here and two below the
    // menu bar used next. A lookup by command id descends into submenus, whereas one by position
    // stays in the given menu.
    EXPECT_TRUE(setMenuItemBitmap(host.pluginsMenu, commandIdOf(4), otherBitmap));
    EXPECT_EQ(bitmapOf(host.plugin.popup, commandIdOf(4), FALSE), otherBitmap);
    EXPECT_TRUE(setMenuItemBitmap(host.menuBar, commandIdOf(9), pluginBitmap));
    EXPECT_EQ(bitmapOf(host.plugin.popup, commandIdOf(9), FALSE), pluginBitmap);
    EXPECT_EQ(bitmapOf(host.plugin.popup, commandIdOf(0), FALSE), nullptr);
}

TEST_F(MenuBitmaps, ClearingTakesTheBitmapOffAndLeavesItToItsOwner)
{
    ASSERT_TRUE(setMenuBitmapByPosition(host.pluginsMenu, ownPosition));
    EXPECT_TRUE(clearMenuBitmapByPosition(host.pluginsMenu, ownPosition));
    EXPECT_EQ(bitmapOf(host.pluginsMenu, ownPosition, TRUE), nullptr);
    // GetObjectType returns 0 for a deleted handle, so this shows that clearing did not delete the
    // bitmap.
    EXPECT_EQ(GetObjectType(pluginBitmap), (DWORD)OBJ_BITMAP);
    // Clearing an item without a bitmap succeeds as well.
    EXPECT_TRUE(clearMenuBitmapByPosition(host.pluginsMenu, ownPosition));
}

TEST_F(MenuBitmaps, AbsentMenusPositionsAndIdsChangeNothing)
{
    // Gives one item a known bitmap; the last check finds it unchanged after all the calls that
    // must fail.
    ASSERT_TRUE(setMenuItemBitmap(host.pluginsMenu, commandIdOf(0), otherBitmap));
    HMENU destroyed = CreatePopupMenu();
    AppendMenuW(destroyed, MF_STRING, 1, L"About");
    DestroyMenu(destroyed);
    HMENU absentMenus[] = {nullptr, (HMENU)(INT_PTR)0x7FFF1234, destroyed};
    for (HMENU menu : absentMenus) {
        EXPECT_FALSE(setMenuBitmapByPosition(menu, 0)) << menu;
        EXPECT_FALSE(setMenuItemBitmap(menu, commandIdOf(0), pluginBitmap)) << menu;
        EXPECT_FALSE(clearMenuBitmapByPosition(menu, 0)) << menu;
    }
    int count = GetMenuItemCount(host.pluginsMenu);
    // Valid positions run from 0 to count - 1, so count itself is the first one past the end.
    for (int position : {count, count + 10, -1}) {
        EXPECT_FALSE(setMenuBitmapByPosition(host.pluginsMenu, position)) << position;
        EXPECT_FALSE(clearMenuBitmapByPosition(host.pluginsMenu, position)) << position;
    }
    EXPECT_FALSE(setMenuItemBitmap(host.pluginsMenu, 29999, pluginBitmap));
    EXPECT_EQ(bitmapOf(host.plugin.popup, commandIdOf(0), FALSE), otherBitmap);
}

}  // namespace
