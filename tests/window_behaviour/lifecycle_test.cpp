// Loading and unloading: the subclass of the host's main window and the settings written at detach.
#include "plugin_session.h"

namespace {

// Takes the plugin through load, ready, shutdown and unload in the simulated host, and at each
// stage compares the main window's procedure, the messages the host logged and the settings file.
// The tests share the global host. A full start is hostCreateWindow, hostLoadPlugin,
// hostBuildToolbar and hostShowAndReady, in that order, and a test spells the steps out when it
// has to look at the state between them. The window's procedure is noted before the plugin loads,
// because that value is the measure for both the subclass and its removal.
class Lifecycle : public PluginSession {};

LONG_PTR windowProcedure()
{
    return GetWindowLongPtrW(host.mainWindow, GWLP_WNDPROC);
}

// Asks the loader which module's image holds the address, so the test needs no knowledge of the
// plugin's function. The lookup must not add a reference to the DLL: one more would keep it loaded
// after the host frees it.
bool insidePlugin(LONG_PTR address)
{
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       (LPCWSTR)address, &module);
    // An address in no module leaves module null, which would otherwise match a plugin handle that
    // is null too.
    return module && module == host.plugin.module;
}

TEST_F(Lifecycle, ReadySubclassesTheMainWindowOnce)
{
    ASSERT_TRUE(hostCreateWindow());
    LONG_PTR hostProcedure = windowProcedure();
    ASSERT_TRUE(hostLoadPlugin(pluginPathBesideExe().c_str()));
    hostBuildToolbar();
    EXPECT_EQ(windowProcedure(), hostProcedure) << "no subclass before ready";
    hostShowAndReady();
    LONG_PTR subclass = windowProcedure();
    EXPECT_NE(subclass, hostProcedure);
    EXPECT_TRUE(insidePlugin(subclass));

    // A second ready keeps the first subclass and runs the rest again.
    SendMessageW(host.mainWindow, WM_COMMAND, hostSide::IDM_VIEW_ALWAYSONTOP, 0);
    // The second ready sends its request only because entry 0 is on here. With it off the count
    // below would be 0.
    ASSERT_TRUE(entryChecked(0));
    hostClearLog();
    hostNotify(hostSide::NPPN_READY);
    EXPECT_EQ(windowProcedure(), subclass);
    EXPECT_EQ(hostLoggedMessages(hostSide::NPPM_MENUCOMMAND).size(), 1u)
        << "stayOnTop is set, so the request goes again";
    EXPECT_EQ(hostLoggedMessages(hostSide::NPPM_SETMENUITEMCHECK).size(), 6u);
    // The host's command is still counted once per choice.
    bool before = entryChecked(0);
    // One command must flip entry 0 once. Were the window subclassed twice, two flips would bring
    // the entry back to where it was.
    SendMessageW(host.mainWindow, WM_COMMAND, hostSide::IDM_VIEW_ALWAYSONTOP, 0);
    EXPECT_NE(entryChecked(0), before);
}

