// The save modes as the host sees them: the documents it was asked to activate and save, in order.
#include "test_host.h"
#include "host_documents.h"
#include "host_utils/host_exports.h"
#include "host_utils/save_modes.h"
#include <gtest/gtest.h>
#include <climits>
#include <stdio.h>
#include <string>
#include <vector>

namespace {

// Drives saveFiles and saveFilesByName against a simulated host and compares the recorded events
// and messages with expected lists. The fixture creates the host window, passes its handles to the
// code under test and keeps a pointer to the host's document record. A case fills that record,
// sets the focus where it matters, runs a save and then reads events, active view and log. The two
// routines agree in the modes that concern the current file or all files; for the files with a
// path, saveFiles walks the views by activation while saveFilesByName asks for names and activates
// nothing. The parameterised suites hold one row per situation.
typedef std::vector<std::wstring> Texts;
// Both save routines fit this signature, which lets one loop put them through the same checks.
typedef void (*SaveRoutine)(int);

enum class Focus { mainEditor, secondEditor, mainWindow, otherWindow, nowhere };

class SaveModes : public ::testing::Test {
protected:
    // The window has to exist before setInfo, because the handles given there are the ones the
    // save routines send to and compare the focus with. If creation fails, the assertion ends
    // SetUp before any of them is used.
    void SetUp() override
    {
        ASSERT_TRUE(hostCreateWindow());
        setInfo({host.mainWindow, host.editorMain, host.editorSecond});
        documents = &hostUseDocuments();
    }
    // Document handling stops while the window still exists. The extra window is destroyed here
    // because only cases that focus it create it.
    void TearDown() override
    {
        hostStopUsingDocuments();
        if (otherWindow)
            DestroyWindow(otherWindow);
        hostDestroyWindow();
    }

    // Moves the real keyboard focus, since getFocusedView depends on it. For Focus::nowhere the
    // target stays null: SetFocus(nullptr) takes the focus away and GetFocus then returns null, so
    // the same assertion covers that case. A failed assertion leaves only this helper, not the
    // calling test.
    void focusOn(Focus focus)
    {
        HWND target = nullptr;
        switch (focus) {
        case Focus::mainEditor: target = host.editorMain; break;
        case Focus::secondEditor: target = host.editorSecond; break;
        case Focus::mainWindow: target = host.mainWindow; break;
        case Focus::otherWindow:
            // Created on first use and kept for later calls in the same test. It is an EDIT
            // control that is none of the windows passed to setInfo, so it stands for focus
            // outside the host.
            if (!otherWindow)
                otherWindow = CreateWindowExW(0, L"EDIT", L"", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                                              nullptr, GetModuleHandleW(nullptr), nullptr);
            target = otherWindow;
            break;
        case Focus::nowhere: break;
        }
        SetFocus(target);
        ASSERT_EQ(GetFocus(), target) << "the focus must be where the case says";
    }

    // Two views holding documents with and without a path.
    void openTypicalDocuments()
    {
        documents->views[0] = {L"C:\\docs\\a.txt", L"new 1", L"D:\\b.md"};
        documents->views[1] = {L"C:\\docs\\c.txt", L"notes"};
        // The main view's current document is the bare name "new 1" and the second view's is
        // c.txt. Index 1 lies in the middle of three, so a walk that fails to restore it ends
        // visibly on another index.
        documents->current[0] = 1;
        documents->current[1] = 0;
    }

    // The numbers of the plugin messages that reached the main window, in order.
    Texts messagesSent()
    {
        // Turned into text so that a whole sequence can be compared with a Texts value in a single
        // expectation.
        Texts sent;
        for (const LoggedMessage& logged : host.log)
            sent.push_back(std::to_wstring(logged.message));
        return sent;
    }

