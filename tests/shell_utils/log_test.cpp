// The log file: two-line entries in text mode, stamped with the local time in the asctime form.
#include "host_utils/shell_utils.h"
#include "test_host.h"
#include <gtest/gtest.h>
#include <stdlib.h>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::string readBytes(const std::wstring& path)
{
    std::ifstream file(path.c_str(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Each character as the byte of the same value, as the log file holds texts up to U+00FF.
std::string latin1Bytes(const std::wstring& text)
{
    // Narrowing keeps the low byte, so this fits only characters up to U+00FF; U+0100 would turn
    // into a zero byte.
    return std::string(text.begin(), text.end());
}

std::vector<std::string> splitCrLf(const std::string& bytes)
{
    std::vector<std::string> lines;
    size_t start = 0;
    // Only the full pair separates lines: "a\r\nb\r\n" gives "a", "b" and "", while a bare "\n"
    // stays inside its line, so an entry written without text-mode translation fails the line
    // counts.
    for (size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(bytes.substr(start, end - start));
    lines.push_back(bytes.substr(start));   // what follows the last line end: empty for a whole file
    return lines;
}

std::string logTime(__time64_t when)
{
    wchar_t text[logTimeTextSize];
    if (!formatLogTime(when, text))
        return "";
    std::string line = latin1Bytes(text);
    return line.substr(0, line.size() - 1);   // without the line end
}

class LogFile : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Fixed expectations for the time texts.
        _putenv("TZ=UTC0");
        // Makes the C runtime take over the changed TZ; without UTC the expected texts would
        // depend on the machine's time zone.
        _tzset();
    }
    void SetUp() override
    {
        folder = folderOfExe() + L"\\log_files";
        CreateDirectoryW(folder.c_str(), nullptr);
        path = folder + L"\\entries.log";
        // An interrupted run may have left the file, and since entries are appended, its lines
        // would upset the counts.
        DeleteFileW(path.c_str());
    }
    void TearDown() override
    {
        DeleteFileW(path.c_str());
        RemoveDirectoryW(folder.c_str());
    }
    std::wstring folder;
    std::wstring path;
};

// The cases cover a day padded with a space and hours padded with a zero, then both sides of the
// signed 32-bit limit, 2147483647. 4294967296 is 2 to the power 32, which would wrap to 0 and read
// as 1970 if the time were cut to 32 bits.
TEST_F(LogFile, TimeTextInTheAsctimeForm)
{
    struct {
        long long when;
        const char* text;
    } cases[] = {
        {0, "Thu Jan  1 00:00:00 1970\n"},
        {1709802303, "Thu Mar  7 09:05:03 2024\n"},
        {2147483647, "Tue Jan 19 03:14:07 2038\n"},
        {2147483648LL, "Tue Jan 19 03:14:08 2038\n"},
        {2208988800LL, "Sun Jan  1 00:00:00 2040\n"},
        {4102444799LL, "Thu Dec 31 23:59:59 2099\n"},
        {4294967296LL, "Sun Feb  7 06:28:16 2106\n"},
    };
    for (auto& c : cases) {
        wchar_t text[logTimeTextSize];
        ASSERT_TRUE(formatLogTime(c.when, text)) << c.when;
        EXPECT_EQ(latin1Bytes(text), c.text) << c.when;
        // The form has a fixed width: 24 characters and the line end.
        EXPECT_EQ(wcslen(text), 25u);
    }
}

TEST_F(LogFile, MomentsWithoutLocalTimeGiveFalse)
{
    for (long long when : {-1LL, 1000000000000000LL}) {
        // Starts with text in the buffer, so that the check below proves the failing call emptied
        // it.
        wchar_t text[logTimeTextSize] = L"x";
        EXPECT_FALSE(formatLogTime(when, text)) << when;
        EXPECT_EQ(text[0], L'\0');
    }
}

TEST_F(LogFile, TwoEntriesGiveFourLinesOlderFirst)
{
    // The moments before and after enclose both stamps. The exact second of an entry is unknown,
    // so the loop below accepts any second in that span.
    __time64_t before = _time64(nullptr);
    ASSERT_TRUE(appendLogLine(path.c_str(), L"first entry"));
    ASSERT_TRUE(appendLogLine(path.c_str(), L"second entry"));
    __time64_t after = _time64(nullptr);

    std::vector<std::string> lines = splitCrLf(readBytes(path));
    // Two lines for each of two entries, and the empty rest after the last line end.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[1], "\tfirst entry");
    EXPECT_EQ(lines[3], "\tsecond entry");
    EXPECT_EQ(lines[4], "") << "the file ends with a line end";
    for (int i : {0, 2}) {
        bool matches = false;
        for (__time64_t t = before; t <= after; t++)
            matches = matches || lines[i] == logTime(t);
        EXPECT_TRUE(matches) << lines[i];
    }
    EXPECT_LE(lines[0], lines[2]);
}

TEST_F(LogFile, AMomentWithoutLocalTimeGivesAnEmptyTimeLine)
{
    // A moment that cannot be formatted costs only its time text: the entry still takes two lines,
    // so its neighbours keep their places. 86400 seconds is one day, hence January 2.
    ASSERT_TRUE(appendLogLineAt(path.c_str(), L"before", 0));
    for (long long when : {-1LL, 1000000000000000LL})
        ASSERT_TRUE(appendLogLineAt(path.c_str(), L"no time", when)) << when;
    ASSERT_TRUE(appendLogLineAt(path.c_str(), L"after", 86400));
    std::vector<std::string> lines = splitCrLf(readBytes(path));
    EXPECT_EQ(lines, (std::vector<std::string>{"Thu Jan  1 00:00:00 1970", "\tbefore", "", "\tno time", "", "\tno time",
                                               "Fri Jan  2 00:00:00 1970", "\tafter", ""}));
}

TEST_F(LogFile, AppendsToAnExistingFile)
{
    {
        // Binary mode writes the "\r\n" unchanged, and the block closes the stream before the log
        // is opened for appending.
        std::ofstream file(path.c_str(), std::ios::binary);
        file << "earlier\r\n";
    }
    ASSERT_TRUE(appendLogLine(path.c_str(), L"later"));
    std::string bytes = readBytes(path);
    // "earlier" and its line end make 9 bytes; the new entry is split from there on.
    ASSERT_EQ(bytes.substr(0, 9), "earlier\r\n");
    std::vector<std::string> lines = splitCrLf(bytes.substr(9));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], "\tlater");
}

