// Hostile settings files: the user may write anything into the INI file. What a value reads as
// is the platform's business (huge numbers, byte-order marks, odd lines), so each case takes it from
// the platform's profile functions, read before the plugin reads the file; on top of that the
// plugin's own rules must hold: a flag is 1 for any nonzero number, a missing key has its default,
// StayOnTop is off without RememberState, and what it writes back is its own format (0 or 1, the
// opacity as a signed decimal number). Every case runs twice: on this program's copy of the code,
// where the record is read directly, and through the real DLL in the test host, where the file
// after unload shows it. None may crash.
#include "settings_support.h"
#include "test_host.h"
#include "host_utils/host_paths.h"
#include "plugin/settings.h"
#include <gtest/gtest.h>
#include <string>

namespace {

std::string utf16(const std::string& ascii, bool byteOrderMark)
{
    std::string bytes = byteOrderMark ? "\xFF\xFE" : "";
    for (char c : ascii) {
        bytes += c;
        bytes += '\0';
    }
    return bytes;
}

std::string longLine(char c, size_t length)
{
    return std::string(length, c);
}

struct HostileFile {
    const char* what;
    std::string bytes;
};

const std::string allSeven = "[Options]\r\nStayOnTop=1\r\nRememberState=1\r\nShowToolBarButton=0\r\n"
                             "[Transparency]\r\nUse=1\r\nOnlyOnLoosingFocus=1\r\nOpacity=35\r\nShowToolbarIcon=0\r\n";

const HostileFile hostileFiles[] = {
    {"an empty file", ""},
    {"text instead of numbers",
     "[Options]\r\nStayOnTop=yes\r\nShowToolBarButton=off\r\n[Transparency]\r\nUse=on\r\nOpacity=high\r\n"},
    {"StayOnTop=1 with text for RememberState", "[Options]\r\nStayOnTop=1\r\nRememberState=never\r\n"},
    {"digits followed by text", "[Transparency]\r\nOpacity=55percent\r\n"},
    {"4294967295", "[Transparency]\r\nOpacity=4294967295\r\n"},
    {"a negative opacity", "[Transparency]\r\nOpacity=-20\r\n"},
    {"a negative flag", "[Options]\r\nRememberState=-1\r\nStayOnTop=-1\r\n"},
    {"flags beyond 1 (256 has no bit in the low byte)",
     "[Options]\r\nShowToolBarButton=2\r\n[Transparency]\r\nUse=7\r\nShowToolbarIcon=256\r\n"},
    {"2147483648", "[Transparency]\r\nOpacity=2147483648\r\n"},
    {"4294967296", "[Transparency]\r\nOpacity=4294967296\r\n"},
    {"a number of 20 digits", "[Transparency]\r\nOpacity=99999999999999999999\r\n"},
    {"hexadecimal", "[Transparency]\r\nOpacity=0x20\r\n"},
    {"blanks around the value", "[Transparency]\r\nOpacity =  42  \r\n"},
    {"an empty value", "[Transparency]\r\nOpacity=\r\n"},
    {"names in another case", "[options]\r\nstayontop=1\r\n[TRANSPARENCY]\r\nOPACITY=33\r\n"},
    {"a UTF-8 byte-order mark", "\xEF\xBB\xBF" + allSeven},
    {"UTF-16 with a byte-order mark", utf16(allSeven, true)},
    {"UTF-16 without a byte-order mark", utf16(allSeven, false)},
    {"a duplicated key", "[Transparency]\r\nOpacity=30\r\nOpacity=60\r\n"},
    {"a duplicated section", "[Transparency]\r\nOpacity=30\r\n[Transparency]\r\nOpacity=60\r\n"},
    {"keys outside any section", "StayOnTop=1\r\nOpacity=10\r\n"},
    {"the Options section missing", "[Transparency]\r\nUse=1\r\n"},
    {"sections spelt otherwise", "[Option]\r\nStayOnTop=1\r\n[Transparancy]\r\nOpacity=10\r\n"},
    {"a very long line before the sections", longLine(';', 200000) + "\r\n" + allSeven},
    {"a very long value", "[Transparency]\r\nOpacity=" + longLine('7', 100000) + "\r\nUse=1\r\n"},
    {"a very long key and section name",
     "[" + longLine('S', 70000) + "]\r\n" + longLine('K', 70000) + "=1\r\n[Transparency]\r\nOpacity=61\r\n"},
    {"bytes that are no text", std::string("\x00\x01\xFF[Options\x00]\r\n=\r\n==\r\n[\r\n]\r\n\x80\x81", 22)},
    {"only line feeds", "[Options]\nStayOnTop=1\n[Transparency]\nOpacity=12\n"},
};

class HostileSettingsFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        deleteFile(inProcessIniPath());
        deleteFile(pluginIniPath());
        settings = Settings();
    }
    void TearDown() override
    {
        hostShutdown();
        deleteFile(inProcessIniPath());
        deleteFile(pluginIniPath());
        settings = Settings();
    }
};