    // Set once in SetUp. Several tests call hostUseDocuments again and go on using this pointer,
    // so it has to refer to the same record afterwards.
    HostDocuments* documents = nullptr;
    HWND otherWindow = nullptr;
};

TEST_F(SaveModes, FocusHelperReachesTheEditors)
{
    // The cases below rely on SetFocus working in the test host.
    focusOn(Focus::secondEditor);
    EXPECT_EQ(getFocusedView(), 1);
    focusOn(Focus::mainEditor);
    EXPECT_EQ(GetFocus(), host.editorMain);
    EXPECT_EQ(getFocusedView(), 0);
}

struct SharedModeCase {
    const char* label;
    int mode;
    // Selects the main view's current document: index 2, D:\b.md, when true, or index 1, "new 1",
    // when false.
    bool activeHasPath;
    Texts expected;
};

class SharedModes : public SaveModes, public ::testing::WithParamInterface<SharedModeCase> {};

TEST_P(SharedModes, BothRoutinesSendTheSame)
{
    const SharedModeCase& c = GetParam();
    for (SaveRoutine save : {saveFiles, saveFilesByName}) {
        // Starts each routine on a fresh record, so the second one's events are compared without
        // those of the first.
        hostUseDocuments();
        openTypicalDocuments();
        documents->current[0] = c.activeHasPath ? 2 : 1;
        save(c.mode);
        EXPECT_EQ(documents->events, c.expected);
        EXPECT_EQ(documents->activeView, 0) << "nothing is activated";
        EXPECT_EQ(documents->current[0], c.activeHasPath ? 2 : 1);
    }
}

// The bare-name rows show how the two current-file modes differ: with "new 1" active,
// saveModeCurrentFile still sends the save, while saveModeCurrentWithPath records no event.
INSTANTIATE_TEST_SUITE_P(
    Modes, SharedModes,
    ::testing::Values(SharedModeCase{"currentWithPath", saveModeCurrentFile, true, {L"save current D:\\b.md"}},
                      // Mode 0 leaves it to the host, which asks the user for a name.
                      SharedModeCase{"currentBareName", saveModeCurrentFile, false, {L"save current new 1"}},
                      SharedModeCase{"all", saveModeAllFiles, false, {L"save all"}},
                      SharedModeCase{"currentIfPathWithPath", saveModeCurrentWithPath, true,
                                     {L"save current D:\\b.md"}},
                      SharedModeCase{"currentIfPathBareName", saveModeCurrentWithPath, false, {}}),
    [](const ::testing::TestParamInfo<SharedModeCase>& info) { return std::string(info.param.label); });

TEST_F(SaveModes, ModeThreeOnABareNameOnlyAsksForThePath)
{
    for (SaveRoutine save : {saveFiles, saveFilesByName}) {
        hostUseDocuments();
        documents->views[0] = {L"new 1"};
        // Cleared right before the save, so the log holds just what the routine sends. The empty
        // event list alone could not show that the path request was the sole message.
        hostClearLog();
        save(saveModeCurrentWithPath);
        EXPECT_EQ(messagesSent(), Texts{std::to_wstring(NPPM_GETFULLCURRENTPATH)});
        EXPECT_TRUE(documents->events.empty());
    }
}

TEST_F(SaveModes, UnknownModesShowTheErrorAndSendNothing)
{
    for (SaveRoutine save : {saveFiles, saveFilesByName}) {
        // 4 is the number directly after mode three; the negative and extreme values check that
        // nothing outside the known modes slips through a comparison or a table.
        for (int mode : {4, -1, 100, INT_MIN, INT_MAX}) {
            hostUseDocuments();
            openTypicalDocuments();
            hostClearLog();
            CapturedMessageBox box;
            // Armed anew for each mode and before the save, because it applies to the next message
            // box only.
            captureNextMessageBox(&box);
            save(mode);
            EXPECT_TRUE(box.shown) << mode;
            EXPECT_EQ(box.text, L"Unknown save mode!");
            EXPECT_EQ(box.caption, L"ERROR");
            EXPECT_EQ(box.icon, IDI_ERROR);
            EXPECT_EQ(box.owner, host.mainWindow);
            EXPECT_EQ(box.buttons, std::vector<int>{IDOK});
            // An unknown mode is rejected before anything is asked of the host, not merely before
            // something is saved.
            EXPECT_TRUE(host.log.empty()) << mode;
            EXPECT_TRUE(documents->events.empty()) << mode;
        }
    }
}

struct WalkCase {
    const char* label;
    Texts mainView;
    // -1 stands for a view without a current document. The walk skips such a view even if it lists
    // documents.
    int mainCurrent;
    Texts secondView;
    int secondCurrent;
    Focus focus;
    Texts expected;
};

class WalkBothViews : public SaveModes, public ::testing::WithParamInterface<WalkCase> {};

TEST_P(WalkBothViews, ActivatesEachDocumentAndSavesThoseWithAPath)
{
    const WalkCase& c = GetParam();
    documents->views[0] = c.mainView;
    documents->current[0] = c.mainCurrent;
    documents->views[1] = c.secondView;
    documents->current[1] = c.secondCurrent;
    focusOn(c.focus);
    saveFiles(saveModeFilesWithPath);
    EXPECT_EQ(documents->events, c.expected);
}

const Texts mainDocs = {L"C:\\docs\\a.txt", L"new 1", L"D:\\b.md"};
const Texts secondDocs = {L"C:\\docs\\c.txt", L"notes"};
// Index 1 is "new 1", so it is activated but not saved. The last entry puts back the current index
// 1 after the walk has ended on index 2.
const Texts walkMain = {L"activate 0 0", L"save current C:\\docs\\a.txt", L"activate 0 1", L"activate 0 2",
                        L"save current D:\\b.md", L"activate 0 1"};
// The same pattern for two documents: "notes" at index 1 is activated without a save, then index 0
// is restored.
const Texts walkSecond = {L"activate 1 0", L"save current C:\\docs\\c.txt", L"activate 1 1", L"activate 1 0"};

// Takes the first list by value, so the shared constants stay unchanged. An empty list in either
// of the first two places stands for a skipped view, and the last list holds the final activation.
Texts join(Texts first, const Texts& second, const Texts& last)
{
    first.insert(first.end(), second.begin(), second.end());
    first.insert(first.end(), last.begin(), last.end());
    return first;
}

// Each view is restored after its own walk, and one more activation follows for the focused view.
// In onlyBareNames this gives indexes 0 and 1 for the walk, 0 for the restore and 0 again at the
// end, with no save between them.
INSTANTIATE_TEST_SUITE_P(
    Views, WalkBothViews,
    ::testing::Values(
        WalkCase{"focusOnMain", mainDocs, 1, secondDocs, 0, Focus::mainEditor,
                 join(walkMain, walkSecond, {L"activate 0 1"})},
        // The view that had the focus is activated last, whichever view was walked last.
        WalkCase{"focusOnSecond", mainDocs, 1, secondDocs, 0, Focus::secondEditor,
                 join(walkMain, walkSecond, {L"activate 1 0"})},
        WalkCase{"focusOnMainWindow", mainDocs, 1, secondDocs, 0, Focus::mainWindow,
                 join(walkMain, walkSecond, {L"activate 0 1"})},
        WalkCase{"focusOnOtherWindow", mainDocs, 1, secondDocs, 0, Focus::otherWindow,
                 join(walkMain, walkSecond, {L"activate 0 1"})},
        WalkCase{"focusNowhere", mainDocs, 1, secondDocs, 0, Focus::nowhere,
                 join(walkMain, walkSecond, {L"activate 0 1"})},
        WalkCase{"emptySecondView", mainDocs, 1, {}, 0, Focus::secondEditor, join(walkMain, {}, {L"activate 1 0"})},
        WalkCase{"secondViewWithoutCurrent", mainDocs, 1, secondDocs, -1, Focus::mainEditor,
                 join(walkMain, {}, {L"activate 0 1"})},
        // The final activation goes out even for a view that was skipped.
        WalkCase{"emptyMainView", {}, -1, secondDocs, 0, Focus::mainEditor, join({}, walkSecond, {L"activate 0 -1"})},
        WalkCase{"mainViewWithoutCurrent", mainDocs, -1, secondDocs, 0, Focus::secondEditor,
                 join({}, walkSecond, {L"activate 1 0"})},
        WalkCase{"noOpenDocument", {}, -1, {}, -1, Focus::mainEditor, {L"activate 0 -1"}},
        WalkCase{"onlyBareNames", {L"new 1", L"new 2"}, 0, {}, -1, Focus::mainEditor,
                 {L"activate 0 0", L"activate 0 1", L"activate 0 0", L"activate 0 0"}}),
    [](const ::testing::TestParamInfo<WalkCase>& info) { return std::string(info.param.label); });

// Stands in front of the host's main window during a walk and ends the program when far more documents are
// activated than any view holds: a count taken as unsigned would go on for four thousand million of them.
WNDPROC hostProcBehindGuard = nullptr;
// Kept at namespace scope because a window procedure has no place for test state. It lasts across
// cases, so each one resets it before its walk.
int activationsSeen = 0;

// Passes each message on to the procedure it replaced, so the host still answers and records as
// usual. The limit is far from normal use: with one view skipped, the longest walk here sends five
// activations, four for the main view and one at the end.
LRESULT CALLBACK activationGuardProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The counter rises only for activations, since the message is tested first. The 1000th still
    // goes through and the 1001st ends the process.
    if (message == NPPM_ACTIVATEDOC && ++activationsSeen > 1000) {
        fprintf(stderr, "the walk activated more than 1000 documents: a negative count was walked\n");
        fflush(stderr);
        // The program ends here without returning to the test runner, so the text flushed above
        // and the exit code are what explains the stop.
        ExitProcess(3);
    }
    return CallWindowProcW(hostProcBehindGuard, window, message, wParam, lParam);
}

