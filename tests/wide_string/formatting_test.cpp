// WideString printing, printf-style formatting, the numeric constructors and assignments, and splitting.
#include "string_checks.h"
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <gtest/gtest.h>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

const wchar_t* const noText = nullptr;

// Runs write with the process's standard output going to a file in this test program's own folder (opened in
// text mode like an ordinary standard output, or in the given wide mode) and returns the bytes that arrived,
// read back in text mode (in binary mode for a wide mode).
std::string capturedOutput(const std::function<void()>& write, int mode = _O_TEXT)
{
    const wchar_t* path = ALOFTLY_TEST_NAME L"_stdout.txt";
    // Text still waiting in the stream's buffer belongs to the real output; without this flush it
    // would end up in the file.
    fflush(stdout);
    int saved = _dup(_fileno(stdout));
    int file = _wopen(path, _O_WRONLY | _O_CREAT | _O_TRUNC | _O_TEXT, _S_IREAD | _S_IWRITE);
    _dup2(file, _fileno(stdout));
    _close(file);
    _setmode(_fileno(stdout), mode);
    write();
    // What write left in the stream's buffer has to reach the file before the mode and the
    // descriptor change back; later it would go to the real output.
    fflush(stdout);
    _setmode(_fileno(stdout), _O_TEXT);
    _dup2(saved, _fileno(stdout));
    _close(saved);

    std::string output;
    // Reading in text mode turns the CR LF pairs of the file back into a single newline, so
    // expected texts can say \n. Binary mode keeps the UTF-16 bytes and their line ends as they
    // were written.
    if (FILE* in = _wfopen(path, mode == _O_TEXT ? L"rt" : L"rb")) {
        char chunk[256];
        size_t got;
        // The count from fread, not a terminator, bounds each append, so the zero bytes of UTF-16
        // output survive.
        while ((got = fread(chunk, 1, sizeof chunk, in)) > 0)
            output.append(chunk, got);
        fclose(in);
    }
    // Deleting waits until both the stream and the redirected descriptor are closed, as Windows
    // refuses to delete a file that the C runtime still holds open.
    DeleteFileW(path);
    return output;
}

TEST(WideStringPrint, WritesTheTextAsItIs)
{
    struct Print {
        const wchar_t* text;
        wchar_t trailing;
        const char* expected;
    };
    // A null text prints as <null>, a trailing 0 adds nothing, and percent signs come out unread:
    // %s%n%ls used as a format would fetch arguments that were never passed.
    const Print cases[] = {{noText, 0, "<null>"}, {noText, L'!', "<null>!"}, {L"50%d", L'\n', "50%d\n"},
                           {L"", 0, ""},          {L"%s%n%ls", 0, "%s%n%ls"}, {L"a", L'b', "ab"}};
    for (const Print& c : cases) {
        WideString string(c.text);
        WideString* returned = nullptr;
        EXPECT_EQ(capturedOutput([&] { returned = &string.print(c.trailing); }), c.expected);
        EXPECT_EQ(returned, &string);
    }
}

// Standard output is narrow and the locale is "C": the runtime converts U+0000..U+00FF to the byte of the same
// value and has no form for anything above.
TEST(WideStringPrint, ACharacterTheOutputCannotTakeBecomesAStandInAndTheRestFollows)
{
    struct Print {
        const wchar_t* text;
        wchar_t trailing;
        const char* expected;
    };
    // A surrogate pair makes one question mark, so two emoji in a row give two, and a lone
    // surrogate makes one as well. Expected literals are split after \xDF and \xB0 because a hex
    // escape would swallow the following e or F as a further digit.
    const Print cases[] = {
        {L"caf\u00E9 \u2713 end", 0, "caf\xE9 ? end"},
        {L"Gr\u00FC\u00DFe \u00BD \u00B0F \u00FF\u00A0.", 0, "Gr\xFC\xDF" "e \xBD \xB0" "F \xFF\xA0."},
        {L"\u2713 \u20AC \u2192 \u0100 \uFFFD", 0, "? ? ? ? ?"},
        {L"a\U0001F600b\U0001F600\U0001F4A9c", 0, "a?b??c"},
        {L"lone \xD83D, \xDE00 and \xD83D", 0, "lone ?, ? and ?"},
        {L"\u2713\n\u00E9\n", L'\u2713', "?\n\xE9\n?"},
        {L"%s \u2713 %d", L'\n', "%s ? %d\n"},
        {noText, L'\u00E9', "<null>\xE9"},
        {noText, L'\xDC00', "<null>?"},
    };
    for (const Print& c : cases) {
        WideString string(c.text);
        EXPECT_EQ(capturedOutput([&] { string.print(c.trailing); }), c.expected) << "case " << (&c - cases);
    }

    // Far longer than the stream's buffer, with a stand-in right at the start.
    std::wstring text;
    std::string expected;
    for (int i = 0; i < 4000; i++) {
        text += L"\u2713x\u00E9";
        expected += "?x\xE9";
    }
    text += L"end";
    expected += "end";
    WideString string(text.c_str());
    EXPECT_EQ(capturedOutput([&] { string.print(L'.'); }), expected + ".");
}

