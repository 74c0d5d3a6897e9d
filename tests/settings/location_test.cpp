// Where the settings file lies. The path is fixed once per process and depends on the host
// executable's folder, so each case runs settings_probe from a folder of its own.
#include "settings_support.h"
#include "test_host.h"
#include <gtest/gtest.h>
#include <shlobj.h>
#include <filesystem>

namespace {

std::wstring applicationDataFolder()
{
    wchar_t folder[MAX_PATH] = L"";
    SHGetSpecialFolderPathW(nullptr, folder, CSIDL_APPDATA, FALSE);
    return folder;
}

std::wstring applicationDataConfig()
{
    return applicationDataFolder() + L"\\Notepad++\\Plugins\\Config";
}

class ProbeFolder : public ::testing::Test {
protected:
    TempFolder folder;
    void placeProbe(bool withMarker, bool withDll = false)
    {
        copyProbeInto(folder.path(), withDll);
        if (withMarker)
            writeFileBytes(folder / L"doLocalConf.xml", "");
    }
};

TEST_F(ProbeFolder, TheMarkerBesideTheHostSelectsPluginsConfigBesideIt)
{
    placeProbe(true);
    auto report = runProbe(folder.path(), L"path Aloftly");
    EXPECT_EQ(report[L"local"], L"1");
    EXPECT_EQ(report[L"path"], folder / L"Plugins\\Config\\Aloftly.ini");
    EXPECT_FALSE(fileExists(folder / L"Plugins")) << "no folder is created";
}

TEST_F(ProbeFolder, WithoutTheMarkerTheApplicationDataFolderIsUsed)
{
    placeProbe(false);
    bool configExisted = fileExists(applicationDataConfig());
    auto report = runProbe(folder.path(), L"path Aloftly");
    EXPECT_EQ(report[L"local"], L"0");
    EXPECT_EQ(report[L"path"], applicationDataConfig() + L"\\Aloftly.ini");
    EXPECT_EQ(fileExists(applicationDataConfig()), configExisted) << "no folder is created";
}

TEST_F(ProbeFolder, ALaterCallWithAnotherNameReturnsTheFirstPath)
{
    placeProbe(true);
    auto report = runProbe(folder.path(), L"path First Second");
    EXPECT_EQ(report[L"path"], folder / L"Plugins\\Config\\First.ini");
    EXPECT_EQ(report[L"second"], report[L"path"]);
    EXPECT_EQ(report[L"samePointer"], L"1");
}

TEST_F(ProbeFolder, ANameWithAnExtensionGetsNoIni)
{
    placeProbe(true);
    auto report = runProbe(folder.path(), L"path Aloftly.cfg");
    EXPECT_EQ(report[L"path"], folder / L"Plugins\\Config\\Aloftly.cfg");
}

TEST(HostConfigFolder, AHostThatAnswersGivesItsFolder)
{
    // The probe's folder carries the marker, which must not matter once the host answers.
    struct Case {
        const wchar_t* answer;   // "-": the host leaves the buffer untouched
        const wchar_t* expected; // null: the marker rule's path
    } cases[] = {
        {L"C:\\HostConfig", L"C:\\HostConfig\\Aloftly.ini"},
        {L"C:\\HostConfig\\", L"C:\\HostConfig\\Aloftly.ini"},
        {L"C:\\Folder With Blanks\\plugins\\Config", L"C:\\Folder With Blanks\\plugins\\Config\\Aloftly.ini"},
        {L"\"\"", nullptr},
        // Too long for the name: the platform's join fails and empties the buffer, the extension stands alone.
        {L"C:\\aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
         L"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
         L"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
         L".ini"},
        {L"-", nullptr},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(narrow(test.answer));
        TempFolder folder;
        copyProbeInto(folder.path(), false);
        writeFileBytes(folder / L"doLocalConf.xml", "");
        std::wstring answer = test.answer;
        if (answer.find(L' ') != std::wstring::npos)
            answer = L"\"" + answer + L"\"";
        auto report = runProbe(folder.path(), L"host-path " + answer + L" Aloftly");
        EXPECT_EQ(report[L"exitCode"], L"0");
        EXPECT_EQ(report[L"path"], test.expected ? test.expected : folder / L"Plugins\\Config\\Aloftly.ini");
    }
}

TEST_F(ProbeFolder, TheDllKeepsItsSettingsBesideAMarkedHost)
{
    // The probe's host answers a folder of its own; the DLL asks before setInfo and so never hears it.
    placeProbe(true, true);
    makeFolder(folder / L"Plugins\\Config");
    makeFolder(folder / L"HostAnswer");
    auto report = runProbe(folder.path(), L"load-dll");
    EXPECT_EQ(report[L"started"], L"1");
    std::wstring ini = folder / L"Plugins\\Config\\Aloftly.ini";
    EXPECT_EQ(iniSection(ini, L"Options"), L"StayOnTop=0\nRememberState=1\nShowToolBarButton=1\n");
    EXPECT_FALSE(fileExists(folder / L"HostAnswer\\Aloftly.ini"));
}

TEST_F(ProbeFolder, TheDllOfAnUnmarkedHostKeepsItsSettingsInApplicationData)
{
    // The only test that writes into the application-data folder; it puts back what it found.
    placeProbe(false, true);
    std::wstring ini = applicationDataConfig() + L"\\Aloftly.ini";
    std::wstring createdFrom;
    for (const wchar_t* part : {L"\\Notepad++", L"\\Notepad++\\Plugins", L"\\Notepad++\\Plugins\\Config"}) {
        std::wstring path = applicationDataFolder() + part;
        if (!fileExists(path)) {
            if (createdFrom.empty())
                createdFrom = path;
            ASSERT_TRUE(CreateDirectoryW(path.c_str(), nullptr));
        }
    }
    bool hadFile = fileExists(ini);
    std::string previous = readFileBytes(ini);
    writeFileBytes(ini, "[Transparency]\r\nOpacity=64\r\n");

    auto report = runProbe(folder.path(), L"load-dll");
    EXPECT_EQ(report[L"started"], L"1");
    EXPECT_EQ(iniText(ini, L"Transparency", L"Opacity"), L"64");
    EXPECT_EQ(iniText(ini, L"Options", L"RememberState"), L"1");
    EXPECT_FALSE(fileExists(folder / L"Plugins"));

    if (hadFile)
        writeFileBytes(ini, previous);
    else
        deleteFile(ini);
    if (!createdFrom.empty()) {
        std::error_code error;
        std::filesystem::remove_all(createdFrom, error);
    }
}

}
