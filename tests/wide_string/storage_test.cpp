// WideString storage: constructors, copies, assignments, concatenation, appending and the queries.
#include "allocation_watch.h"
#include "string_checks.h"
#include <gtest/gtest.h>

namespace {

const wchar_t* const noText = nullptr;

// A null string as an object, for the operators that take a WideString; noText reaches the ones
// that take a pointer.
WideString nullWide()
{
    return WideString(noText);
}

struct Built {
    const char* name;
    // Returning by value does not disturb the capacity under test, because a copied string keeps
    // its source's capacity.
    WideString (*build)();
    Held expected;
};

TEST(WideStringStorage, ConstructorsGiveExactCapacities)
{
    // There is room for the terminator even when none is asked for: capacity 0 gives 1. A repeat
    // count of 0 is treated as 1 and yields a single x. Three zero characters read as an empty
    // text, yet the capacity is 4. A copy takes the source's capacity, not the size its text
    // needs.
    const Built cases[] = {
        {"capacity 0", [] { return WideString(size_t(0)); }, holding(L"", 1)},
        {"capacity 1", [] { return WideString(size_t(1)); }, holding(L"", 1)},
        {"default", [] { return WideString(); }, holding(L"", 1)},
        {"capacity 5", [] { return WideString(size_t(5)); }, holding(L"", 5)},
        {"copy of null", [] { WideString source(noText); return WideString(source); }, nullString()},
        {"copy of empty, capacity 5", [] { WideString source(size_t(5)); return WideString(source); }, holding(L"", 5)},
        {"copy of 'ab' in 10", [] { WideString source = made(L"ab", 10); return WideString(source); }, holding(L"ab", 10)},
        {"null pointer", [] { return WideString(noText); }, nullString()},
        {"empty text", [] { return WideString(L""); }, holding(L"", 1)},
        {"'abc'", [] { return WideString(L"abc"); }, holding(L"abc", 4)},
        {"'x' 0 times", [] { return WideString(L'x', 0); }, holding(L"x", 2)},
        {"'x' once", [] { return WideString(L'x', 1); }, holding(L"x", 2)},
        {"'x' 3 times", [] { return WideString(L'x', 3); }, holding(L"xxx", 4)},
        {"character 0, 3 times", [] { return WideString(L'\0', 3); }, holding(L"", 4)},
    };
    for (const Built& c : cases)
        EXPECT_EQ(heldBy(c.build()), c.expected) << c.name;
}

TEST(WideStringStorage, CapacityConstructorZeroesEveryCharacter)
{
    WideString string(size_t(5));
    const wchar_t* buffer = string.getBuffer();
    // Checked past the terminator up to the last place: an empty text would look right with the
    // first character alone at zero.
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(buffer[i], 0) << i;
}

TEST(WideStringStorage, CopyOfNullAllocatesNothing)
{
    WideString source(noText);
    // Started after the source exists, so that a request counted here belongs to the copy.
    AllocationWatch tracker;
    WideString copy(source);
    EXPECT_EQ(tracker.requests(), 0);
    EXPECT_TRUE(copy.isNull());
}

TEST(WideStringStorage, AssignmentKeepsTheLargerCapacity)
{
    // The target keeps its buffer when it is large enough and otherwise gets the capacity of the
    // source, or length + 1 for a plain text: abcd into capacity 2 gives 5. A roomier source wins
    // as well, so xyz assigned ab in 10 ends with 10. Assigning null empties a string that has a
    // buffer but does not make it null.
    const Built cases[] = {
        {"'abc' to capacity 10", [] { WideString s(size_t(10)); s = WideString(L"abc"); return s; }, holding(L"abc", 10)},
        {"'abc' to capacity 2", [] { WideString s = made(L"z", 2); s = WideString(L"abc"); return s; }, holding(L"abc", 4)},
        {"'abc' to null", [] { WideString s(noText); s = WideString(L"abc"); return s; }, holding(L"abc", 4)},
        {"null to null", [] { WideString s(noText); s = nullWide(); return s; }, nullString()},
        {"null to 'abc' in 10", [] { WideString s = made(L"abc", 10); s = nullWide(); return s; }, holding(L"", 10)},
        {"empty in 7 to null", [] { WideString s(noText); s = WideString(size_t(7)); return s; }, holding(L"", 7)},
        {"'ab' in 10 to 'xyz'", [] { WideString s(L"xyz"); s = made(L"ab", 10); return s; }, holding(L"ab", 10)},
        {"text 'abcd' to capacity 2", [] { WideString s = made(L"z", 2); s = L"abcd"; return s; }, holding(L"abcd", 5)},
        {"text 'ab' to capacity 10", [] { WideString s = made(L"wxyz", 10); s = L"ab"; return s; }, holding(L"ab", 10)},
        {"empty text to null", [] { WideString s(noText); s = L""; return s; }, holding(L"", 1)},
        {"null pointer to 'abc' in 10", [] { WideString s = made(L"abc", 10); s = noText; return s; }, holding(L"", 10)},
        {"null pointer to null", [] { WideString s(noText); s = noText; return s; }, nullString()},
    };
    for (const Built& c : cases)
        EXPECT_EQ(heldBy(c.build()), c.expected) << c.name;
}

TEST(WideStringStorage, AssignmentFromItselfOrItsOwnSuffix)
{
    WideString string = made(L"abc", 10);
    WideString& same = string;
    string = same;
    EXPECT_EQ(heldBy(string), holding(L"abc", 10));
    // The source lies inside the target: bc moves from index 1 to index 0 of the same buffer, so
    // the old text may not be cleared or freed first.
    string = string.getBuffer() + 1;
    EXPECT_EQ(heldBy(string), holding(L"bc", 10));
    string = string.getBuffer();
    EXPECT_EQ(heldBy(string), holding(L"bc", 10));
}

TEST(WideStringStorage, Concatenation)
{
    // When both sides have text, the result is sized exactly: ab in 10 plus c gives 4. When one
    // side is empty, the result is a copy of the other with its capacity. An empty left side hands
    // over the right one even if that is null, so empty in 5 plus null is null.
    const Built cases[] = {
        {"'ab' + 'cd'", [] { return WideString(L"ab") + WideString(L"cd"); }, holding(L"abcd", 5)},
        {"'ab' + text 'cd'", [] { return WideString(L"ab") + L"cd"; }, holding(L"abcd", 5)},
        {"empty in 50 + text 'xy'", [] { return WideString(size_t(50)) + L"xy"; }, holding(L"xy", 3)},
        {"empty in 50 + 'xy'", [] { return WideString(size_t(50)) + WideString(L"xy"); }, holding(L"xy", 3)},
        {"empty + 'xy' in 9", [] { return WideString() + made(L"xy", 9); }, holding(L"xy", 9)},
        {"'ab' in 10 + null", [] { return made(L"ab", 10) + nullWide(); }, holding(L"ab", 10)},
        {"'ab' in 10 + empty", [] { return made(L"ab", 10) + WideString(size_t(4)); }, holding(L"ab", 10)},
        {"'ab' in 10 + null pointer", [] { return made(L"ab", 10) + noText; }, holding(L"ab", 10)},
        {"'ab' in 10 + empty text", [] { return made(L"ab", 10) + L""; }, holding(L"ab", 10)},
        {"'ab' in 10 + 'c'", [] { return made(L"ab", 10) + L"c"; }, holding(L"abc", 4)},
        {"empty in 5 + null", [] { return WideString(size_t(5)) + nullWide(); }, nullString()},
        {"null + empty in 7", [] { return nullWide() + WideString(size_t(7)); }, holding(L"", 7)},
        {"null + empty text", [] { return nullWide() + L""; }, holding(L"", 1)},
        {"null + null pointer", [] { return nullWide() + noText; }, nullString()},
        {"null + null", [] { return nullWide() + nullWide(); }, nullString()},
    };
    for (const Built& c : cases)
        EXPECT_EQ(heldBy(c.build()), c.expected) << c.name;
}

TEST(WideStringStorage, ConcatenationLeavesBothOperands)
{
    WideString left = made(L"ab", 10);
    WideString right(L"cd");
    WideString joined = left + right;
    // Had + appended into left, where ten places are enough for the joined text, left would now
    // read abcd.
    EXPECT_EQ(heldBy(left), holding(L"ab", 10));
    EXPECT_EQ(heldBy(right), holding(L"cd", 3));
    EXPECT_EQ(heldBy(joined), holding(L"abcd", 5));
}

TEST(WideStringStorage, Appending)
{
    // Appending to an empty string works like assigning: empty in 5 takes on the 7 of an empty
    // source, and null with an empty text becomes empty. With text on the left the buffer grows
    // only when length + 1 does not fit, and then to exactly that: abcd needs 5, so capacity 3
    // becomes 5, while 5 and 10 stay. For its own text in room, the length has to be taken
    // beforehand, as copying overwrites the terminator that ends the source.
    const Built cases[] = {
        {"null to empty in 5", [] { WideString s(size_t(5)); s += nullWide(); return s; }, holding(L"", 5)},
        {"empty in 7 to empty in 5", [] { WideString s(size_t(5)); s += WideString(size_t(7)); return s; }, holding(L"", 7)},
        {"empty in 3 to empty in 5", [] { WideString s(size_t(5)); s += WideString(size_t(3)); return s; }, holding(L"", 5)},
        {"empty text to null", [] { WideString s(noText); s += L""; return s; }, holding(L"", 1)},
        {"empty string to null", [] { WideString s(noText); s += WideString(size_t(4)); return s; }, holding(L"", 4)},
        {"null pointer to null", [] { WideString s(noText); s += noText; return s; }, nullString()},
        {"null to null", [] { WideString s(noText); s += nullWide(); return s; }, nullString()},
        {"'cd' to 'ab' in 10", [] { WideString s = made(L"ab", 10); s += L"cd"; return s; }, holding(L"abcd", 10)},
        {"'cd' to 'ab' in 3", [] { WideString s(L"ab"); s += L"cd"; return s; }, holding(L"abcd", 5)},
        {"string 'cd' to 'ab' in 3", [] { WideString s(L"ab"); s += WideString(L"cd"); return s; }, holding(L"abcd", 5)},
        {"'cd' to 'ab' in 5", [] { WideString s = made(L"ab", 5); s += L"cd"; return s; }, holding(L"abcd", 5)},
        {"'abc' to empty in 2", [] { WideString s(size_t(2)); s += L"abc"; return s; }, holding(L"abc", 4)},
        {"'ab' in 9 to empty in 2", [] { WideString s(size_t(2)); s += made(L"ab", 9); return s; }, holding(L"ab", 9)},
        {"null to 'ab'", [] { WideString s(L"ab"); s += nullWide(); return s; }, holding(L"ab", 3)},
        {"empty text to 'ab'", [] { WideString s(L"ab"); s += L""; return s; }, holding(L"ab", 3)},
        {"itself", [] { WideString s(L"ab"); s += s; return s; }, holding(L"abab", 5)},
        {"its own text", [] { WideString s(L"ab"); s += s.getBuffer(); return s; }, holding(L"abab", 5)},
        {"its own text, in room", [] { WideString s = made(L"ab", 8); s += s.getBuffer(); return s; }, holding(L"abab", 8)},
    };
    for (const Built& c : cases)
        EXPECT_EQ(heldBy(c.build()), c.expected) << c.name;
}

TEST(WideStringStorage, AppendingInRoomAllocatesNothing)
{
    WideString string = made(L"ab", 10);
    AllocationWatch tracker;
    string += L"cd";
    string += WideString(L"e");  // the argument's own block only
    // The one request is the temporary holding e; abcde with its terminator needs 6 of the 10
    // places.
    EXPECT_EQ(tracker.requests(), 1);
    EXPECT_EQ(heldBy(string), holding(L"abcde", 10));
}

TEST(WideStringStorage, QueriesOfNullAndEmpty)
{
    // Null and empty differ in the buffer: both have length 0 and report isEmpty, but the null
    // string has no buffer and capacity 0, so isNull is the query that tells them apart.
    WideString none(noText);
    EXPECT_EQ(none.length(), 0u);
    EXPECT_EQ(none.capacity(), 0u);
    EXPECT_TRUE(none.isEmpty());
    EXPECT_TRUE(none.isNull());
    EXPECT_EQ(none.getBuffer(), nullptr);

    WideString empty(size_t(3));
    EXPECT_FALSE(empty.isNull());
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_EQ(empty.length(), 0u);
    EXPECT_NE(empty.getBuffer(), nullptr);

    WideString text = made(L"abc", 10);
    EXPECT_FALSE(text.isEmpty());
    EXPECT_EQ(text.length(), 3u);
    EXPECT_EQ(text.capacity(), 10u);
}

TEST(WideStringStorage, ReleasingAnArrayOfStringsFreesEveryBlock)
{
    WideString* pieces = nullptr;
    AllocationWatch tracker;
    ASSERT_EQ(WideString::split(L"a,b,c", L",", &pieces, 1), 3u);
    EXPECT_EQ(tracker.liveBlocks(), 4);  // the array and three buffers
    // delete[] runs the destructor of each piece, which frees its buffer, before the array itself
    // goes; a plain delete would not match the array split made.
    delete[] pieces;
    EXPECT_EQ(tracker.liveBlocks(), 0);
}

}  // namespace