TEST_F(LogFile, TextIsWrittenAsBytesUpToFF)
{
    // Characters above U+00FF become "?", one for each UTF-16 unit, so U+1F600, a surrogate pair,
    // gives two. The "\n" inside the text becomes "\r\n" in text mode, which makes four pieces
    // instead of three.
    ASSERT_TRUE(appendLogLine(path.c_str(), L"caf\u00E9 \u00FF \u0100 \u2713 \U0001F600 line\nbreak"));
    std::vector<std::string> lines = splitCrLf(readBytes(path));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1], "\tcaf\xE9 \xFF ? ? ?? line");
    EXPECT_EQ(lines[2], "break");
}

TEST_F(LogFile, EmptyTextStillMakesTwoLines)
{
    ASSERT_TRUE(appendLogLine(path.c_str(), L""));
    std::vector<std::string> lines = splitCrLf(readBytes(path));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], "\t");
}

TEST_F(LogFile, UnopenableFileGivesFalseAndWritesNothing)
{
    std::wstring missing = folder + L"\\no_such_folder\\entries.log";
    EXPECT_FALSE(appendLogLine(missing.c_str(), L"lost"));
    EXPECT_EQ(GetFileAttributesW((folder + L"\\no_such_folder").c_str()), INVALID_FILE_ATTRIBUTES);
    // A folder where the file should be.
    EXPECT_FALSE(appendLogLine(folder.c_str(), L"lost"));
}

}  // namespace
