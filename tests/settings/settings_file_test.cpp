// The settings file as a user of the host sees it: what the real DLL reads at load and writes at unload.
#include "settings_support.h"
#include "test_host.h"
#include "plugin/settings.h"
#include <gtest/gtest.h>
#include <vector>

namespace {

// Loads the real DLL into this process. Every test starts without a settings file, so what it
// finds there was written by itself or by the DLL.
class PluginSettingsFile : public ::testing::Test {
protected:
    void SetUp() override { deleteFile(pluginIniPath()); }
    // Shutdown comes first because unloading writes the file; deleting it earlier would leave a
    // new one for the next test. Tests may end with the host still running and leave the unload to
    // this, and it also runs after tests that have already shut down.
    void TearDown() override
    {
        hostShutdown();
        deleteFile(pluginIniPath());
    }

    // One run of the host: load the DLL (the settings are read), then shut down (they are written).
    void runHostOnce()
    {
        ASSERT_TRUE(hostStart(pluginPathBesideExe().c_str()));
        hostShutdown();
        // Drops what Windows may have cached for the file, so that the checks after the run read
        // it from the disk.
        forgetCachedIni(pluginIniPath());
    }
};

// The check between start and shutdown separates the two halves: a missing file is not created by
// the load, only by the unload.
TEST_F(PluginSettingsFile, FirstStartLeavesTheDefaultsAndUnloadWritesAllSevenKeys)
{
    ASSERT_TRUE(hostStart(pluginPathBesideExe().c_str()));
    EXPECT_FALSE(fileExists(pluginIniPath())) << "loading only reads";
    hostShutdown();

    ASSERT_TRUE(fileExists(pluginIniPath()));
    EXPECT_EQ(iniSection(pluginIniPath(), L"Options"), defaultOptions);
    EXPECT_EQ(iniSection(pluginIniPath(), L"Transparency"), defaultTransparency);

    // Section names as written, in this order and no others.
    wchar_t names[256] = {};
    DWORD length = GetPrivateProfileSectionNamesW(names, 256, pluginIniPath().c_str());
    // The names come separated by nulls, so the expected text needs its length spelled out: 7 + 1
    // for Options and 12 + 1 for Transparency make 21. Without it the string would end after
    // Options.
    EXPECT_EQ(std::wstring(names, length), std::wstring(L"Options\0Transparency\0", 21));
}

// One case: the bytes put in the file before the load, and the values expected in it afterwards.
struct RoundTrip {
    const char* what;
    const char* file;
    SettingsValues written;   // what the file holds after unload
};

// The numbers follow the order of settingsKeys: three options, then use, only on losing focus,
// opacity and toolbar icon. Keys absent from the text come out as their defaults, 0, 1, 1, 0, 0,
// 80, 1. That is why StayOnTop=1 alone survives: the missing RememberState counts as 1. The
// opacity is unsigned, so -7 is held as 4294967289 and compared as "-7" again in expectFile.
const RoundTrip roundTrips[] = {
    {"every option away from its default",
     "[Options]\r\nStayOnTop=1\r\nRememberState=1\r\nShowToolBarButton=0\r\n"
     "[Transparency]\r\nUse=1\r\nOnlyOnLoosingFocus=1\r\nOpacity=35\r\nShowToolbarIcon=0\r\n",
     {1, 1, 0, 1, 1, 35, 0}},
    {"always on top without remembering the state loads as off", "[Options]\r\nStayOnTop=1\r\nRememberState=0\r\n",
     {0, 0, 1, 0, 0, 80, 1}},
    {"always on top with no RememberState key stays on", "[Options]\r\nStayOnTop=1\r\n", {1, 1, 1, 0, 0, 80, 1}},
    {"a flag of 5 is written back as 1",
     "[Options]\r\nShowToolBarButton=5\r\n[Transparency]\r\nUse=5\r\nShowToolbarIcon=-3\r\n", {0, 1, 1, 1, 0, 80, 1}},
    {"opacity 5 is not clamped", "[Transparency]\r\nOpacity=5\r\n", {0, 1, 1, 0, 0, 5, 1}},
    {"opacity 0", "[Transparency]\r\nOpacity=0\r\n", {0, 1, 1, 0, 0, 0, 1}},
    {"opacity 150", "[Transparency]\r\nOpacity=150\r\n", {0, 1, 1, 0, 0, 150, 1}},
    {"a negative opacity is written back as that number", "[Transparency]\r\nOpacity=-7\r\n",
     {0, 1, 1, 0, 0, (unsigned)-7, 1}},
};

// writeFileBytes replaces the whole file, so nothing carries over from one case to the next.
TEST_F(PluginSettingsFile, ValuesCarryThroughALoadAndAnUnload)
{
    for (const RoundTrip& trip : roundTrips) {
        SCOPED_TRACE(trip.what);
        writeFileBytes(pluginIniPath(), trip.file);
        runHostOnce();
        expectFile(pluginIniPath(), trip.written);
    }
}

// Opacity was there already and stays first; the other three keys follow it in the order they are
// written. A section that is missing altogether is created with its defaults.
TEST_F(PluginSettingsFile, KeysKeepTheirPlaceAndMissingOnesAreAppended)
{
    writeFileBytes(pluginIniPath(), "[Transparency]\r\nOpacity=5\r\n");
    runHostOnce();
    EXPECT_EQ(iniSection(pluginIniPath(), L"Transparency"),
              L"Opacity=5\nUse=0\nOnlyOnLoosingFocus=0\nShowToolbarIcon=1\n");
    EXPECT_EQ(iniSection(pluginIniPath(), L"Options"), defaultOptions);
}

// Each run reads what the one before it wrote, so a value that shifts a little on every save would
// show here.
TEST_F(PluginSettingsFile, ValuesSurviveManyRunsOfTheHost)
{
    writeFileBytes(pluginIniPath(), "[Transparency]\r\nUse=1\r\nOpacity=42\r\n");
    for (int run = 0; run < 3; run++)
        runHostOnce();
    EXPECT_EQ(iniText(pluginIniPath(), L"Transparency", L"Use"), L"1");
    EXPECT_EQ(iniText(pluginIniPath(), L"Transparency", L"Opacity"), L"42");
}

// Starts without a file, so each command flips a default: Use goes from 0 to 1 and ShowToolbarIcon
// from 1 to 0. The file is checked between the runs, then the check marks of a second load, which
// TearDown shuts down.
TEST_F(PluginSettingsFile, OptionsChangedFromTheMenuSurviveARestart)
{
    const int transparencyEntry = 4, transparencyButtonEntry = 7;
    ASSERT_TRUE(hostStart(pluginPathBesideExe().c_str()));
    SendMessageW(host.mainWindow, WM_COMMAND, hostCommandId(transparencyEntry), 0);
    SendMessageW(host.mainWindow, WM_COMMAND, hostCommandId(transparencyButtonEntry), 0);
    hostShutdown();
    forgetCachedIni(pluginIniPath());
    EXPECT_EQ(iniText(pluginIniPath(), L"Transparency", L"Use"), L"1");
    EXPECT_EQ(iniText(pluginIniPath(), L"Transparency", L"ShowToolbarIcon"), L"0");

    ASSERT_TRUE(hostStart(pluginPathBesideExe().c_str()));
    EXPECT_TRUE(hostMenuItemChecked(hostCommandId(transparencyEntry)));
    EXPECT_FALSE(hostMenuItemChecked(hostCommandId(transparencyButtonEntry)));
}

// Looks at the running host rather than the file: neither entry is checked, and the load has not
// made the host run its own always-on-top command.
TEST_F(PluginSettingsFile, AlwaysOnTopIsNotRestoredWithoutRememberState)
{
    const int stayOnTopEntry = 0, rememberStateEntry = 1;
    writeFileBytes(pluginIniPath(), "[Options]\r\nStayOnTop=1\r\nRememberState=0\r\n");
    ASSERT_TRUE(hostStart(pluginPathBesideExe().c_str()));
    EXPECT_FALSE(hostMenuItemChecked(hostCommandId(stayOnTopEntry)));
    EXPECT_FALSE(hostMenuItemChecked(hostCommandId(rememberStateEntry)));
    EXPECT_EQ(host.alwaysOnTopRuns, 0);
}

// Existing lines keep their order and missing keys go to the end of their section, after Comment.
// The handwritten line stands before the first section, where no key lookup reaches it, so it is
// sought in the raw bytes.
TEST_F(PluginSettingsFile, UnloadAddsMissingKeysAndKeepsTheFilesOtherLines)
{
    writeFileBytes(pluginIniPath(), "; written by hand\r\n[Options]\r\nStayOnTop=0\r\nComment=keep me\r\n"
                                    "[Other]\r\nKey=7\r\n");
    runHostOnce();
    EXPECT_EQ(iniSection(pluginIniPath(), L"Options"), std::wstring(L"StayOnTop=0\nComment=keep me\n"
                                                                     L"RememberState=1\nShowToolBarButton=1\n"));
    EXPECT_EQ(iniSection(pluginIniPath(), L"Transparency"), defaultTransparency);
    EXPECT_EQ(iniText(pluginIniPath(), L"Other", L"Key"), L"7");
    EXPECT_NE(readFileBytes(pluginIniPath()).find("; written by hand"), std::string::npos);
}

// This program's own copy of the settings code, on a file of its own, where the record can be read directly.
class SettingsRecord : public ::testing::Test {
protected:
    // The record is a global shared by all tests of this program, so it is reset along with the
    // file before and after each one.
    void SetUp() override
    {
        deleteFile(inProcessIniPath());
        settings = Settings();
    }
    void TearDown() override
    {
        deleteFile(inProcessIniPath());
        settings = Settings();
    }
};

// Loading must give the defaults without creating the file.
TEST_F(SettingsRecord, NoFileGivesTheDefaults)
{
    loadSettings();
    expectRecord(defaultValues);
    EXPECT_FALSE(fileExists(inProcessIniPath()));
}

TEST_F(SettingsRecord, AChangedRecordSurvivesASaveAndALoad)
{
    loadSettings();
    settings.stayOnTop = 1;
    settings.showToolBarButton = 0;
    settings.useTransparency = 1;
    settings.onlyOnLosingFocus = 1;
    // As a signed number this is -16, which is the text expected in the file. Reading it back must
    // restore the same 32 bits.
    settings.opacity = 0xFFFFFFF0u;
    settings.showTransparencyToolbarIcon = 0;
    saveSettings();
    forgetCachedIni(inProcessIniPath());

    // Wipes the record so that the values checked below can only have come from the file.
    settings = Settings();
    loadSettings();
    EXPECT_EQ(settings.stayOnTop, 1);
    EXPECT_EQ(settings.rememberState, 1);
    EXPECT_EQ(settings.showToolBarButton, 0);
    EXPECT_EQ(settings.useTransparency, 1);
    EXPECT_EQ(settings.onlyOnLosingFocus, 1);
    EXPECT_EQ(settings.opacity, 0xFFFFFFF0u);
    EXPECT_EQ(settings.showTransparencyToolbarIcon, 0);
    EXPECT_EQ(iniText(inProcessIniPath(), L"Transparency", L"Opacity"), L"-16");
}

TEST_F(SettingsRecord, StayOnTopWithoutRememberStateLoadsAsOff)
{
    writeFileBytes(inProcessIniPath(), "[Options]\r\nStayOnTop=1\r\nRememberState=0\r\n");
    loadSettings();
    EXPECT_EQ(settings.stayOnTop, 0);
    EXPECT_EQ(settings.rememberState, 0);
}

// There is no second load here, so the 1 in the file shows that saving itself turns 7 into 1.
TEST_F(SettingsRecord, AFlagThatIsNeitherZeroNorOneIsWrittenAsOne)
{
    loadSettings();
    settings.useTransparency = 7;
    saveSettings();
    EXPECT_EQ(iniText(inProcessIniPath(), L"Transparency", L"Use"), L"1");
}

}