struct NegativeCountCase {
    const char* label;
    LPARAM selector;          // the view whose count comes back negative
    // Where LRESULT has 64 bits, 0xFFFFFFFF is the positive number 4294967295, yet its row expects
    // a skipped view. The sign therefore has to be judged on the answer as a 32-bit int.
    LRESULT countAnswer;
    Texts expected;
};

class NegativeCounts : public SaveModes, public ::testing::WithParamInterface<NegativeCountCase> {};

TEST_P(NegativeCounts, TheViewIsSkippedAndTheOtherStillSaved)
{
    const NegativeCountCase& c = GetParam();
    openTypicalDocuments();
    // Overrides the count for one selector only. The documents stay in the view, so a skipped view
    // is due to the count and not to an empty list.
    documents->countAnswers[c.selector] = c.countAnswer;
    focusOn(Focus::mainEditor);
    activationsSeen = 0;
    // SetWindowLongPtrW returns the procedure it replaces, which the guard needs for forwarding.
    hostProcBehindGuard = (WNDPROC)SetWindowLongPtrW(host.mainWindow, GWLP_WNDPROC, (LONG_PTR)activationGuardProc);
    saveFiles(saveModeFilesWithPath);
    // Taken off straight after the walk, so TearDown destroys the window under the host's own
    // procedure.
    SetWindowLongPtrW(host.mainWindow, GWLP_WNDPROC, (LONG_PTR)hostProcBehindGuard);
    EXPECT_EQ(documents->events, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Counts, NegativeCounts,
    ::testing::Values(NegativeCountCase{"mainMinusOne", PRIMARY_VIEW, -1, join({}, walkSecond, {L"activate 0 1"})},
                      NegativeCountCase{"mainMostNegative", PRIMARY_VIEW, INT_MIN,
                                        join({}, walkSecond, {L"activate 0 1"})},
                      // A 32-bit count of all ones, as a host that answers in 32 bits gives -1.
                      NegativeCountCase{"mainAllOnes32", PRIMARY_VIEW, (LRESULT)0xFFFFFFFFu,
                                        join({}, walkSecond, {L"activate 0 1"})},
                      NegativeCountCase{"secondMinusOne", SECOND_VIEW, -1, join(walkMain, {}, {L"activate 0 1"})},
                      NegativeCountCase{"secondMostNegative", SECOND_VIEW, INT_MIN,
                                        join(walkMain, {}, {L"activate 0 1"})}),
    [](const ::testing::TestParamInfo<NegativeCountCase>& info) { return std::string(info.param.label); });

TEST_F(SaveModes, WalkAsksForTheSecondViewOnlyAfterRestoringTheMainView)
{
    openTypicalDocuments();
    hostClearLog();
    saveFiles(saveModeFilesWithPath);
    // Keeps counts, current-index requests and activations; path requests and saves between them
    // would shift the positions checked below.
    std::vector<LoggedMessage> order;
    for (const LoggedMessage& logged : host.log)
        if (logged.message == NPPM_GETNBOPENFILES || logged.message == NPPM_GETCURRENTDOCINDEX ||
            logged.message == NPPM_ACTIVATEDOC)
            order.push_back(logged);
    ASSERT_GE(order.size(), 3u);
    EXPECT_EQ(order[0].message, (UINT)NPPM_GETNBOPENFILES);
    EXPECT_EQ(order[0].lParam, PRIMARY_VIEW);
    EXPECT_EQ(order[1].message, (UINT)NPPM_GETCURRENTDOCINDEX);
    // Counts are asked with PRIMARY_VIEW and SECOND_VIEW, indexes with MAIN_VIEW and SUB_VIEW. The
    // two sets are numbered differently (PRIMARY_VIEW is 1, MAIN_VIEW is 0), so mixing them would
    // ask about the wrong view.
    EXPECT_EQ(order[1].lParam, MAIN_VIEW);
    // 0 also means "not found yet", which is unambiguous because entry 0 has just been checked to
    // be the main view's count.
    size_t secondCount = 0;
    size_t lastMainActivation = 0;
    for (size_t i = 0; i < order.size(); i++) {
        if (order[i].message == NPPM_GETNBOPENFILES && order[i].lParam == SECOND_VIEW)
            secondCount = i;
        if (order[i].message == NPPM_ACTIVATEDOC && order[i].wParam == MAIN_VIEW && !secondCount)
            lastMainActivation = i;
    }
    EXPECT_GT(secondCount, lastMainActivation);
    EXPECT_EQ(order[secondCount + 1].message, (UINT)NPPM_GETCURRENTDOCINDEX);
    EXPECT_EQ(order[secondCount + 1].lParam, SUB_VIEW);
}

TEST_F(SaveModes, WalkLeavesTheFocusedViewsDocumentActive)
{
    openTypicalDocuments();
    documents->current[1] = 1;
    focusOn(Focus::secondEditor);
    saveFiles(saveModeFilesWithPath);
    EXPECT_EQ(documents->activeView, 1);
    // The walk reached index 2 in this view, so 1 shows that it was restored although the focus
    // was in the other view.
    EXPECT_EQ(documents->current[0], 1);
    EXPECT_EQ(documents->current[1], 1);
    EXPECT_EQ(GetFocus(), host.editorSecond);
}

TEST_F(SaveModes, ByNameSavesBothViewsWithoutActivating)
{
    openTypicalDocuments();
    documents->activeView = 1;
    focusOn(Focus::secondEditor);
    saveFilesByName(saveModeFilesWithPath);
    // Names come in view order, main view first, and the bare names "new 1" and "notes" are left
    // out.
    EXPECT_EQ(documents->events,
              (Texts{L"save file C:\\docs\\a.txt", L"save file D:\\b.md", L"save file C:\\docs\\c.txt"}));
    EXPECT_EQ(documents->activeView, 1);
    EXPECT_EQ(documents->current[0], 1);
    EXPECT_EQ(documents->current[1], 0);
    EXPECT_EQ(GetFocus(), host.editorSecond);
    std::vector<LoggedMessage> counts = hostLoggedMessages(NPPM_GETNBOPENFILES);
    ASSERT_EQ(counts.size(), 1u);
    EXPECT_EQ(counts[0].lParam, ALL_OPEN_FILES);
    std::vector<LoggedMessage> names = hostLoggedMessages(NPPM_GETOPENFILENAMES);
    ASSERT_EQ(names.size(), 1u);
    // The three documents of the main view and the two of the second, bare names included:
    // filtering by path happens after the names arrive.
    EXPECT_EQ(names[0].lParam, 5);
}

struct ByNameCountCase {
    const char* label;
    LRESULT countAnswer;      // the host's answer to the count, whatever it holds
    LPARAM countSent;         // the count that goes with the names request
    Texts expected;
};

class ByNameCounts : public SaveModes, public ::testing::WithParamInterface<ByNameCountCase> {};

TEST_P(ByNameCounts, SavesOnlyNamesTheHostWrote)
{
    const ByNameCountCase& c = GetParam();
    openTypicalDocuments();
    documents->countAnswers[ALL_OPEN_FILES] = c.countAnswer;
    saveFilesByName(saveModeFilesWithPath);
    std::vector<LoggedMessage> names = hostLoggedMessages(NPPM_GETOPENFILENAMES);
    ASSERT_EQ(names.size(), 1u) << "the names are asked for even when there are none";
    EXPECT_EQ(names[0].lParam, c.countSent);
    // Even a request for zero names carries a real array pointer.
    EXPECT_NE(names[0].wParam, 0u);
    EXPECT_EQ(documents->events, c.expected);
}

// With a count of 2 the host gives a.txt and "new 1", and only the first has a path. With 9, five
// names are written and the other four buffers stay empty. A count of -3 is sent on as 0.
INSTANTIATE_TEST_SUITE_P(
    Counts, ByNameCounts,
    ::testing::Values(ByNameCountCase{"none", 0, 0, {}},
                      ByNameCountCase{"negative", -3, 0, {}},
                      ByNameCountCase{"fewerThanOpen", 2, 2, {L"save file C:\\docs\\a.txt"}},
                      // Buffers the host leaves alone read as empty names and are not saved.
                      ByNameCountCase{"moreThanOpen", 9, 9,
                                      {L"save file C:\\docs\\a.txt", L"save file D:\\b.md",
                                       L"save file C:\\docs\\c.txt"}}),
    [](const ::testing::TestParamInfo<ByNameCountCase>& info) { return std::string(info.param.label); });

TEST_F(SaveModes, ByNameWithNoOpenDocumentSavesNothing)
{
    saveFilesByName(saveModeFilesWithPath);
    // The log is not cleared first, so this also relies on SetUp leaving no message in it.
    EXPECT_EQ(messagesSent(), (Texts{std::to_wstring(NPPM_GETNBOPENFILES), std::to_wstring(NPPM_GETOPENFILENAMES)}));
    EXPECT_TRUE(documents->events.empty());
}

TEST(HasPath, ColonOrBackslashMeansAPath)
{
    // The rule looks at characters alone: a lone colon counts as a path, while docs/a.txt does not
    // because a forward slash is not considered. A null name gives 0.
    struct Case {
        const wchar_t* name;
        BOOL expected;
    } cases[] = {
        {L"C:\\docs\\a.txt", 1}, {L":", 1}, {L"\\", 1}, {L"C:a.txt", 1}, {L"\\\\server\\share\\a", 1},
        {L"", 0}, {L"new 1", 0}, {L"docs/a.txt", 0}, {nullptr, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hasPath(c.name), c.expected) << (c.name ? c.name : L"(null)");
}

TEST_F(SaveModes, ModifiedIsAskedOfTheFocusedEditor)
{
    // Two different values, neither of them 1, show which editor was asked and that its answer
    // comes back unchanged. Focus outside both editors falls to the main one, hence 7.
    host.documents[0].modified = 7;
    host.documents[1].modified = 3;
    struct Case {
        Focus focus;
        LRESULT expected;
    } cases[] = {
        {Focus::mainEditor, 7}, {Focus::secondEditor, 3}, {Focus::mainWindow, 7}, {Focus::otherWindow, 7},
        {Focus::nowhere, 7},
    };
    for (const Case& c : cases) {
        focusOn(c.focus);
        EXPECT_EQ(isCurrentDocumentModified(), c.expected) << (int)c.focus;
    }
    // The main document still reads 7 here, so a result of 0 can only come from the second editor.
    host.documents[1].modified = 0;
    focusOn(Focus::secondEditor);
    EXPECT_EQ(isCurrentDocumentModified(), 0);
}

}  // namespace
