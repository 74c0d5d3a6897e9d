// Finding the tab controls among the direct children of the test host's main window.
#include "host_utils/host_exports.h"
#include "host_utils/window_inspect.h"
#include "test_host.h"
#include <gtest/gtest.h>
#include <commctrl.h>
#include <vector>

namespace {

class TabControls : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The tab control's class has to be registered before a window of it can be created.
        // Registration lasts for the process, so once per suite is enough.
        INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_TAB_CLASSES};
        InitCommonControlsEx(&controls);
    }
    void SetUp() override
    {
        ASSERT_TRUE(hostCreateWindow());
        setInfo({host.mainWindow, host.editorMain, host.editorSecond});
    }
    void TearDown() override
    {
        // Clears the handles first, so that none to a destroyed window stays behind for the next
        // test.
        setInfo({});
        hostShutdown();
    }
    HWND child(const wchar_t* className, HWND parent = nullptr)
    {
        HWND window = CreateWindowExW(0, className, L"", WS_CHILD | WS_VISIBLE, 0, 0, 100, 30,
                                      parent ? parent : host.mainWindow, nullptr, GetModuleHandleW(nullptr), nullptr);
        EXPECT_NE(window, nullptr) << "class " << className;
        return window;
    }
    HWND tab(HWND parent = nullptr) { return child(WC_TABCONTROLW, parent); }

    // The main window's direct tab controls in the order in which EnumChildWindows visits them.
    static BOOL CALLBACK listDirectTabs(HWND window, LPARAM list)
    {
        wchar_t className[64] = L"";
        GetClassNameW(window, className, 64);
        // EnumChildWindows also visits grandchildren and deeper windows, hence the check of the
        // parent.
        if (lstrcmpiW(className, WC_TABCONTROLW) == 0 && GetParent(window) == host.mainWindow)
            ((std::vector<HWND>*)list)->push_back(window);
        return TRUE;
    }
    // Takes the expected order from Windows itself, because the order of enumeration need not be
    // the order of creation.
    std::vector<HWND> directTabsInVisitOrder()
    {
        std::vector<HWND> tabs;
        EnumChildWindows(host.mainWindow, listDirectTabs, (LPARAM)&tabs);
        return tabs;
    }
};

// A value that is neither null nor a handle made here. Outputs that began as null would hide a
// search that never writes them.
const HWND unset = (HWND)(UINT_PTR)0xBAD;

TEST_F(TabControls, NoneFoundWritesNullToBoth)
{
    HWND first = unset, second = unset;
    EXPECT_FALSE(findTabControls(&first, &second));
    EXPECT_EQ(first, nullptr);
    EXPECT_EQ(second, nullptr);
}

TEST_F(TabControls, OneFoundGoesToTheFirst)
{
    HWND only = tab();
    HWND first = unset, second = unset;
    // The result is true only when both are found, yet a single tab control is still handed out
    // through the first output.
    EXPECT_FALSE(findTabControls(&first, &second));
    EXPECT_EQ(first, only);
    EXPECT_EQ(second, nullptr);
}

TEST_F(TabControls, TwoFoundInVisitOrder)
{
    tab();
    child(L"Static");
    tab();
    std::vector<HWND> expected = directTabsInVisitOrder();
    ASSERT_EQ(expected.size(), 2u);
    HWND first = unset, second = unset;
    EXPECT_TRUE(findTabControls(&first, &second));
    EXPECT_EQ(first, expected[0]);
    EXPECT_EQ(second, expected[1]);
}

TEST_F(TabControls, OfThreeOrMoreTheFirstTwoAndRepeatedSearchesAgree)
{
    for (int i = 0; i < 4; i++)
        tab();
    std::vector<HWND> expected = directTabsInVisitOrder();
    ASSERT_EQ(expected.size(), 4u);
    // Each round has to give the same pair, which would fail if a search carried its count or its
    // finds over to the next.
    for (int round = 0; round < 3; round++) {
        HWND first = unset, second = unset;
        EXPECT_TRUE(findTabControls(&first, &second));
        EXPECT_EQ(first, expected[0]) << round;
        EXPECT_EQ(second, expected[1]) << round;
    }
}

