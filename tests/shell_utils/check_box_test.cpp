// Reading and setting check boxes of a real dialog, one of them a three-state box.
#include "host_utils/shell_utils.h"
#include "test_resources.h"
#include <gtest/gtest.h>

namespace {

// Returning TRUE for WM_INITDIALOG lets the dialog manager set the first focus; FALSE for the rest
// leaves them to its default handling.
INT_PTR CALLBACK plainDialogProc(HWND, UINT message, WPARAM, LPARAM)
{
    return message == WM_INITDIALOG;
}

class CheckBoxes : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A modeless dialog returns at once, and the check-box calls send their messages directly
        // to the controls, so the tests need no message loop.
        dialog = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_CHECKS), nullptr,
                                    plainDialogProc, 0);
        ASSERT_NE(dialog, nullptr);
    }
    void TearDown() override { DestroyWindow(dialog); }
    HWND dialog = nullptr;
};

TEST_F(CheckBoxes, ReadsOnlyTheCheckedStateAsChecked)
{
    struct {
        int id;
        UINT state;
        BOOL checked;
    } cases[] = {
        {IDC_THREE_STATE, BST_UNCHECKED, FALSE},
        {IDC_THREE_STATE, BST_CHECKED, TRUE},
        {IDC_THREE_STATE, BST_INDETERMINATE, FALSE},
        {IDC_TWO_STATE, BST_UNCHECKED, FALSE},
        {IDC_TWO_STATE, BST_CHECKED, TRUE},
    };
    for (auto& c : cases) {
        CheckDlgButton(dialog, c.id, c.state);
        // Confirms that the box really took the state; otherwise the FALSE expected for
        // BST_INDETERMINATE could come from a box that never entered it.
        ASSERT_EQ(IsDlgButtonChecked(dialog, c.id), c.state);
        EXPECT_EQ(isDlgButtonChecked(dialog, c.id), c.checked) << c.id << " in state " << c.state;
    }
}

TEST_F(CheckBoxes, SetsCheckedForAnyNonZeroValue)
{
    struct {
        int check;
        UINT state;
    } cases[] = {{1, BST_CHECKED}, {0, BST_UNCHECKED}, {2, BST_CHECKED}, {-1, BST_CHECKED}, {0, BST_UNCHECKED}};
    for (int id : {IDC_THREE_STATE, IDC_TWO_STATE}) {
        for (auto& c : cases) {
            // On a three-state box this start is neither expected result, so a setter that does
            // nothing fails. The value 2 must give BST_CHECKED, although BST_INDETERMINATE has
            // that number.
            CheckDlgButton(dialog, id, BST_INDETERMINATE);
            setDlgButtonCheck(dialog, id, c.check);
            EXPECT_EQ(IsDlgButtonChecked(dialog, id), c.state) << id << " with " << c.check;
        }
    }
}

TEST_F(CheckBoxes, MissingControlReadsAsNotChecked)
{
    // The read is repeated after the setter to show that setting an absent control changes
    // nothing.
    EXPECT_FALSE(isDlgButtonChecked(dialog, 999));
    setDlgButtonCheck(dialog, 999, 1);
    EXPECT_FALSE(isDlgButtonChecked(dialog, 999));
}

}  // namespace
