// WideString slicing, trimming, case, search and replace, in their in-place, copying and static forms.
#include "allocation_watch.h"
#include "string_checks.h"
#include <gtest/gtest.h>
#include <cstdint>
#include <memory>

namespace {

const wchar_t* const noText = nullptr;

// A negative count drops that many characters from the far end instead of keeping them: on abc, -1
// gives ab for keepLeft and bc for keepRight.
struct Cut {
    ptrdiff_t count;
    const wchar_t* expected;
};

TEST(WideStringSlicing, KeepLeftWritesOnlyATerminator)
{
    // PTRDIFF_MIN has no positive counterpart in its type, so negating it to get the number to
    // drop would overflow; the expected result is the empty string, as for -7.
    const Cut cases[] = {{0, L""},  {2, L"ab"}, {3, L"abc"}, {5, L"abc"}, {-1, L"ab"}, {-3, L""}, {-7, L""},
                         {PTRDIFF_MAX, L"abc"}, {PTRDIFF_MIN, L""}};
    for (const Cut& c : cases) {
        WideString string(L"abc");
        // The watch starts after the string has its buffer, so that the string's own allocation is
        // not charged to keepLeft.
        AllocationWatch tracker;
        string.keepLeft(c.count);
        EXPECT_EQ(tracker.requests(), 0);
        EXPECT_EQ(heldBy(string), holding(c.expected, 4)) << "count " << c.count;
    }
}

TEST(WideStringSlicing, KeepRightMovesTheKeptTextToTheFront)
{
    const Cut cases[] = {{0, L""},  {2, L"bc"}, {3, L"abc"}, {4, L"abc"}, {-1, L"bc"}, {-3, L""}, {-4, L""},
                         {PTRDIFF_MAX, L"abc"}, {PTRDIFF_MIN, L""}};
    for (const Cut& c : cases) {
        WideString string(L"abc");
        // Keeping bc of abc moves it from index 1 to index 0 over its own old place, so source and
        // target overlap. The capacity stays 4.
        string.keepRight(c.count);
        EXPECT_EQ(heldBy(string), holding(c.expected, 4)) << "count " << c.count;
    }
}

TEST(WideStringSlicing, NullAndEmptyStrings)
{
    for (ptrdiff_t count : {0, 2, -1, -5}) {
        WideString none(noText);
        none.keepLeft(count);
        EXPECT_TRUE(none.isNull()) << count;
        WideString empty(size_t(6));
        empty.keepLeft(count).keepRight(count);
        EXPECT_EQ(heldBy(empty), holding(L"", 6)) << count;
    }
    // For a null string keepRight differs by sign: 0 and 2 leave it null, while -1 below makes it
    // an empty string with capacity 1. keepLeft leaves null in all four cases above.
    for (ptrdiff_t count : {0, 2}) {
        WideString none(noText);
        none.keepRight(count);
        EXPECT_TRUE(none.isNull()) << count;
    }
    WideString none(noText);
    none.keepRight(-1);
    EXPECT_EQ(heldBy(none), holding(L"", 1));
}

struct Derived {
    const char* name;
    WideString (*derive)();
    Held expected;
};

TEST(WideStringSlicing, CopiesAndStaticForms)
{
    // The copying members size the result by the source's length, not by its capacity or the
    // shorter result: abc in 10 gives 3 + 1 = 4 even for one kept character. lowerOf and upperOf
    // keep the capacity of the string they are given, so 50 stays 50 there, whereas lowerCopy
    // gives 3.
    const Derived cases[] = {
        {"leftCopy 1 of 'abc' in 10", [] { return made(L"abc", 10).leftCopy(1); }, holding(L"a", 4)},
        {"rightCopy 1 of 'abc' in 10", [] { return made(L"abc", 10).rightCopy(1); }, holding(L"c", 4)},
        {"rightCopy -1 of 'abc'", [] { return WideString(L"abc").rightCopy(-1); }, holding(L"bc", 4)},
        {"leftCopy of null", [] { return WideString(noText).leftCopy(1); }, nullString()},
        {"rightCopy 2 of null", [] { return WideString(noText).rightCopy(2); }, nullString()},
        {"rightCopy -1 of null", [] { return WideString(noText).rightCopy(-1); }, holding(L"", 1)},
        {"leftOf null", [] { return WideString::leftOf(noText, 3); }, nullString()},
        {"leftOf 'abcd' -1", [] { return WideString::leftOf(L"abcd", -1); }, holding(L"abc", 5)},
        {"leftOf '' 2", [] { return WideString::leftOf(L"", 2); }, holding(L"", 1)},
        {"rightOf null -1", [] { return WideString::rightOf(noText, -1); }, holding(L"", 1)},
        {"rightOf null 2", [] { return WideString::rightOf(noText, 2); }, nullString()},
        {"rightOf 'abcd' 1", [] { return WideString::rightOf(L"abcd", 1); }, holding(L"d", 5)},
        {"trimOf 'xxaxbxx'", [] { return WideString::trimOf(L"xxaxbxx", L'x'); }, holding(L"axb", 8)},
        {"trimOf null", [] { return WideString::trimOf(noText, L'x'); }, nullString()},
        {"lowerCopy of 'AB' in 50", [] { return made(L"AB", 50).lowerCopy(); }, holding(L"ab", 3)},
        {"upperCopy of 'ab' in 50", [] { return made(L"ab", 50).upperCopy(); }, holding(L"AB", 3)},
        {"lowerOf 'AB' in 50", [] { return WideString::lowerOf(made(L"AB", 50)); }, holding(L"ab", 50)},
        {"upperOf 'ab' in 50", [] { return WideString::upperOf(made(L"ab", 50)); }, holding(L"AB", 50)},
        {"lowerCopy of null", [] { return WideString(noText).lowerCopy(); }, nullString()},
        {"upperOf null", [] { return WideString::upperOf(WideString(noText)); }, nullString()},
        {"replaceAllOf 'ab'", [] { return WideString::replaceAllOf(L"ab", L"b", L"xyz", 1); }, holding(L"axyz", 5)},
        {"replaceAllOf 'abab'", [] { return WideString::replaceAllOf(L"abab", L"b", L"x", 1); }, holding(L"axax", 5)},
        {"replaceAllOf null", [] { return WideString::replaceAllOf(noText, L"b", L"x", 1); }, nullString()},
    };
    for (const Derived& c : cases)
        EXPECT_EQ(heldBy(c.derive()), c.expected) << c.name;
}

TEST(WideStringSlicing, CopyLeavesTheSource)
{
    WideString source = made(L"abc", 10);
    WideString left = source.leftCopy(1);
    WideString lower = source.lowerCopy();
    EXPECT_EQ(heldBy(source), holding(L"abc", 10));
}

TEST(WideStringSlicing, Trim)
{
    struct Trim {
        const wchar_t* text;
        wchar_t ch;
        const wchar_t* expected;
    };
    // Trimming compares exactly, so the X of Xax stays, and it stops at the first other character
    // from either side, so the x inside axb stays. The character 0 trims nothing.
    const Trim cases[] = {{L"xxaxbxx", L'x', L"axb"}, {L"xxx", L'x', L""},   {L"axb", L'x', L"axb"},
                          {L"xxaxbxx", 0, L"xxaxbxx"},  {L"", L'x', L""},     {L"Xax", L'x', L"Xa"},
                          {L"x", L'x', L""},            {L"ab", L'b', L"a"}};
    for (const Trim& c : cases) {
        WideString string = made(c.text, 8);
        string.trim(c.ch);
        EXPECT_EQ(heldBy(string), holding(c.expected, 8)) << "trim of case " << (&c - cases);
    }
    WideString none(noText);
    none.trim(L'x');
    EXPECT_TRUE(none.isNull());
}

TEST(WideStringSlicing, Find)
{
    struct Find {
        const wchar_t* text;
        const wchar_t* needle;
        int caseSensitive;
        ptrdiff_t expected;
    };
    // An empty or null needle counts as not found, -1 and not 0. The flag is read as zero or
    // nonzero: 7 is as exact as 1, so ab in xaBab is found at 3, and at 1 with flag 0.
    const Find cases[] = {
        {L"abc", L"B", 1, -1},  {L"abc", L"B", 0, 1},    {L"abc", L"c", 1, 2},   {L"abc", L"c", 0, 2},
        {L"abc", L"", 1, -1},   {L"abc", noText, 0, -1}, {L"", L"a", 1, -1},     {noText, L"a", 0, -1},
        {L"abc", L"abcd", 1, -1}, {L"abab", L"ab", 1, 0}, {L"xaBab", L"ab", 0, 1}, {L"xaBab", L"ab", 7, 3},
    };
    for (const Find& c : cases)
        EXPECT_EQ(WideString(c.text).find(c.needle, c.caseSensitive), c.expected)
            << "needle " << (c.needle ? (int)c.needle[0] : -1) << " case " << c.caseSensitive;
}

// The search without regard to case looks at the text piece by piece; a match is found wherever it lies.
TEST(WideStringSlicing, FindWithoutCaseAtEveryPosition)
{
    struct Needle {
        std::wstring needle, inText;
    };
    const Needle needles[] = {{L"aBc", L"AbC"}, {std::wstring(1000, L'n'), std::wstring(1000, L'N')},
                              {std::wstring(1500, L'n'), std::wstring(1500, L'N')}};
    for (const Needle& n : needles) {
        // Starts 0 to 300 are tried one by one, later ones in steps of 97 up to 8933, which keeps
        // the run short while the match still falls at changing offsets.
        for (size_t at = 0; at < 9000; at += at < 300 ? 1 : 97) {
            for (size_t after : {0, 1, 40}) {
                // The filler x occurs in no needle, so at is the one place where a match can
                // begin.
                std::wstring text = std::wstring(at, L'x') + n.inText + std::wstring(after, L'x');
                WideString string(text.c_str());
                ASSERT_EQ(string.find(n.needle.c_str(), 0), (ptrdiff_t)at) << n.needle.size() << " " << at;
                ASSERT_EQ(string.find(n.needle.c_str(), 1), -1) << n.needle.size() << " " << at;
            }
        }
    }
}

TEST(WideStringSlicing, ReplaceAll)
{
    struct Replace {
        const wchar_t* text;
        size_t capacity;
        const wchar_t* search;
        const wchar_t* replacement;
        int caseSensitive;
        Held expected;
    };
    // Matches are taken from left to right and replaced text is not searched again: abb with ab by
    // a ends as ab, although a new ab has formed. The buffer is replaced only when too small, then
    // by one of exact size: ab to axyz needs 5, so capacity 3 becomes 5 and 10 stays 10. An empty
    // or null search or replacement leaves the text as it was.
    const Replace cases[] = {
        {L"aXa", 4, L"a", L"aa", 1, holding(L"aaXaa", 6)},
        {L"aaa", 4, L"aa", L"b", 1, holding(L"ba", 4)},
        {L"aab", 4, L"ab", L"b", 1, holding(L"ab", 4)},
        {L"abb", 4, L"ab", L"a", 1, holding(L"ab", 4)},
        {L"abA", 4, L"A", L"x", 0, holding(L"xbx", 4)},
        {L"abA", 4, L"A", L"x", 1, holding(L"abx", 4)},
        {L"ab", 3, L"b", L"xyz", 1, holding(L"axyz", 5)},
        {L"ab", 10, L"b", L"xyz", 1, holding(L"axyz", 10)},
        {L"ab", 5, L"b", L"xyz", 1, holding(L"axyz", 5)},
        {L"abc", 4, L"", L"x", 1, holding(L"abc", 4)},
        {L"abc", 4, noText, L"x", 1, holding(L"abc", 4)},
        {L"abc", 4, L"b", L"", 1, holding(L"abc", 4)},
        {L"abc", 4, L"b", noText, 1, holding(L"abc", 4)},
        {L"abc", 4, L"d", L"xx", 1, holding(L"abc", 4)},
        {L"abc", 4, L"abc", L"x", 1, holding(L"x", 4)},
        {L"abc", 4, L"abc", L"wxyz", 1, holding(L"wxyz", 5)},
        {L"", 6, L"a", L"b", 1, holding(L"", 6)},
        {L"AbaB", 5, L"ab", L"-", 0, holding(L"--", 5)},
        {L"AbaB", 5, L"ab", L"<>[]", 0, holding(L"<>[]<>[]", 9)},
    };
    for (const Replace& c : cases) {
        WideString string = made(c.text, c.capacity);
        string.replaceAll(c.search, c.replacement, c.caseSensitive);
        EXPECT_EQ(heldBy(string), c.expected) << "replace case " << (&c - cases);
    }
    WideString none(noText);
    none.replaceAll(L"a", L"b", 1);
    EXPECT_TRUE(none.isNull());
}

TEST(WideStringSlicing, ReplaceAllWithTextsFromItsOwnBuffer)
{
    WideString shrinking(L"abcabc");
    // Both arguments are tails of the buffer being rewritten: abc from index 3 and c from index 5.
    // They must still read the same for the second match after the first has been written.
    shrinking.replaceAll(shrinking.getBuffer() + 3, shrinking.getBuffer() + 5, 1);  // 'abc' by 'c'
    EXPECT_EQ(heldBy(shrinking), holding(L"cc", 7));

    WideString growing(L"ab");
    // Three characters and the terminator do not fit capacity 3, so the text moves to a larger
    // block; search and replacement must be read before the old one is released.
    growing.replaceAll(growing.getBuffer() + 1, growing.getBuffer(), 1);  // 'b' by 'ab'
    EXPECT_EQ(heldBy(growing), holding(L"aab", 4));
}

// One nesting level per match would need far more stack than a thread has.
TEST(WideStringSlicing, ReplaceAllOverAMillionMatches)
{
    const size_t count = 1000000;
    WideString growing(L'a', count);
    growing.replaceAll(L"a", L"bc", 1);
    ASSERT_EQ(growing.length(), 2 * count);
    EXPECT_EQ(growing.capacity(), 2 * count + 1);
    EXPECT_EQ(std::wstring(growing.getBuffer(), 4), L"bcbc");
    EXPECT_EQ(growing.getBuffer()[2 * count - 1], L'c');

    WideString shrinking = WideString(L"ab") + WideString(L'A', count);
    // Were an empty replacement to delete, a single b would remain and the next line would have
    // nothing to replace.
    shrinking.replaceAll(L"a", L"", 0);  // refused
    shrinking.replaceAll(L"a", L"x", 0);
    ASSERT_EQ(shrinking.length(), count + 2);
    EXPECT_EQ(shrinking.capacity(), count + 3);
    EXPECT_EQ(std::wstring(shrinking.getBuffer(), 3), L"xbx");
    EXPECT_EQ(shrinking.getBuffer()[count + 1], L'x');
}

TEST(WideStringSlicing, CaseConversionTouchesOnlyAsciiLetters)
{
    WideString upper(L"aZ\u00e9\u00ff1");
    upper.makeUpper();
    EXPECT_EQ(heldBy(upper), holding(L"AZ\u00e9\u00ff1", 6));
    // @ and [ are the neighbours of A and Z in ASCII, so a range check off by one would change
    // them.
    WideString lower(L"aZ\u00c9@[");
    lower.makeLower();
    EXPECT_EQ(heldBy(lower), holding(L"az\u00c9@[", 6));
    WideString none(noText);
    EXPECT_TRUE(none.makeLower().makeUpper().isNull());
    WideString empty(size_t(3));
    EXPECT_EQ(heldBy(empty.makeUpper()), holding(L"", 3));
}

// 2^31 characters and more: the 64-bit length decides every cut. A length cut to 32 bits would read as
// negative here, leaving the text unchanged or empty.
TEST(WideStringSlicing, TextsBeyond2To31CharactersSliceByTheirFullLength)
{
    // The cast makes the shift 64 bits wide. At two bytes a character this text takes a little
    // over 4 GB.
    const size_t length = ((size_t)1 << 31) + 10;
    std::unique_ptr<WideString> text;
    try {
        text.reset(new WideString(L'a', length));
    } catch (const std::bad_alloc&) {
        GTEST_SKIP() << "no room for a text of 4 GB";
    }
    // The marks y and z let the cuts be traced: keepLeft(-1) removes z, keepLeft(length) asks for
    // more than is left and changes nothing, and keepRight(length - 5) drops four characters from
    // the front of the remaining length - 1.
    text->getBuffer()[length - 2] = L'y';
    text->getBuffer()[length - 1] = L'z';
    text->keepLeft(-1);
    EXPECT_EQ(text->length(), length - 1);
    EXPECT_EQ(text->getBuffer()[length - 2], L'y');
    text->keepLeft((ptrdiff_t)length);
    EXPECT_EQ(text->length(), length - 1);
    text->keepRight((ptrdiff_t)length - 5);
    EXPECT_EQ(text->length(), length - 5);
    text->keepRight(3);
    EXPECT_EQ(heldBy(*text), holding(L"aay", length + 1));
}

}  // namespace
