/*
 * Prepares, reads and compares settings files for the tests, and runs settings_probe.exe in
 * folders of their own. The profile functions of Windows may cache a file, so the INI readers drop
 * that cache before they read, and the helpers that write or delete drop it afterwards. A probe
 * run needs copyProbeInto first; runProbe then returns the lines of probe.out as a map. For
 * comparisons, readAsThePlatform takes the seven settings through the Windows calls, loadedFrom
 * turns them into the values a load should give, and expectRecord and expectFile check the live
 * record or a file against such values.
 */
#include "settings_support.h"
#include "test_host.h"
#include "host_utils/host_paths.h"
#include "plugin/settings.h"
#include <gtest/gtest.h>
#include <filesystem>
#include <vector>

namespace {

// Fixes this process's settings-file path before any test can: the first call decides it for good.
class InProcessPathEnvironment : public ::testing::Environment {
public:
    // The object is registered during static initialisation, and GoogleTest calls this later,
    // before the first test. The name differs from the DLL's, so the two never share a file.
    void SetUp() override { getPluginConfigFile(L"AloftlyInProcess"); }
};

::testing::Environment* const inProcessPath = ::testing::AddGlobalTestEnvironment(new InProcessPathEnvironment);

}

std::wstring pluginIniPath()
{
    return folderOfExe() + L"\\Plugins\\Config\\Aloftly.ini";
}

std::wstring inProcessIniPath()
{
    return folderOfExe() + L"\\Plugins\\Config\\AloftlyInProcess.ini";
}

// With the three names null, this call writes nothing and only makes Windows drop its cached copy
// of the file.
void forgetCachedIni(const std::wstring& path)
{
    WritePrivateProfileStringW(nullptr, nullptr, nullptr, path.c_str());
}

// The bytes go in unconverted, so a test controls line ends and encoding exactly. A failed ASSERT
// leaves only this function; the calling test carries on.
void writeFileBytes(const std::wstring& path, const std::string& bytes)
{
    // CREATE_ALWAYS fails on a read-only file, so a leftover attribute is cleared first. On a
    // missing file this call fails harmlessly.
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << narrow(path);
    DWORD written = 0;
    WriteFile(file, bytes.data(), (DWORD)bytes.size(), &written, nullptr);
    CloseHandle(file);
    EXPECT_EQ(written, bytes.size());
    forgetCachedIni(path);
}

// A file that can't be opened gives an empty string, the same as an empty file; use fileExists to
// tell them apart.
std::string readFileBytes(const std::wstring& path)
{
    std::string bytes;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return bytes;
    char chunk[4096];
    DWORD got = 0;
    // At the end of the file ReadFile succeeds with zero bytes, and that ends the loop.
    while (ReadFile(file, chunk, sizeof chunk, &got, nullptr) && got)
        bytes.append(chunk, got);
    CloseHandle(file);
    return bytes;
}

