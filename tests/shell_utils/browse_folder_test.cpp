// The folder dialog driven as a user would, under Wine's shell: select, OK, Cancel. Wine's dialog takes
// the tree's selection on OK and never reads its edit box, so a typed name (and with it the validation
// answer) is tested on the callback directly.
#include "host_utils/shell_utils.h"
#include "test_host.h"
#include <gtest/gtest.h>
#include <commctrl.h>
#include <shlobj.h>
#include <algorithm>
#include <string>
#include <vector>

namespace {

// How many times COM is initialised on this thread: undone and redone once for each level.
int comInitDepth()
{
    APTTYPE type;
    APTTYPEQUALIFIER qualifier;
    int depth = 0;
    while (depth < 100 && CoGetApartmentType(&type, &qualifier) == S_OK) {
        CoUninitialize();
        depth++;
    }
    for (int i = 0; i < depth; i++)
        CoInitialize(nullptr);
    return depth;
}

void pressButton(HWND dialog, int id)
{
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)GetDlgItem(dialog, id));
}

HWND childOfClass(HWND dialog, const wchar_t* className)
{
    return FindWindowExW(dialog, nullptr, className, nullptr);
}

BOOL CALLBACK collectTexts(HWND window, LPARAM texts)
{
    ((std::vector<std::wstring>*)texts)->push_back(windowText(window));
    return TRUE;
}

// Folders of this test program only: C:\aloftly-browse_folder_tests\first\inner, made once. Wine's dialog
// finds the initial folder by walking the tree, and that walk stops at a folder whose contents changed
// between the tree's look and the path's (the shared temporary folder, under a parallel test run):
// so the folders lie outside every folder that other programs write to, and stay put between tests.
class FolderDialog : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        for (const std::wstring& folder : {base(), first(), inner()})
            CreateDirectoryW(folder.c_str(), nullptr);
    }
    static void TearDownTestSuite()
    {
        for (const std::wstring& folder : {inner(), first(), base()})
            RemoveDirectoryW(folder.c_str());
    }
    static std::wstring base() { return std::wstring(L"C:\\aloftly-") + ALOFTLY_TEST_NAME; }
    static std::wstring first() { return base() + L"\\first"; }
    static std::wstring inner() { return first() + L"\\inner"; }

    void SetUp() override { ASSERT_TRUE(hostCreateWindow()); }
    void TearDown() override
    {
        onNextDialog([](HWND) {});
        hostShutdown();
    }
};

// Defined first, so that it makes the process's first call of the dialog.
TEST_F(FolderDialog, FirstCallInitialisesComAndLaterCallsDoNot)
{
    ASSERT_EQ(comInitDepth(), 0) << "nothing in this program initialised COM before";
    onNextDialog([](HWND dialog) { pressButton(dialog, IDCANCEL); });
    browseForFolder(host.mainWindow, first().c_str());
    int afterFirst = comInitDepth();
    EXPECT_GE(afterFirst, 1);

    // The shell's own dialog leaves the depth as it finds it, so any growth would be ours.
    BROWSEINFOW info = {};
    info.ulFlags = BIF_NEWDIALOGSTYLE;
    onNextDialog([](HWND dialog) { pressButton(dialog, IDCANCEL); });
    SHBrowseForFolderW(&info);
    ASSERT_EQ(comInitDepth(), afterFirst);

    onNextDialog([](HWND dialog) { pressButton(dialog, IDOK); });
    browseForFolder(host.mainWindow, first().c_str());
    onNextDialog([](HWND dialog) { pressButton(dialog, IDCANCEL); });
    browseForFolder(host.mainWindow, first().c_str());
    EXPECT_EQ(comInitDepth(), afterFirst);
}

TEST_F(FolderDialog, OpensOnTheInitialFolderAndOkChoosesIt)
{
    HWND owner = nullptr;
    std::vector<std::wstring> texts;
    onNextDialog([&](HWND dialog) {
        owner = GetWindow(dialog, GW_OWNER);
        EnumChildWindows(dialog, collectTexts, (LPARAM)&texts);
        pressButton(dialog, IDOK);
    });
    const wchar_t* chosen = browseForFolder(host.mainWindow, first().c_str());
    EXPECT_EQ(std::wstring(chosen), first());
    EXPECT_EQ(owner, host.mainWindow);
    EXPECT_NE(std::find(texts.begin(), texts.end(), L"Select folder"), texts.end()) << "the dialog's title line";
    EXPECT_NE(std::find(texts.begin(), texts.end(), L"first"), texts.end()) << "the selected folder's name";
}