TEST_F(HostileSettingsFile, LoadsWhatTheProfileFunctionsGive)
{
    // The cases must reach each rule, whatever the platform makes of them.
    int flagsBeyondOne = 0, missingKeys = 0, stayOnTopDropped = 0;
    for (const HostileFile& file : hostileFiles) {
        SCOPED_TRACE(file.what);
        writeFileBytes(inProcessIniPath(), file.bytes);
        PlatformReading reading = readAsThePlatform(inProcessIniPath());
        SCOPED_TRACE(describe(reading));
        settings = Settings();
        loadSettings();
        expectRecord(loadedFrom(reading));

        for (int i = 0; i < 7; i++) {
            flagsBeyondOne += i != 5 && reading.numbers[i] > 1;
            missingKeys += reading.texts[i] == L"<missing>";
        }
        stayOnTopDropped += reading.numbers[0] != 0 && reading.numbers[1] == 0;
    }
    EXPECT_GT(flagsBeyondOne, 0);
    EXPECT_GT(missingKeys, 0);
    EXPECT_GT(stayOnTopDropped, 0);
}

TEST_F(HostileSettingsFile, TheDllWritesBackWhatItLoaded)
{
    for (const HostileFile& file : hostileFiles) {
        SCOPED_TRACE(file.what);
        writeFileBytes(pluginIniPath(), file.bytes);
        PlatformReading reading = readAsThePlatform(pluginIniPath());
        SCOPED_TRACE(describe(reading));
        ASSERT_TRUE(hostStart(pluginPathBesideExe().c_str()));
        hostShutdown();
        expectFile(pluginIniPath(), loadedFrom(reading));
    }
}

TEST_F(HostileSettingsFile, AUtf16FileStaysUtf16)
{
    writeFileBytes(pluginIniPath(), utf16("[Transparency]\r\nOpacity=44\r\n", true));
    ASSERT_TRUE(hostStart(pluginPathBesideExe().c_str()));
    hostShutdown();
    std::string bytes = readFileBytes(pluginIniPath());
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
    EXPECT_NE(bytes.find(utf16("Opacity=44", false)), std::string::npos);
    EXPECT_NE(bytes.find(utf16("StayOnTop=0", false)), std::string::npos);
}

TEST_F(HostileSettingsFile, ADuplicatedKeyKeepsItsSecondLine)
{
    writeFileBytes(inProcessIniPath(), "[Transparency]\r\nOpacity=30\r\nOpacity=60\r\n");
    loadSettings();
    settings.opacity = 45;
    saveSettings();
    std::string bytes = readFileBytes(inProcessIniPath());
    EXPECT_NE(bytes.find("Opacity=45"), std::string::npos);
    EXPECT_NE(bytes.find("Opacity=60"), std::string::npos);
    forgetCachedIni(inProcessIniPath());
    settings = Settings();
    loadSettings();
    EXPECT_EQ(settings.opacity, 45u);
}

TEST_F(HostileSettingsFile, AReadOnlyFileIsRead)
{
    // Wine running as root writes into a read-only file all the same; elsewhere the write fails.
    // Either way the file holds what was loaded, and the DLL gets through its unload.
    writeFileBytes(pluginIniPath(), "[Transparency]\r\nUse=1\r\nOpacity=30\r\n");
    ASSERT_TRUE(SetFileAttributesW(pluginIniPath().c_str(), FILE_ATTRIBUTE_READONLY));
    ASSERT_TRUE(hostStart(pluginPathBesideExe().c_str()));
    hostShutdown();
    EXPECT_EQ(iniText(pluginIniPath(), L"Transparency", L"Use"), L"1");
    EXPECT_EQ(iniText(pluginIniPath(), L"Transparency", L"Opacity"), L"30");
}

TEST_F(HostileSettingsFile, AFileThatCannotBeWrittenIsReadAndLeftAsItWas)
{
    // Held open by another program that lets others read it but not write it.
    const std::string content = "[Transparency]\r\nUse=1\r\nOpacity=30\r\n";
    for (const std::wstring& path : {inProcessIniPath(), pluginIniPath()})
        writeFileBytes(path, content);
    HANDLE locks[2];
    int count = 0;
    for (const std::wstring& path : {inProcessIniPath(), pluginIniPath()}) {
        locks[count] = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(locks[count], INVALID_HANDLE_VALUE);
        count++;
    }

    loadSettings();
    EXPECT_EQ(settings.useTransparency, 1);
    EXPECT_EQ(settings.opacity, 30u);
    settings.opacity = 90;
    saveSettings();

    ASSERT_TRUE(hostStart(pluginPathBesideExe().c_str()));
    hostShutdown();

    for (HANDLE lock : locks)
        CloseHandle(lock);
    EXPECT_EQ(readFileBytes(inProcessIniPath()), content);
    EXPECT_EQ(readFileBytes(pluginIniPath()), content);
}

TEST_F(HostileSettingsFile, AFolderInsteadOfTheFileGivesTheDefaults)
{
    ASSERT_TRUE(CreateDirectoryW(inProcessIniPath().c_str(), nullptr));
    loadSettings();
    expectRecord(defaultValues);
    saveSettings();
    EXPECT_TRUE(GetFileAttributesW(inProcessIniPath().c_str()) & FILE_ATTRIBUTE_DIRECTORY);
    RemoveDirectoryW(inProcessIniPath().c_str());
}

TEST(HostileFolder, WritingIntoAMissingFolderCreatesNothing)
{
    TempFolder folder;
    std::wstring file = folder / L"missing\\Aloftly.ini";
    writeIniInt(L"Options", L"StayOnTop", 1, file.c_str());
    EXPECT_FALSE(fileExists(folder / L"missing"));
}

}
