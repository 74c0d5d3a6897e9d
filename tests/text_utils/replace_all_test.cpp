// replaceAllInPlace pinned down: a table of written-out results (overlaps, empty and long replacements,
// the edges of the capacity), then many generated cases compared with a plain model of its rules.
#include "host_utils/text_utils.h"
#include "allocation_watch.h"
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace {

const wchar_t guardMark = 0xFEFE;
const size_t guardLength = 16;

struct Outcome {
    bool returnsText;
    std::wstring text;   // what the buffer holds up to its terminator
};

bool operator==(const Outcome& a, const Outcome& b)
{
    return a.returnsText == b.returnsText && a.text == b.text;
}

std::ostream& operator<<(std::ostream& out, const Outcome& outcome)
{
    out << (outcome.returnsText ? "text" : "null") << " \"";
    for (wchar_t c : outcome.text)
        out << (c < 0x80 ? (char)c : '?');
    return out << "\" (" << outcome.text.size() << " characters)";
}

// Runs the routine on a buffer of capacity characters with a guard behind it; the guard must stay untouched
// and the buffer must be terminated within its capacity.
Outcome replaceIn(const std::wstring& text, const std::wstring& token, const std::wstring& replacement,
                  size_t capacity)
{
    std::vector<wchar_t> buffer(capacity + guardLength, guardMark);
    std::copy(text.begin(), text.end(), buffer.begin());
    buffer[text.size()] = 0;
    wchar_t* result = replaceAllInPlace(buffer.data(), token.c_str(), replacement.c_str(), capacity);
    EXPECT_TRUE(result == nullptr || result == buffer.data());
    for (size_t i = capacity; i < buffer.size(); i++)
        if (buffer[i] != guardMark) {
            ADD_FAILURE() << "written beyond the capacity at " << i;
            break;
        }
    size_t length = wcsnlen(buffer.data(), capacity);
    EXPECT_LT(length, capacity) << "the text stays terminated";
    return {result != nullptr, std::wstring(buffer.data(), length)};
}

std::wstring repeated(const std::wstring& unit, size_t times)
{
    std::wstring text;
    for (size_t i = 0; i < times; i++)
        text += unit;
    return text;
}

struct Case {
    const char* label;
    std::wstring text;
    std::wstring token;
    std::wstring replacement;
    size_t capacity;
    Outcome expected;
};

TEST(ReplaceAllResults, TableOfCases)
{
    const std::wstring longReplacement = repeated(L"0123456789", 50);   // 500 characters
    const Case cases[] = {
        // Overlapping and self-similar patterns: matches from the left, never overlapping, never searched again.
        {"overlapPairs", L"aaaaa", L"aa", L"b", 64, {true, L"bba"}},
        {"overlapTriples", L"ababababa", L"aba", L"X", 64, {true, L"XbXba"}},
        {"replacementHoldsToken", L"aXa", L"a", L"aa", 64, {true, L"aaXaa"}},
        {"replacementMakesNewMatch", L"abb", L"ab", L"a", 64, {true, L"ab"}},
        {"joinedAfterRemoval", L"aabb", L"ab", L"", 64, {true, L"ab"}},
        {"adjacentMatches", L"$x$$x$$x$", L"$X$", L"1", 64, {true, L"111"}},
        {"matchAtBothEnds", L"ab-ab", L"AB", L"c", 64, {true, L"c-c"}},
        {"mixedCase", L"Cat cAT CAT", L"cat", L"dog", 64, {true, L"dog dog dog"}},
        {"tokenLongerThanText", L"ab", L"abc", L"x", 64, {true, L"ab"}},
        {"tokenIsText", L"abc", L"ABC", L"", 64, {true, L""}},
        // Empty and long replacements.
        {"emptyReplacementEverywhere", L"xxxx", L"x", L"", 64, {true, L""}},
        {"emptyReplacementShrinksAtCapacity", L"a--b", L"-", L"", 5, {true, L"ab"}},
        {"longReplacement", L"[X]", L"x", longReplacement, 503, {true, L"[" + longReplacement + L"]"}},
        {"longReplacementOneShort", L"[X]", L"x", longReplacement, 502, {false, L"[X]"}},
        {"longReplacementTwiceHalfFits", L"X X", L"x", longReplacement, 503, {false, L"" + longReplacement + L" X"}},
        {"sameLength", L"aXbXc", L"X", L"Y", 6, {true, L"aYbYc"}},
        // The capacity: the text may reach capacity - 1 characters, and the replacement that would pass it is
        // not made; those before it stay.
        {"lastFitsExactly", L"aXbXc", L"X", L"123", 10, {true, L"a123b123c"}},
        {"lastOneShort", L"aXbXc", L"X", L"123", 9, {false, L"a123bXc"}},
        {"stopAfterFirst", L"aXbXc", L"X", L"123", 8, {false, L"a123bXc"}},
        {"firstOneShort", L"aXbXc", L"X", L"123", 7, {false, L"aXbXc"}},
        {"textFillsCapacity", L"abc", L"b", L"bb", 4, {false, L"abc"}},
        {"textFillsCapacityShrinking", L"abc", L"b", L"", 4, {true, L"ac"}},
        {"noMatchAtFullCapacity", L"abc", L"z", L"zz", 4, {true, L"abc"}},
        {"capacityOneEmptyText", L"", L"a", L"b", 1, {true, L""}},
        {"stopInTheMiddleOfMany", L"XXXXXX", L"x", L"ab", 10, {false, L"ababab" L"XXX"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(replaceIn(c.text, c.token, c.replacement, c.capacity), c.expected) << c.label;
}

// The rules as plainly as std::wstring allows: walk the text from the left, find the next occurrence of token
// (ASCII letters compared without regard to case), and replace it while the whole text stays within
// capacity - 1 characters; the first replacement that would not fit ends the walk with null.
Outcome model(const std::wstring& text, const std::wstring& token, const std::wstring& replacement, size_t capacity)
{
    if (text.empty() || token.empty())
        return {true, text};
    auto lower = [](wchar_t c) { return c >= L'A' && c <= L'Z' ? (wchar_t)(c - L'A' + L'a') : c; };
    auto matchesAt = [&](size_t at) {
        if (at + token.size() > text.size())
            return false;
        for (size_t i = 0; i < token.size(); i++)
            if (lower(text[at + i]) != lower(token[i]))
                return false;
        return true;
    };
    std::wstring done;
    size_t length = text.size();
    size_t at = 0;
    while (at < text.size()) {
        if (!matchesAt(at)) {
            done += text[at++];
            continue;
        }
        if (length - token.size() + replacement.size() >= capacity)
            return {false, done + text.substr(at)};
        done += replacement;
        length = length - token.size() + replacement.size();
        at += token.size();
    }
    return {true, done};
}

// Few letters in both cases, so that matches, overlaps and near-misses are frequent.
std::wstring randomText(std::mt19937& random, size_t maxLength)
{
    static const wchar_t letters[] = L"aAbB$";
    size_t length = std::uniform_int_distribution<size_t>(0, maxLength)(random);
    std::wstring text;
    for (size_t i = 0; i < length; i++)
        text += letters[std::uniform_int_distribution<int>(0, 4)(random)];
    return text;
}

TEST(ReplaceAllResults, GeneratedCasesFollowTheRules)
{
    std::mt19937 random(20240613);
    int checked = 0;
    for (int i = 0; i < 20000; i++) {
        std::wstring text = randomText(random, 24);
        std::wstring token = randomText(random, 3);
        std::wstring replacement = randomText(random, 6);
        if (token.empty())
            token = L"a";
        // Around the edges: from just the text to well beyond what any result needs.
        size_t capacity = text.size() + 1 + std::uniform_int_distribution<size_t>(0, 30)(random);
        Outcome expected = model(text, token, replacement, capacity);
        Outcome got = replaceIn(text, token, replacement, capacity);
        if (got == expected) {
            checked++;
            continue;
        }
        ADD_FAILURE() << "case " << i << ": got " << got << ", expected " << expected;
        break;
    }
    EXPECT_EQ(checked, 20000);
}

// Long texts with matches far apart, at every distance from each other around powers of two, where a search
// that looks at the text a stretch at a time could miss a match that crosses from one stretch into the next.
TEST(ReplaceAllResults, MatchesFarApartFollowTheRules)
{
    std::mt19937 random(613);
    const std::wstring tokens[] = {L"a", L"aB", L"ab$", L"abAB$ba"};
    int checked = 0, cases = 0;
    for (const std::wstring& token : tokens) {
        for (size_t power = 32; power <= 16384; power *= 2) {
            for (size_t gap : {power - 8, power - 2, power - 1, power, power + 1, power + 5}) {
                // Gaps of filler, each followed by the token in another case or by a token cut short.
                std::wstring text;
                for (int piece = 0; piece < 4; piece++) {
                    text += std::wstring(gap - std::min(gap, token.size()), L'.');
                    std::wstring spelled = token;
                    for (wchar_t& c : spelled)
                        if (random() % 2 && c >= L'a' && c <= L'z')
                            c = (wchar_t)(c - L'a' + L'A');
                    if (random() % 4 == 0)
                        spelled.pop_back();
                    text += spelled;
                }
                std::wstring replacement = std::wstring(random() % 9, L'r');
                size_t capacity = text.size() + 1 + random() % 24;
                cases++;
                Outcome expected = model(text, token, replacement, capacity);
                Outcome got = replaceIn(text, token, replacement, capacity);
                if (got == expected)
                    checked++;
                else
                    ADD_FAILURE() << "token of " << token.size() << ", gap " << gap << ": got " << got
                                  << ", expected " << expected;
            }
        }
    }
    EXPECT_EQ(checked, cases);
}

TEST(ReplaceAllResults, ManyMatchesInALongText)
{
    std::wstring text = repeated(L"ab$X$", 20000);
    size_t fits = text.size() + 20000 * 2 + 1;
    EXPECT_EQ(replaceIn(text, L"$x$", L"value", fits), (Outcome{true, repeated(L"abvalue", 20000)}));
    EXPECT_EQ(replaceIn(text, L"$x$", L"value", fits - 1),
              (Outcome{false, repeated(L"abvalue", 19999) + L"ab$X$"}));
    EXPECT_EQ(replaceIn(text, L"$x$", L"", text.size() + 1), (Outcome{true, repeated(L"ab", 20000)}));
}

TEST(ReplaceAllResults, WithoutMemoryGivesNullAndLeavesTheTextWhole)
{
    std::vector<wchar_t> buffer(64 + guardLength, guardMark);
    wcscpy(buffer.data(), L"aXbXc");
    wchar_t* result;
    int requests;
    {
        AllocationWatch refusal(refuseAll());
        result = replaceAllInPlace(buffer.data(), L"x", L"123", 64);
        requests = refusal.requests();
    }
    EXPECT_EQ(result, nullptr);
    EXPECT_GE(requests, 1) << "the routine needs memory to replace";
    // No replacement is half made: the text is the one before the call, terminated.
    EXPECT_STREQ(buffer.data(), L"aXbXc");
    for (size_t i = 64; i < buffer.size(); i++)
        EXPECT_EQ(buffer[i], guardMark) << i;

    // With memory again, the same call replaces everything.
    EXPECT_EQ(replaceAllInPlace(buffer.data(), L"x", L"123", 64), buffer.data());
    EXPECT_STREQ(buffer.data(), L"a123b123c");
}

}  // namespace