// The plugin does not look at the sender of the ready notification: from any window it sets
// everything up, as from the host's main window.
TEST_F(Lifecycle, ReadyFromAnotherWindowIsActedOnAllTheSame)
{
    HWND stranger = CreateWindowExW(0, L"STATIC", L"another program's window", WS_POPUP, 0, 0, 10, 10, nullptr,
                                    nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(stranger, nullptr);
    struct {
        const char* sender;
        // The editor's handle is read only when the notification goes out, after this round has
        // created its windows, so the table holds a flag in its place.
        bool editor;
        HWND window;
    } cases[] = {{"the main editor window", true, nullptr}, {"another program's window", false, stranger},
                 {"a handle of no window", false, (HWND)(UINT_PTR)0x7FFF0}};
    for (auto& c : cases) {
        // Both options are on so that each effect of ready can be seen: entries 0 and 4 checked,
        // one run of the host's command, and a translucent window.
        writeSettingsFile({{L"Options", L"StayOnTop", L"1"}, {L"Transparency", L"Use", L"1"}});
        ASSERT_TRUE(hostCreateWindow());
        LONG_PTR hostProcedure = windowProcedure();
        ASSERT_TRUE(hostLoadPlugin(pluginPathBesideExe().c_str()));
        hostBuildToolbar();
        // Shown by hand, since hostShowAndReady would send a ready of its own and the subclass
        // would be there before the sender under test is heard.
        ShowWindow(host.mainWindow, SW_SHOW);
        hostPumpMessages();
        hostClearLog();
        hostNotify(hostSide::NPPN_READY, c.editor ? host.editorMain : c.window);

        EXPECT_TRUE(insidePlugin(windowProcedure())) << c.sender << ": no subclass";
        EXPECT_NE(windowProcedure(), hostProcedure) << c.sender;
        EXPECT_EQ(hostLoggedMessages(hostSide::NPPM_SETMENUITEMCHECK).size(), 6u) << c.sender;
        EXPECT_TRUE(entryChecked(0)) << c.sender;
        EXPECT_TRUE(entryChecked(4)) << c.sender;
        EXPECT_EQ(host.alwaysOnTopRuns, 1) << c.sender;
        // The file gives no opacity, so the default of 80 percent applies: 80 * 255 / 100 = 204.
        EXPECT_EQ(windowAlpha(), 204) << c.sender;
        MENUITEMINFOW info = {};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_BITMAP;
        ASSERT_TRUE(GetMenuItemInfoW(host.menuBar, hostCommandId(9), FALSE, &info));
        EXPECT_NE(info.hbmpItem, nullptr) << c.sender << ": no bitmap on the entries";
        hostShutdown();
    }
    DestroyWindow(stranger);
}

TEST_F(Lifecycle, ReadyWithoutStayOnTopSendsNoRequest)
{
    ASSERT_TRUE(hostCreateWindow());
    ASSERT_TRUE(hostLoadPlugin(pluginPathBesideExe().c_str()));
    hostBuildToolbar();
    hostClearLog();
    hostShowAndReady();
    EXPECT_TRUE(hostLoggedMessages(hostSide::NPPM_MENUCOMMAND).empty());
}

TEST_F(Lifecycle, ShutdownInTheHostsOrderWritesAllSevenKeys)
{
    start();
    hostShutdown();
    // These are the defaults, as nothing was changed in the session. The key names must keep the
    // spelling of the settings file, OnlyOnLoosingFocus included, or the lookup misses.
    struct {
        const wchar_t* section;
        const wchar_t* key;
        const wchar_t* value;
    } expected[] = {
        {L"Options", L"StayOnTop", L"0"},        {L"Options", L"RememberState", L"1"},
        {L"Options", L"ShowToolBarButton", L"1"}, {L"Transparency", L"Use", L"0"},
        {L"Transparency", L"OnlyOnLoosingFocus", L"0"}, {L"Transparency", L"Opacity", L"80"},
        {L"Transparency", L"ShowToolbarIcon", L"1"},
    };
    for (auto& e : expected)
        EXPECT_EQ(readSetting(e.section, e.key), e.value) << narrow(e.key);
}

TEST_F(Lifecycle, UnloadWhileTheWindowLivesGivesItsProcedureBack)
{
    ASSERT_TRUE(hostCreateWindow());
    LONG_PTR hostProcedure = windowProcedure();
    ASSERT_TRUE(hostLoadPlugin(pluginPathBesideExe().c_str()));
    hostBuildToolbar();
    hostShowAndReady();
    // Changes one setting from its default of 0, so the 1 read at the end must come from the save
    // at detach.
    PluginSession::choose(4);
    hostUnloadPlugin();
    // The DLL has to be really gone, or the messages below would not show that the window manages
    // without its code.
    EXPECT_EQ(GetModuleHandleW(L"Aloftly.dll"), nullptr);
    EXPECT_EQ(windowProcedure(), hostProcedure);
    // The window goes on working without the plugin.
    SendMessageW(host.mainWindow, WM_COMMAND, hostSide::IDM_VIEW_ALWAYSONTOP, 0);
    SendMessageW(host.mainWindow, WM_ACTIVATEAPP, FALSE, 0);
    SendMessageW(host.mainWindow, WM_ACTIVATEAPP, TRUE, 0);
    EXPECT_TRUE(hostAlwaysOnTopChecked());
    hostPumpMessages();
    EXPECT_TRUE(IsWindow(host.mainWindow));
    EXPECT_EQ(readSetting(L"Transparency", L"Use"), L"1");
}

TEST_F(Lifecycle, DetachWithoutReadySavesAndRestoresNothing)
{
    // 42 differs from the default of 80, so finding it afterwards shows that the value was loaded
    // and not replaced by the default.
    writeSettingsFile({{L"Transparency", L"Opacity", L"42"}});
    ASSERT_TRUE(hostCreateWindow());
    LONG_PTR hostProcedure = windowProcedure();
    ASSERT_TRUE(hostLoadPlugin(pluginPathBesideExe().c_str()));
    hostUnloadPlugin();
    EXPECT_EQ(windowProcedure(), hostProcedure);
    EXPECT_EQ(readSetting(L"Transparency", L"Opacity"), L"42");
    EXPECT_EQ(readSetting(L"Options", L"StayOnTop"), L"0");
}

// The body is empty because a thread's start and end are enough to make the loader call each DLL's
// entry point.
DWORD WINAPI idleThread(void*)
{
    return 0;
}

TEST_F(Lifecycle, ThreadsComingAndGoingChangeNothing)
{
    start({{L"Transparency", L"Use", L"1"}});
    hostClearLog();
    for (int i = 0; i < 3; i++) {
        HANDLE thread = CreateThread(nullptr, 0, idleThread, nullptr, 0, nullptr);
        ASSERT_NE(thread, nullptr);
        // The loader's calls for the ending thread are done before its handle is signalled, so
        // both have happened when the wait returns.
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
    }
    EXPECT_TRUE(host.log.empty());
    EXPECT_EQ(windowAlpha(), 204);
}

} // namespace
