// The in-place text utilities, as tables of cases; each buffer has a guard behind it that must stay untouched.
#include "host_utils/text_utils.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// No case uses this character, and it isn't zero, so a stray character or a terminator written
// behind the buffer both show up as a changed guard.
const wchar_t guardMark = 0xFEFE;
const size_t guardLength = 16;

// A caller's buffer of a given capacity, followed by a guard.
struct GuardedBuffer {
    // Filled with the mark throughout, so the unused room within the capacity doesn't look like a
    // terminator either.
    std::vector<wchar_t> storage;
    size_t capacity;

    GuardedBuffer(const wchar_t* text, size_t capacity) : storage(capacity + guardLength, guardMark), capacity(capacity)
    {
        size_t length = wcslen(text);
        // Copies at most capacity characters: L"abcd" in a capacity of 4 fills the buffer
        // completely, and a capacity of 0 copies nothing.
        for (size_t i = 0; i < length && i < capacity; i++)
            storage[i] = text[i];
        // A terminator is written only where one fits. L"aXb" with capacity 6 gets it at index 3,
        // while L"abcd" with capacity 4 stays unterminated and must then be read by length.
        if (length < capacity)
            storage[length] = 0;
    }
    wchar_t* text() { return storage.data(); }
    bool guardIntact() const
    {
        for (size_t i = capacity; i < storage.size(); i++)
            if (storage[i] != guardMark)
                return false;
        return true;
    }
};

TEST(ToLowerInPlace, LowersInTheSameBuffer)
{
    struct Case {
        const wchar_t* text;
        const wchar_t* expected;
    } cases[] = {
        {L"ABC", L"abc"},
        {L"MiXeD 123 $NAME$", L"mixed 123 $name$"},
        {L"", L""},
        {L"\u00c4\u00d6\u00dc", L"\u00e4\u00f6\u00fc"},
    };
    for (const Case& c : cases) {
        // The function writes into its argument, so each case works on its own copy of the
        // literal. For the empty text &buffer[0] is the string's own terminator.
        std::wstring buffer = c.text;
        EXPECT_EQ(toLowerInPlace(&buffer[0]), &buffer[0]);
        EXPECT_EQ(buffer, c.expected);
    }
    EXPECT_EQ(toLowerInPlace(nullptr), nullptr);
}

TEST(TrimChar, StripsBothEndsWithoutMovingTheText)
{
    struct Case {
        const wchar_t* text;
        wchar_t ch;
        size_t start;             // where the kept text begins in the buffer
        const wchar_t* kept;
    } cases[] = {
        {L"--a-b--", L'-', 2, L"a-b"}, {L"----", L'-', 4, L""}, {L"", L'-', 0, L""}, {L"abc", L'-', 0, L"abc"},
        {L"xax", L'x', 1, L"a"}, {L"  a  ", L' ', 2, L"a"}, {L"-a", L'-', 1, L"a"}, {L"a-", L'-', 0, L"a"},
        {L"-", L'-', 1, L""},
    };
    for (const Case& c : cases) {
        std::wstring buffer = c.text;
        // Makes the terminator an element of the string, so even the empty text has a real
        // character at index 0 and the end can be written to.
        buffer.push_back(0);
        wchar_t* kept = trimChar(&buffer[0], c.ch);
        ASSERT_NE(kept, nullptr) << c.text;
        // The returned pointer lies inside the buffer. L"--a-b--" starts at 2, and L"----" gives
        // 4, the position of the terminator, rather than null.
        EXPECT_EQ(kept - &buffer[0], (ptrdiff_t)c.start) << c.text;
        EXPECT_STREQ(kept, c.kept) << c.text;
        // Only the leading run is compared with the original, since the end of the kept text may
        // be cut by a terminator.
        EXPECT_EQ(buffer.compare(0, c.start, c.text, c.start), 0) << "the leading run stays: " << c.text;
    }
    wchar_t unchanged[] = L"-a-";
    EXPECT_EQ(trimChar(unchanged, 0), nullptr);
    EXPECT_STREQ(unchanged, L"-a-");
    EXPECT_EQ(trimChar(nullptr, L'-'), nullptr);
}