// True for a folder as well, since only the attributes are asked for.
bool fileExists(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// A file that isn't there is no failure, so fixtures can call this before anything has been
// written.
void deleteFile(const std::wstring& path)
{
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(path.c_str());
    forgetCachedIni(path);
}

std::wstring iniText(const std::wstring& path, const wchar_t* section, const wchar_t* key)
{
    forgetCachedIni(path);
    wchar_t text[1024] = L"";
    // The default text tells a missing key from one with an empty value.
    GetPrivateProfileStringW(section, key, L"<missing>", text, 1024, path.c_str());
    return text;
}

// Returns the lines of a section in file order, each ended by a newline; a missing section gives
// an empty string.
std::wstring iniSection(const std::wstring& path, const wchar_t* section)
{
    forgetCachedIni(path);
    std::vector<wchar_t> text(32768);
    DWORD length = GetPrivateProfileSectionW(section, text.data(), (DWORD)text.size(), path.c_str());
    std::wstring lines;
    // The buffer holds the lines one after another, each with its null: "Use=0", null,
    // "Opacity=5", null becomes "Use=0\nOpacity=5\n". The step of wcslen + 1 passes over that
    // null.
    for (const wchar_t* line = text.data(); line < text.data() + length && *line; line += wcslen(line) + 1)
        lines += std::wstring(line) + L"\n";
    return lines;
}

static std::wstring temporaryRoot()
{
    wchar_t temp[MAX_PATH] = L"";
    GetTempPathW(MAX_PATH, temp);
    return temp;
}

// The process id keeps programs running at the same time apart, and the counter does so for
// several folders in one process. Ids are reused, so anything left under the same name is removed
// before the folder is created.
TempFolder::TempFolder()
{
    static int count = 0;
    folder = temporaryRoot() + L"aloftly-" ALOFTLY_TEST_NAME L"-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
             std::to_wstring(++count);
    std::error_code error;
    std::filesystem::remove_all(folder, error);
    std::filesystem::create_directories(folder, error);
}

TempFolder::~TempFolder()
{
    // Read-only files would stay behind otherwise.
    std::error_code error;
    for (auto& entry : std::filesystem::recursive_directory_iterator(folder, error)) {
        SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
    }
    std::filesystem::remove_all(folder, error);
}

// A folder that already exists is no error; missing parents are created too.
void makeFolder(const std::wstring& path)
{
    std::error_code error;
    std::filesystem::create_directories(path, error);
    ASSERT_FALSE(error) << narrow(path);
}

// The probe takes its paths from where its own executable lies, so it has to be copied rather than
// run in place. The load-dll mode also needs the DLL beside it.
void copyProbeInto(const std::wstring& folder, bool withDll)
{
    ASSERT_TRUE(CopyFileW((folderOfExe() + L"\\settings_probe.exe").c_str(), (folder + L"\\settings_probe.exe").c_str(),
                          FALSE));
    if (withDll) {
        ASSERT_TRUE(CopyFileW(pluginPathBesideExe().c_str(), (folder + L"\\Aloftly.dll").c_str(), FALSE));
    }
}

// If the program can't be started, the map comes back empty, so even exitCode is missing.
// Otherwise exitCode is there along with whatever lines were found. The wait has no time limit.
std::map<std::wstring, std::wstring> runProbe(const std::wstring& folder, const std::wstring& arguments)
{
    std::map<std::wstring, std::wstring> found;
    std::wstring exe = folder + L"\\settings_probe.exe";
    // The quotes keep a folder name with blanks together as the first argument. CreateProcessW may
    // write into the command line, hence the string that can be changed.
    std::wstring commandLine = L"\"" + exe + L"\" " + arguments;
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(exe.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &startup,
                        &process)) {
        ADD_FAILURE() << "could not start " << narrow(exe);
        return found;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD exitCode = 0;
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    found[L"exitCode"] = std::to_wstring(exitCode);

    std::string bytes = readFileBytes(folder + L"\\probe.out");
    // The probe writes its wide characters as they lie in memory, without a byte order mark, so
    // the bytes are taken back the same way.
    std::wstring text((const wchar_t*)bytes.data(), bytes.size() / sizeof(wchar_t));
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(L'\n', start);
        if (end == std::wstring::npos)
            end = text.size();
        std::wstring line = text.substr(start, end - start);
        // Splits at the first equals sign only, so a value may contain more of them:
        // "path=C:\\a=b" gives the key path and the value C:\\a=b.
        size_t equals = line.find(L'=');
        if (equals != std::wstring::npos)
            found[line.substr(0, equals)] = line.substr(equals + 1);
        start = end + 1;
    }
    return found;
}

namespace {

struct SettingsKey {
    const wchar_t* section;
    const wchar_t* key;
    int defaultValue;
};

// The order is a contract: loadedFrom picks the numbers by position, with the opacity at 5. Moving
// a row without changing it there would mix up the settings.
const SettingsKey settingsKeys[7] = {
    {L"Options", L"StayOnTop", 0},           {L"Options", L"RememberState", 1},
    {L"Options", L"ShowToolBarButton", 1},   {L"Transparency", L"Use", 0},
    {L"Transparency", L"OnlyOnLoosingFocus", 0}, {L"Transparency", L"Opacity", 80},
    {L"Transparency", L"ShowToolbarIcon", 1},
};

}

