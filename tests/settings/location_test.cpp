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

// The check marks that the probe reports for the defaults, entries 0, 1, 2, 4, 5 and 7.
const wchar_t defaultChecks[] = L"011001";

// Puts back, when it ends, the application-data levels of the settings folder that were missing when it began.
class ApplicationDataLevels {
public:
    ApplicationDataLevels()
    {
        for (const wchar_t* part : {L"\\Notepad++", L"\\Notepad++\\Plugins", L"\\Notepad++\\Plugins\\Config"}) {
            std::wstring path = applicationDataFolder() + part;
            if (!fileExists(path)) {
                firstMissing = path;
                break;
            }
        }
    }
    ~ApplicationDataLevels()
    {
        if (firstMissing.empty())
            return;
        std::error_code error;
        std::filesystem::remove_all(firstMissing, error);
    }
    bool configMissing() const { return !firstMissing.empty(); }

private:
    std::wstring firstMissing;
};

// A folder below base whose path has exactly that many characters.
std::wstring folderOfLength(const std::wstring& base, size_t length)
{
    std::wstring path = base;
    while (path.size() < length) {
        size_t left = length - path.size();
        size_t take = left - 1 < 100 ? left - 1 : 100;
        if (left - 1 - take == 1)
            take--;   // the last part needs a character after its backslash
        path += L"\\" + std::wstring(take, L'd');
    }
    makeFolder(path);
    return path;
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
    // Answers of 247 characters and more: the full path has 259 characters with 247, the most that
    // fits; with 248 to 251 "\\Aloftly" fits and ".ini" does not; with 252 not even the name fits.
    const std::wstring fits = L"C:\\" + std::wstring(244, L'a');
    const std::wstring extensionTooLong = L"C:\\" + std::wstring(245, L'a');
    const std::wstring nameTooLong = L"C:\\" + std::wstring(250, L'a');
    const std::wstring byMarker = L"<the marker rule's path>";
    struct Case {
        std::wstring answer;   // "-": the host leaves the buffer untouched
        std::wstring expected;
    } cases[] = {
        {L"C:\\HostConfig", L"C:\\HostConfig\\Aloftly.ini"},
        {L"C:\\HostConfig\\", L"C:\\HostConfig\\Aloftly.ini"},
        {L"C:\\Folder With Blanks\\plugins\\Config", L"C:\\Folder With Blanks\\plugins\\Config\\Aloftly.ini"},
        {L"\"\"", byMarker},
        {fits, fits + L"\\Aloftly.ini"},
        // No path at all rather than the path of another file (".ini" alone, or the name without ".ini").
        {extensionTooLong, L""},
        {nameTooLong, L""},
        {L"-", byMarker},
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
        ASSERT_EQ(report.count(L"path"), 1u);
        EXPECT_EQ(report[L"path"], test.expected == byMarker ? folder / L"Plugins\\Config\\Aloftly.ini" : test.expected);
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
    EXPECT_EQ(iniSection(ini, L"Options"), defaultOptions);
    EXPECT_FALSE(fileExists(folder / L"HostAnswer\\Aloftly.ini"));
}

TEST_F(ProbeFolder, TheDllOfAnUnmarkedHostKeepsItsSettingsInApplicationData)
{
    // One of the two tests that write into the application-data folder; each puts back what it found.
    placeProbe(false, true);
    std::wstring ini = applicationDataConfig() + L"\\Aloftly.ini";
    ApplicationDataLevels levels;
    makeFolder(applicationDataConfig());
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
}

TEST(LongHostFolder, NothingIsReadOrWrittenWhenThePathDoesNotFit)
{
    // The length of a marked host's folder: with 232, "\\Plugins\\Config\\Aloftly.ini" makes the
    // path 259 characters long, the most that fits; with 233 to 236 the name fits and ".ini" does
    // not; from 237 on not even the name.
    struct Case {
        size_t length;
        bool fits;
    } cases[] = {{232, true}, {233, false}, {236, false}, {237, false}, {240, false}};
    // What a path cut short would name instead: the name without ".ini", or ".ini" in the Windows folder.
    const std::string bait = "[Options]\r\nRememberState=0\r\nShowToolBarButton=0\r\n"
                             "[Transparency]\r\nUse=1\r\nOnlyOnLoosingFocus=1\r\nShowToolbarIcon=0\r\n";
    wchar_t windows[MAX_PATH] = L"";
    GetWindowsDirectoryW(windows, MAX_PATH);
    const std::wstring looseIni = std::wstring(windows) + L"\\.ini";
    const bool hadLooseIni = fileExists(looseIni);
    const std::string looseIniBefore = readFileBytes(looseIni);

    for (const Case& test : cases) {
        SCOPED_TRACE(test.length);
        TempFolder base;
        std::wstring host = folderOfLength(base.path(), test.length);
        ASSERT_EQ(host.size(), test.length);
        makeFolder(host + L"\\Plugins\\Config");
        copyProbeInto(host, true);
        writeFileBytes(host + L"\\doLocalConf.xml", "");
        std::wstring noExtension = host + L"\\Plugins\\Config\\Aloftly";
        writeFileBytes(noExtension, bait);
        writeFileBytes(looseIni, bait);

        auto report = runProbe(host, L"load-dll");
        EXPECT_EQ(report[L"exitCode"], L"0");
        EXPECT_EQ(report[L"unloaded"], L"1");
        EXPECT_EQ(report[L"checks"], defaultChecks);
        EXPECT_EQ(readFileBytes(noExtension), bait);
        EXPECT_EQ(readFileBytes(looseIni), bait);
        std::wstring ini = host + L"\\Plugins\\Config\\Aloftly.ini";
        if (test.fits) {
            EXPECT_EQ(iniSection(ini, L"Options"), defaultOptions);
            EXPECT_EQ(iniSection(ini, L"Transparency"), defaultTransparency);
        } else {
            EXPECT_FALSE(fileExists(ini));
        }
    }

    if (hadLooseIni)
        writeFileBytes(looseIni, looseIniBefore);
    else
        deleteFile(looseIni);
}

TEST(MissingConfigFolder, TheDllMakesItBesideAMarkedHost)
{
    // A portable host made without Plugins, or with Plugins and no Config, as the host itself leaves it.
    for (bool withPlugins : {false, true}) {
        SCOPED_TRACE(withPlugins ? "Plugins without Config" : "no Plugins");
        TempFolder folder;
        copyProbeInto(folder.path(), true);
        writeFileBytes(folder / L"doLocalConf.xml", "");
        if (withPlugins)
            makeFolder(folder / L"Plugins");
        std::wstring config = folder / L"Plugins\\Config";

        auto report = runProbe(folder.path(), L"load-dll " + config);
        EXPECT_EQ(report[L"started"], L"1");
        EXPECT_EQ(report[L"watchedWhileLoaded"], L"0") << "loading makes nothing";
        EXPECT_EQ(iniSection(config + L"\\Aloftly.ini", L"Options"), defaultOptions);
        EXPECT_EQ(iniSection(config + L"\\Aloftly.ini", L"Transparency"), defaultTransparency);
    }
}

TEST(MissingConfigFolder, AFolderThatCannotBeMadeLeavesEverythingAsItWas)
{
    // A file where a folder of the path should be.
    for (const wchar_t* blocked : {L"Plugins", L"Plugins\\Config"}) {
        SCOPED_TRACE(narrow(blocked));
        TempFolder folder;
        copyProbeInto(folder.path(), true);
        writeFileBytes(folder / L"doLocalConf.xml", "");
        if (std::wstring(blocked) != L"Plugins")
            makeFolder(folder / L"Plugins");
        writeFileBytes(folder / blocked, "not a folder");

        auto report = runProbe(folder.path(), L"load-dll");
        EXPECT_EQ(report[L"exitCode"], L"0");
        EXPECT_EQ(report[L"unloaded"], L"1");
        EXPECT_EQ(readFileBytes(folder / blocked), "not a folder");
        EXPECT_FALSE(GetFileAttributesW((folder / blocked).c_str()) & FILE_ATTRIBUTE_DIRECTORY);
    }
}

TEST(MissingConfigFolder, TheDllMakesItInApplicationData)
{
    ApplicationDataLevels levels;
    if (!levels.configMissing())
        GTEST_SKIP() << narrow(applicationDataConfig()) << " exists already";
    TempFolder folder;
    copyProbeInto(folder.path(), true);

    auto report = runProbe(folder.path(), L"load-dll \"" + applicationDataConfig() + L"\"");
    EXPECT_EQ(report[L"started"], L"1");
    EXPECT_EQ(report[L"watchedWhileLoaded"], L"0") << "loading makes nothing";
    std::wstring ini = applicationDataConfig() + L"\\Aloftly.ini";
    EXPECT_EQ(iniSection(ini, L"Options"), defaultOptions);
    EXPECT_EQ(iniSection(ini, L"Transparency"), defaultTransparency);
    EXPECT_FALSE(fileExists(folder / L"Plugins"));
    deleteFile(ini);
}

TEST(MissingConfigFolder, AFolderThatTheHostNamesIsNotMade)
{
    // Only the fallback folders are made, below the host's folder or the application-data folder.
    TempFolder folder;
    copyProbeInto(folder.path(), false);
    writeFileBytes(folder / L"doLocalConf.xml", "");
    std::wstring answer = folder / L"HostAnswer\\Config";
    auto report = runProbe(folder.path(), L"host-save " + answer);
    EXPECT_EQ(report[L"exitCode"], L"0");
    EXPECT_EQ(report[L"path"], answer + L"\\Aloftly.ini");
    EXPECT_FALSE(fileExists(folder / L"HostAnswer"));
}

}