struct ReplaceCase {
    // Becomes part of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* label;
    const wchar_t* text;
    const wchar_t* token;
    const wchar_t* replacement;
    // Counted in characters with the terminator included: a123b has 5 and needs a capacity of 6.
    size_t capacity;
    bool returnsText;
    // Null where the buffer has no terminator, because comparing it as a string would read on into
    // the guard.
    const wchar_t* expected;   // what the buffer holds afterwards
};

class ReplaceAll : public ::testing::TestWithParam<ReplaceCase> {};

TEST_P(ReplaceAll, ReplacesWithinCapacity)
{
    const ReplaceCase& c = GetParam();
    GuardedBuffer buffer(c.text, c.capacity);
    // A null result doesn't mean an untouched text. With capacity 8, aXbXc first becomes a123bXc,
    // 7 characters and a terminator; the second replacement would need 10, so the call gives null
    // and the first one stays.
    wchar_t* result = replaceAllInPlace(buffer.text(), c.token, c.replacement, c.capacity);
    EXPECT_EQ(result, c.returnsText ? buffer.text() : nullptr);
    if (c.expected) {
        EXPECT_STREQ(buffer.text(), c.expected);
    }
    EXPECT_TRUE(buffer.guardIntact());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReplaceAll,
    ::testing::Values(
        ReplaceCase{"withoutRegardToCase", L"x$A$y$a$", L"$a$", L"1", 64, true, L"x1y1"},
        ReplaceCase{"insertedTextIsNotSearched", L"ab", L"a", L"aa", 64, true, L"aab"},
        ReplaceCase{"everyOccurrenceOnce", L"aaa", L"a", L"aa", 64, true, L"aaaaaa"},
        ReplaceCase{"noOverlap", L"aaaa", L"aa", L"b", 64, true, L"bb"},
        ReplaceCase{"emptyReplacementRemoves", L"a-b--c-", L"-", L"", 64, true, L"abc"},
        ReplaceCase{"emptyToken", L"abc", L"", L"x", 64, true, L"abc"},
        ReplaceCase{"emptyText", L"", L"a", L"b", 64, true, L""},
        ReplaceCase{"noMatch", L"no match", L"zz", L"y", 64, true, L"no match"},
        ReplaceCase{"wholeText", L"$NAME$", L"$name$", L"report", 64, true, L"report"},
        ReplaceCase{"fitsExactly", L"aXb", L"X", L"123", 6, true, L"a123b"},
        // The replacement that would not fit is not made; the ones before it stay.
        ReplaceCase{"overflowStopsBeforeIt", L"aXbXc", L"X", L"123", 8, false, L"a123bXc"},
        ReplaceCase{"overflowAtTheFirst", L"aXb", L"X", L"1234", 6, false, L"aXb"},
        ReplaceCase{"shrinkingNeedsNoRoom", L"aXXXb", L"XXX", L"", 6, true, L"ab"},
        // A text that already fills its buffer without a terminator is not touched.
        ReplaceCase{"unterminated", L"abcd", L"a", L"b", 4, false, nullptr},
        ReplaceCase{"zeroCapacity", L"", L"a", L"b", 0, false, nullptr}),
    [](const ::testing::TestParamInfo<ReplaceCase>& info) { return std::string(info.param.label); });

TEST(ReplaceAllNull, NullArgumentsGiveNull)
{
    wchar_t text[16] = L"abc";
    EXPECT_EQ(replaceAllInPlace(nullptr, L"a", L"b", 16), nullptr);
    EXPECT_EQ(replaceAllInPlace(text, nullptr, L"b", 16), nullptr);
    EXPECT_EQ(replaceAllInPlace(text, L"a", nullptr, 16), nullptr);
    EXPECT_STREQ(text, L"abc");
}