PlatformReading readAsThePlatform(const std::wstring& path)
{
    PlatformReading reading;
    for (int i = 0; i < 7; i++) {
        const SettingsKey& key = settingsKeys[i];
        // iniText drops the cache first, so the number read next comes from the same state of the
        // file.
        reading.texts[i] = iniText(path, key.section, key.key);
        reading.numbers[i] = GetPrivateProfileIntW(key.section, key.key, key.defaultValue, path.c_str());
    }
    return reading;
}

// Flags become 0 or 1 while the opacity passes through unclamped. A text of -3 reads as
// 4294967293, which is not zero and so counts as 1.
SettingsValues loadedFrom(const PlatformReading& reading)
{
    const unsigned* n = reading.numbers;
    SettingsValues loaded = {n[0] != 0, n[1] != 0, n[2] != 0, n[3] != 0, n[4] != 0, n[5], n[6] != 0};
    // Comes after all the values are read, as it depends on two of them: StayOnTop=1 with
    // RememberState=0 gives 0 for both.
    if (!loaded.rememberState)
        loaded.stayOnTop = 0;
    return loaded;
}

// Builds text for failure messages, one line per key with what was read and the number made of it.
// Long texts are cut: 1000 characters show as the first 32 and "... (1000 read)".
std::string describe(const PlatformReading& reading)
{
    std::string text;
    for (int i = 0; i < 7; i++) {
        std::wstring shown = reading.texts[i];
        if (shown.size() > 32)
            shown = shown.substr(0, 32) + L"... (" + std::to_wstring(shown.size()) + L" read)";
        text += narrow(std::wstring(settingsKeys[i].key) + L"=" + shown + L" -> " +
                       std::to_wstring(reading.numbers[i]) + L"\n");
    }
    return text;
}

// Uses EXPECT throughout, so one run reports every field that differs.
void expectRecord(const SettingsValues& expected)
{
    EXPECT_EQ(settings.stayOnTop, expected.stayOnTop);
    EXPECT_EQ(settings.rememberState, expected.rememberState);
    EXPECT_EQ(settings.showToolBarButton, expected.showToolBarButton);
    EXPECT_EQ(settings.useTransparency, expected.useTransparency);
    EXPECT_EQ(settings.onlyOnLosingFocus, expected.onlyOnLosingFocus);
    EXPECT_EQ(settings.opacity, expected.opacity);
    EXPECT_EQ(settings.showTransparencyToolbarIcon, expected.showTransparencyToolbarIcon);
}

static std::wstring flagText(int flag)
{
    return flag ? L"1" : L"0";
}

void expectFile(const std::wstring& path, const SettingsValues& expected)
{
    EXPECT_EQ(iniText(path, L"Options", L"StayOnTop"), flagText(expected.stayOnTop));
    EXPECT_EQ(iniText(path, L"Options", L"RememberState"), flagText(expected.rememberState));
    EXPECT_EQ(iniText(path, L"Options", L"ShowToolBarButton"), flagText(expected.showToolBarButton));
    EXPECT_EQ(iniText(path, L"Transparency", L"Use"), flagText(expected.useTransparency));
    EXPECT_EQ(iniText(path, L"Transparency", L"OnlyOnLoosingFocus"), flagText(expected.onlyOnLosingFocus));
    // The cast matches the signed text in the file: an opacity of 4294967289 is expected as "-7".
    EXPECT_EQ(iniText(path, L"Transparency", L"Opacity"), std::to_wstring((int)expected.opacity));
    EXPECT_EQ(iniText(path, L"Transparency", L"ShowToolbarIcon"), flagText(expected.showTransparencyToolbarIcon));
}