// A stream in a wide mode has a form for every character: nothing becomes a stand-in.
TEST(WideStringPrint, AWideOutputTakesEveryCharacterAsItIs)
{
    using namespace std::string_literals;
    WideString string(L"\u00E9\u2713\U0001F600\xD83D.");
    // The s suffix builds a std::string of the full 16 bytes; a plain literal would stop at the
    // zero after \xE9. U+1F600 shows up as its two surrogates, 3D D8 00 DE, and the newline as 0D
    // 00 0A 00.
    EXPECT_EQ(capturedOutput([&] { string.print(L'\n'); }, _O_U16TEXT),
              "\xE9\x00\x13\x27\x3D\xD8\x00\xDE\x3D\xD8.\x00\r\x00\n\x00"s);
}

TEST(WideStringFormat, CapacityIsTheNextMultipleOf256)
{
    struct Formatted {
        size_t length;
        size_t capacity;
    };
    // The capacity is (length / 256 + 1) * 256, since the terminator needs a place too: 255
    // characters fit 256, 256 characters need 512, and 5000 give 20 * 256 = 5120.
    const Formatted cases[] = {{1, 256}, {255, 256}, {256, 512}, {511, 512}, {512, 768}, {600, 768}, {5000, 5120}};
    for (const Formatted& c : cases) {
        std::wstring expected(c.length, L'q');
        WideString text = WideString::formatted(L"%ls", expected.c_str());
        EXPECT_EQ(heldBy(text), holding(expected.c_str(), c.capacity)) << c.length;
    }
}

TEST(WideStringFormat, Formatted)
{
    // With nothing to format, the result is an empty, non-null string of capacity 1; the steps of
    // 256 start with a format that has text.
    EXPECT_EQ(heldBy(WideString::formatted(noText)), holding(L"", 1));
    EXPECT_EQ(heldBy(WideString::formatted(L"")), holding(L"", 1));
    EXPECT_EQ(heldBy(WideString::formatted(L"%d", 42)), holding(L"42", 256));
    EXPECT_EQ(heldBy(WideString::formatted(L"%ls-%s|%hs|%5.1f|%%", L"wide", L"wide", "narrow", 2.5)),
              holding(L"wide-wide|narrow|  2.5|%", 256));
    // The argument list is read once per attempt from its start: a long text after a number is intact.
    std::wstring tail(700, L'z');
    EXPECT_EQ(heldBy(WideString::formatted(L"%d:%ls", 7, tail.c_str())), holding((L"7:" + tail).c_str(), 768));
}

// A field wider than the C runtime can count fails whatever the buffer's size.
TEST(WideStringFormat, AFormatThatFailsAtEverySizeEndsInAnEmptyString)
{
    EXPECT_EQ(heldBy(WideString::formatted(L"%2147483647d", 5)), holding(L"", 1));
    WideString string(L"abc");
    string.format(L"%2147483647d", 5);
    EXPECT_EQ(heldBy(string), holding(L"", 4));
}

TEST(WideStringFormat, FormatAssignsAndKeepsALargerCapacity)
{
    WideString large(size_t(1000));
    EXPECT_EQ(&large.format(L"%u-%d", 3u, -4), &large);
    EXPECT_EQ(heldBy(large), holding(L"3--4", 1000));

    WideString none(noText);
    none.format(L"%ls", L"x");
    EXPECT_EQ(heldBy(none), holding(L"x", 256));

    WideString small(L"abc");
    small.format(L"");
    EXPECT_EQ(heldBy(small), holding(L"", 4));
}

