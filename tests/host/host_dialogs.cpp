// Driving modal windows from a test on the same thread: a thread timer fires inside the modal loop.
#include "test_host.h"

// Lets a test act on a modal dialog that blocks its own thread. onNextDialog stores an action and
// starts a thread timer; its ticks are dispatched by the dialog's own message loop, search the
// thread's windows for a visible dialog and hand it to the action. captureNextMessageBox builds on
// this to record a message box and press a button. Arm either one before the call that opens the
// dialog, since the statics hold a single pending action.
static std::function<void(HWND)> pendingAction;
static UINT_PTR dialogTimer = 0;
static int dialogTimerTicks = 0;

static BOOL CALLBACK findVisibleDialog(HWND window, LPARAM found)
{
    wchar_t className[64] = L"";
    GetClassNameW(window, className, 64);
    if (IsWindowVisible(window) && lstrcmpW(className, L"#32770") == 0) {
        *(HWND*)found = window;
        return FALSE;
    }
    return TRUE;
}

static void CALLBACK dialogTimerProc(HWND, UINT, UINT_PTR, DWORD)
{
    HWND dialog = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), findVisibleDialog, (LPARAM)&dialog);
    // Give up after about ten seconds, so that a test that shows nothing does not leave the timer behind.
    if (!dialog && ++dialogTimerTicks < 500)
        return;
    KillTimer(nullptr, dialogTimer);
    dialogTimer = 0;
    // Timer and pending action are cleared before the action runs, so the action may itself call
    // onNextDialog for a following dialog.
    std::function<void(HWND)> action;
    action.swap(pendingAction);
    if (dialog && action)
        action(dialog);
}

void onNextDialog(std::function<void(HWND dialog)> action)
{
    if (dialogTimer)
        KillTimer(nullptr, dialogTimer);
    pendingAction = std::move(action);
    dialogTimerTicks = 0;
    dialogTimer = SetTimer(nullptr, 0, 20, dialogTimerProc);
}

void captureNextMessageBox(CapturedMessageBox* box, int buttonToPress)
{
    *box = CapturedMessageBox();
    // The lambda keeps the pointer, so the box must outlive the wait for the dialog.
    onNextDialog([box, buttonToPress](HWND dialog) {
        box->shown = true;
        box->owner = GetWindow(dialog, GW_OWNER);
        box->caption = windowText(dialog);
        box->text = windowText(GetDlgItem(dialog, 0xFFFF));
        HICON icon = (HICON)SendDlgItemMessageW(dialog, 0x0440, STM_GETICON, 0, 0);
        static const LPCWSTR icons[] = {IDI_ERROR, IDI_INFORMATION, IDI_WARNING, IDI_QUESTION};
        for (LPCWSTR candidate : icons)
            if (icon && icon == LoadIconW(nullptr, candidate))
                box->icon = candidate;
        for (int id = IDOK; id <= IDCONTINUE; id++)
            if (GetDlgItem(dialog, id))
                box->buttons.push_back(id);
        // Posted, not sent, so this callback returns before the dialog handles the button.
        PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(buttonToPress, BN_CLICKED),
                     (LPARAM)GetDlgItem(dialog, buttonToPress));
    });
}