TEST_F(TabControls, EnumerationEndsAtTheSecond)
{
    HWND a = tab(), b = tab(), c = tab();
    // The callback is called directly because the outputs of findTabControls can't show where the
    // enumeration stopped. The count goes from 0 to 0 for the editor, to 1 for a and to 2 for b,
    // and only the call that reaches 2 returns FALSE to end it.
    TabControlSearch search = {{nullptr, nullptr}, 0};
    EXPECT_TRUE(collectTabControlsProc(host.editorMain, (LPARAM)&search)) << "not a tab control";
    EXPECT_TRUE(collectTabControlsProc(a, (LPARAM)&search));
    EXPECT_FALSE(collectTabControlsProc(b, (LPARAM)&search));
    EXPECT_EQ(search.count, 2);
    EXPECT_EQ(search.found[0], a);
    EXPECT_EQ(search.found[1], b);
    // Called once more all the same, it keeps what it has.
    EXPECT_FALSE(collectTabControlsProc(c, (LPARAM)&search));
    EXPECT_EQ(search.count, 2);
    EXPECT_EQ(search.found[1], b);
}

TEST_F(TabControls, DeeperTabControlsArePassedOver)
{
    // One tab control lies below a plain child and one below an editor. The enumeration reaches
    // both, so only the test of the parent keeps them out.
    HWND panel = child(L"Static");
    HWND nested = tab(panel);
    HWND nestedInEditor = tab(host.editorMain);
    HWND direct = tab();
    HWND first = unset, second = unset;
    EXPECT_FALSE(findTabControls(&first, &second));
    EXPECT_EQ(first, direct);
    EXPECT_EQ(second, nullptr);
    TabControlSearch search = {{nullptr, nullptr}, 0};
    // Passing a window over has to return TRUE, or a nested tab control would end the search
    // before a direct one is reached.
    EXPECT_TRUE(collectTabControlsProc(nested, (LPARAM)&search));
    EXPECT_TRUE(collectTabControlsProc(nestedInEditor, (LPARAM)&search));
    EXPECT_EQ(search.count, 0);
}

// Adds no behaviour of its own, so windows of the classes below have nothing but their name in
// common with a tab control.
LRESULT CALLBACK plainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(window, message, wParam, lParam);
}

TEST_F(TabControls, ClassNameComparedWithoutRegardToCase)
{
    // A class of this program whose name differs only in case, beside others that merely resemble it.
    // Registered for this test only: later tests must get the real tab control again.
    struct LocalClasses {
        const wchar_t* names[3] = {L"SYSTABCONTROL32", L"SysTabControl", L"SysTabControl32x"};
        // A destructor does this because a failed ASSERT leaves the test early. The windows have
        // to go first, since Windows refuses to unregister a class that still has any.
        ~LocalClasses()
        {
            hostShutdown();
            for (const wchar_t* name : names)
                UnregisterClassW(name, GetModuleHandleW(nullptr));
        }
    } classes;
    for (const wchar_t* name : classes.names) {
        WNDCLASSW windowClass = {};
        windowClass.lpfnWndProc = plainProc;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = name;
        ASSERT_TRUE(RegisterClassW(&windowClass)) << name;
    }
    HWND upper = child(L"SYSTABCONTROL32");
    child(L"SysTabControl");
    child(L"SysTabControl32x");
    wchar_t className[64] = L"";
    // Confirms that the window came from the class registered here, which Windows looks up ahead
    // of the common controls' global one. Otherwise the test would only repeat the search for a
    // real tab control.
    RealGetWindowClassW(upper, className, 64);
    ASSERT_STREQ(className, L"SYSTABCONTROL32");

    HWND first = unset, second = unset;
    EXPECT_FALSE(findTabControls(&first, &second));
    EXPECT_EQ(first, upper);
    EXPECT_EQ(second, nullptr);
}

TEST_F(TabControls, SearchesBelowTheWindowThatHostDataNames)
{
    HWND panel = child(L"Static");
    HWND a = tab(panel), b = tab(panel);
    tab();
    // With the panel named as the main window, its two children become the direct ones and the tab
    // control beside it must not be found. The visit order helper lists the real main window's
    // children only, so either order is accepted.
    setInfo({panel, host.editorMain, host.editorSecond});
    HWND first = unset, second = unset;
    EXPECT_TRUE(findTabControls(&first, &second));
    EXPECT_TRUE((first == a && second == b) || (first == b && second == a));
}

}  // namespace