TEST(WideStringFormat, NumericConstructorsPrintIntoCapacity100)
{
    EXPECT_EQ(heldBy(WideString(-7, L"%d")), holding(L"-7", 100));
    EXPECT_EQ(heldBy(WideString(4000000000u, L"%u")), holding(L"4000000000", 100));
    EXPECT_EQ(heldBy(WideString(0.5, L"%g")), holding(L"0.5", 100));
    EXPECT_EQ(heldBy(WideString(-1, L"%x")), holding(L"ffffffff", 100));
    EXPECT_EQ(heldBy(WideString(3, L"[%5d]")), holding(L"[    3]", 100));

    std::wstring ninetyNine(99, L'0');
    ninetyNine.back() = L'5';
    EXPECT_EQ(heldBy(WideString(5, L"%099d")), holding(ninetyNine.c_str(), 100));
    // One digit more than the 99 that fit beside the terminator empties the string; the number is
    // not cut short.
    EXPECT_EQ(heldBy(WideString(5, L"%0100d")), holding(L"", 100));
    EXPECT_EQ(heldBy(WideString(5u, L"%0150u")), holding(L"", 100));
    EXPECT_EQ(heldBy(WideString(1.0, L"%.120f")), holding(L"", 100));
    EXPECT_EQ(heldBy(WideString(5, noText)), holding(L"", 100));
    EXPECT_EQ(heldBy(WideString(5u, noText)), holding(L"", 100));
    EXPECT_EQ(heldBy(WideString(5.0, noText)), holding(L"", 100));
    EXPECT_EQ(heldBy(WideString(5, L"%2147483647d")), holding(L"", 100));
}

TEST(WideStringFormat, AssignNumber)
{
    WideString string(L"abcdefghijklmnop");
    EXPECT_EQ(heldBy(string.assignNumber(-12)), holding(L"-12", 17));
    EXPECT_EQ(heldBy(string.assignNumber(4294967295u)), holding(L"4294967295", 17));
    EXPECT_EQ(heldBy(string.assignNumber(0.25)), holding(L"0.25", 17));
    // Three exponent digits are expected here; a runtime that prints 1e+30 fails this line.
    EXPECT_EQ(heldBy(string.assignNumber(1e30)), holding(L"1e+030", 17));

    WideString none(noText);
    // The minimum is written as a subtraction because 2147483648 alone does not fit an int. Its 11
    // characters and the terminator give capacity 12.
    EXPECT_EQ(heldBy(none.assignNumber(-2147483647 - 1)), holding(L"-2147483648", 12));
    WideString small(L"a");
    EXPECT_EQ(heldBy(small.assignNumber(1.5)), holding(L"1.5", 4));
}

struct Split {
    const wchar_t* text;
    const wchar_t* separator;
    int caseSensitive;
    std::vector<Held> pieces;
};

TEST(WideStringSplit, CutsAtEverySeparator)
{
    // Each piece but the last gets room for the text from its own start to the end, the last one
    // room for the whole text, terminators included. In a,b,,c the piece b starts four characters
    // before the end and gets 5, while c gets 6 + 1 = 7. Matches are taken from the left: b---c
    // gives b and -c.
    const Split cases[] = {
        {L"a,b,,c", L",", 1, {holding(L"a", 7), holding(L"b", 5), holding(L"", 3), holding(L"c", 7)}},
        {L",a,", L",", 1, {holding(L"", 4), holding(L"a", 3), holding(L"", 4)}},
        {L"abc", L",", 1, {holding(L"abc", 4)}},
        {L",", L",", 1, {holding(L"", 2), holding(L"", 2)}},
        {L"aXbxc", L"x", 0, {holding(L"a", 6), holding(L"b", 4), holding(L"c", 6)}},
        {L"aXbxc", L"x", 1, {holding(L"aXb", 6), holding(L"c", 6)}},
        {L"ab,cd,e", L",", 1, {holding(L"ab", 8), holding(L"cd", 5), holding(L"e", 8)}},
        {L"a--b---c", L"--", 1, {holding(L"a", 9), holding(L"b", 6), holding(L"-c", 9)}},
        {L"ABab", L"ab", 0, {holding(L"", 5), holding(L"", 3), holding(L"", 5)}},
    };
    for (const Split& c : cases) {
        WideString* pieces = nullptr;
        size_t count = WideString::split(c.text, c.separator, &pieces, c.caseSensitive);
        // A wrong count stops the test here, before the loop reads past either array.
        ASSERT_EQ(count, c.pieces.size()) << "split of case " << (&c - cases);
        for (size_t i = 0; i < count; i++)
            EXPECT_EQ(heldBy(pieces[i]), c.pieces[i]) << "piece " << i << " of case " << (&c - cases);
        delete[] pieces;
    }
}

TEST(WideStringSplit, NullOrEmptyTextOrSeparatorGivesNothing)
{
    const wchar_t* texts[][2] = {{noText, L","}, {L"", L","}, {L"a,b", noText}, {L"a,b", L""}, {noText, noText}};
    for (auto& args : texts) {
        // A made-up address that is never followed: split returns 0 without writing to the
        // pointer, so a caller can't rely on it to set null.
        WideString* untouched = reinterpret_cast<WideString*>(0x1234);
        WideString* pieces = untouched;
        EXPECT_EQ(WideString::split(args[0], args[1], &pieces, 1), 0u);
        EXPECT_EQ(pieces, untouched);
    }
}

}  // namespace