TEST_F(FolderDialog, UserPicksASubfolderInTheTree)
{
    onNextDialog([](HWND dialog) {
        HWND tree = childOfClass(dialog, WC_TREEVIEWW);
        HTREEITEM selected = TreeView_GetSelection(tree);
        TreeView_Expand(tree, selected, TVE_EXPAND);
        TreeView_SelectItem(tree, TreeView_GetChild(tree, selected));
        pressButton(dialog, IDOK);
    });
    EXPECT_EQ(std::wstring(browseForFolder(host.mainWindow, first().c_str())), inner());
}

TEST_F(FolderDialog, CancelGivesEmptyTextEvenAfterAChoice)
{
    onNextDialog([](HWND dialog) { pressButton(dialog, IDOK); });
    const wchar_t* chosen = browseForFolder(host.mainWindow, inner().c_str());
    ASSERT_EQ(std::wstring(chosen), inner());
    onNextDialog([](HWND dialog) { pressButton(dialog, IDCANCEL); });
    const wchar_t* cancelled = browseForFolder(host.mainWindow, inner().c_str());
    EXPECT_EQ(cancelled, chosen) << "one buffer";
    EXPECT_EQ(std::wstring(cancelled), L"");
}

TEST_F(FolderDialog, ItemWithoutFileSystemPathGivesEmptyText)
{
    onNextDialog([](HWND dialog) {
        // "My Computer" has no path of its own; selected as the tree would, by its item list.
        PIDLIST_ABSOLUTE computer = nullptr;
        SHGetSpecialFolderLocation(nullptr, CSIDL_DRIVES, &computer);
        SendMessageW(dialog, BFFM_SETSELECTIONW, FALSE, (LPARAM)computer);
        CoTaskMemFree(computer);
        pressButton(dialog, IDOK);
    });
    EXPECT_EQ(std::wstring(browseForFolder(host.mainWindow, first().c_str())), L"");
}

// Records the selection requests that the callback sends to the dialog.
std::vector<LoggedMessage> selectionRequests;
LRESULT CALLBACK recordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == BFFM_SETSELECTIONW)
        selectionRequests.push_back({message, wParam, lParam});
    return DefWindowProcW(window, message, wParam, lParam);
}

TEST(BrowseFolderCallback, SelectsTheInitialPathAndKeepsTheDialogOpenOnlyForAFailedName)
{
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = recordingProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"AloftlyFolderDialogStandIn";
    RegisterClassW(&windowClass);
    HWND dialog = CreateWindowExW(0, windowClass.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  windowClass.hInstance, nullptr);
    ASSERT_NE(dialog, nullptr);
    const wchar_t* initialPath = L"C:\\windows";

    struct {
        UINT message;
        int result;
        size_t requests;
    } cases[] = {
        {BFFM_INITIALIZED, 0, 1},      {BFFM_SELCHANGED, 0, 0}, {BFFM_VALIDATEFAILEDA, 0, 0},
        {BFFM_VALIDATEFAILEDW, 1, 0}, {BFFM_IUNKNOWN, 0, 0},   {0, 0, 0},
        {WM_USER, 0, 0},
    };
    for (auto& c : cases) {
        selectionRequests.clear();
        EXPECT_EQ(browseFolderCallback(dialog, c.message, (LPARAM)L"typed", (LPARAM)initialPath), c.result)
            << c.message;
        ASSERT_EQ(selectionRequests.size(), c.requests) << c.message;
        if (c.requests) {
            EXPECT_EQ(selectionRequests[0].wParam, (WPARAM)TRUE);
            EXPECT_EQ(selectionRequests[0].lParam, (LPARAM)initialPath);
        }
    }
    DestroyWindow(dialog);
    UnregisterClassW(windowClass.lpszClassName, windowClass.hInstance);
}

}  // namespace