TEST(ReplaceAllAliased, AReplacementTakenFromTheTextIsReadBeforeItIsOverwritten)
{
    // The replacement is the tail at index 2 of the same buffer. Putting 4 characters in place of
    // 1 moves the rest by 3 and overwrites that tail, so it has to be read before the move.
    wchar_t text[32] = L"X-tail";
    EXPECT_EQ(replaceAllInPlace(text, L"X", text + 2, 32), text);
    EXPECT_STREQ(text, L"tail-tail");
}

TEST(ReplaceAllUnterminated, ReadsNothingBeyondCapacity)
{
    GuardedBuffer buffer(L"abcd", 4);
    EXPECT_EQ(replaceAllInPlace(buffer.text(), L"a", L"b", 4), nullptr);
    // Built from an explicit length because these 4 characters have no terminator; the table case
    // with the same input can't check them.
    EXPECT_EQ(std::wstring(buffer.text(), 4), L"abcd");
    EXPECT_TRUE(buffer.guardIntact());
}

struct TokenCase {
    const char* label;
    const wchar_t* text;
    const wchar_t* separator;
    // The expected tokens in order; an empty string stands for the gap between adjacent separators
    // or at either end.
    std::vector<std::wstring> tokens;
};

class NextToken : public ::testing::TestWithParam<TokenCase> {};

TEST_P(NextToken, WalksTheTokensThenGivesNull)
{
    const TokenCase& c = GetParam();
    std::wstring buffer = c.text;
    buffer.push_back(0);
    // Measured on the original text and kept for the whole walk, because tokens end at terminators
    // inside the buffer: once a,,b is cut, measuring the buffer would give 1 instead of 4.
    size_t length = wcslen(c.text);
    std::vector<std::wstring> tokens;
    wchar_t* token = nullptr;
    // Bounds the walk, so one that doesn't end fails the check for null below instead of hanging.
    for (int step = 0; step < 20; step++) {
        // The previous token is the only state of the walk: null starts it, and each result is
        // handed back to get the next.
        token = nextToken(&buffer[0], c.separator, token, length);
        if (!token)
            break;
        tokens.push_back(token);
    }
    EXPECT_EQ(token, nullptr) << "the walk ends";
    EXPECT_EQ(tokens, c.tokens);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NextToken,
    ::testing::Values(TokenCase{"adjacentSeparators", L"a,,b", L",", {L"a", L"", L"b"}},
                      TokenCase{"separatorAtTheEnd", L"a,", L",", {L"a", L""}},
                      TokenCase{"noSeparator", L"abc", L",", {L"abc"}},
                      TokenCase{"emptyText", L"", L",", {L""}},
                      TokenCase{"longSeparator", L"a::b::", L"::", {L"a", L"b", L""}},
                      TokenCase{"separatorFirst", L"::a", L"::", {L"", L"a"}},
                      TokenCase{"partOfALongSeparator", L"a:b::c", L"::", {L"a:b", L"c"}},
                      TokenCase{"exactComparison", L"aXbxc", L"x", {L"aXb", L"c"}},
                      // Nothing to split at: the whole text is the one token.
                      TokenCase{"emptySeparator", L"a,b", L"", {L"a,b"}},
                      TokenCase{"nullSeparator", L"a,b", nullptr, {L"a,b"}}),
    [](const ::testing::TestParamInfo<TokenCase>& info) { return std::string(info.param.label); });

TEST(NextTokenArguments, NullOrStrayArgumentsGiveNull)
{
    // The text under test is a,b in the middle of a larger array. The stray pointers on both sides
    // of it, text + 4 and whole, therefore still point into valid memory.
    wchar_t whole[] = L"xxa,b\0yy";
    wchar_t* text = whole + 2;
    EXPECT_EQ(nextToken(nullptr, L",", nullptr, 3), nullptr);
    EXPECT_EQ(nextToken(text, L",", text + 4, 3), nullptr) << "previous behind the text";
    EXPECT_EQ(nextToken(text, L",", whole, 3), nullptr) << "previous ahead of the text";
    // The refused calls must not have cut the text at its comma.
    EXPECT_STREQ(text, L"a,b");
}

}  // namespace
