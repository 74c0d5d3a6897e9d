// WideString under failing allocations: the failure reaches the caller, no temporary stays behind, and the
// string that was being changed stays usable.
#include "allocation_watch.h"
#include "string_checks.h"
#include <gtest/gtest.h>
#include <cstdint>
#include <functional>
#include <new>

namespace {

// A null with the type of a text, so that the calls below choose the overload for wide texts.
const wchar_t* const noText = nullptr;

TEST(WideStringAllocation, SizesThatCantBeExpressedRaiseBadArrayNewLength)
{
    EXPECT_THROW(WideString{SIZE_MAX}, std::bad_array_new_length);
    // With 64-bit sizes this is 2^63 characters; at two bytes each they take 2^64 bytes, one more
    // than a size_t can hold.
    EXPECT_THROW(WideString{SIZE_MAX / 2 + 1}, std::bad_array_new_length);
    EXPECT_THROW(WideString(L'x', SIZE_MAX), std::bad_array_new_length);
    EXPECT_THROW(WideString(L'x', SIZE_MAX - 1), std::bad_array_new_length);
    // The count alone would just fit, but the terminator makes it SIZE_MAX / 2 + 1 characters, the
    // same size as above.
    EXPECT_THROW(WideString(L'x', SIZE_MAX / 2), std::bad_array_new_length);
}

TEST(WideStringAllocation, ARequestTooLargeForMemoryRaisesBadAlloc)
{
    // 2^50 characters of two bytes are 2 PB: a size that can be expressed but not obtained.
    const size_t petabytes = (size_t)1 << 50;
    // bad_array_new_length derives from bad_alloc, so its handler has to come first; otherwise the
    // wrong exception would pass as the expected one.
    try {
        WideString huge{petabytes};
        ADD_FAILURE() << "a buffer of 2 PB";
    } catch (const std::bad_array_new_length&) {
        ADD_FAILURE() << "the size can be expressed";
    } catch (const std::bad_alloc&) {
    }
    WideString string(L"ab");
    // The right-hand string already fails while it is being built, so the append doesn't start and
    // the target keeps its text and its capacity of 3.
    EXPECT_THROW(string += WideString(L'x', petabytes), std::bad_alloc);
    EXPECT_EQ(heldBy(string), holding(L"ab", 3));
}

// Runs operation with its 1st, 2nd, 3rd... allocation failing until it runs through. Every failure must pass
// out as bad_alloc and leave no block behind. Returns how many allocations the full run made.
template <typename Action>
int sweepAllocationFailures(const char* name, Action operation)
{
    // The limit ends the sweep for an operation that fails every time.
    for (int failAt = 1; failAt < 1000; failAt++) {
        bool failed = false;
        long long live = 0;
        {
            AllocationWatch tracker(refuseOnly(failAt));
            try {
                operation();
            } catch (const std::bad_alloc&) {
                failed = true;
            }
            // Read while the tracker still lives, but after the operation's own strings have gone
            // out of scope, so whatever is counted here was left behind.
            live = tracker.liveBlocks();
        }
        if (failed)
            EXPECT_EQ(live, 0) << name << ": allocation " << failAt << " failing leaves blocks behind";
        else
            EXPECT_EQ(live, 0) << name << ": a run without failures leaves blocks behind";
        // A run without a failure means failAt lies beyond the last allocation: with 3 allocations
        // the runs 1 to 3 fail, the 4th passes and 3 is returned.
        if (!failed)
            return failAt - 1;
    }
    ADD_FAILURE() << name << " never ran through";
    return -1;
}

struct Operation {
    const char* name;
    // A std::function rather than a function pointer, because some of the operations capture
    // longText.
    std::function<void()> run;
};

// Every operation that allocates, each run with its 1st, 2nd... allocation failing in turn.
TEST(WideStringAllocation, NoBlockOutlivesAFailure)
{
    // Made before any tracker exists, so its own allocation is neither counted nor refused. It
    // must outlive the operations, which hold it by reference.
    const std::wstring longText(600, L'q');
    const Operation operations[] = {
        {"capacity", [] { WideString s(size_t(9)); }},
        {"copy", [] { WideString s(L"abc"); WideString copy(s); }},
        {"repeated", [] { WideString s(L'x', 5); }},
        {"numbers", [] { WideString a(1, L"%d"); WideString b(2u, L"%u"); WideString c(0.5, L"%g"); }},
        {"assignment", [] { WideString s(L"a"); s = WideString(L"abcd"); s = L"abcdefgh"; }},
        {"append", [] { WideString s(L"ab"); s += L"cd"; s += WideString(L"ef"); s += s; }},
        {"concatenation", [] { WideString s = WideString(L"ab") + L"cd" + WideString(L"ef"); }},
        {"keepRight of null", [] { WideString s(noText); s.keepRight(-1); }},
        {"copies", [] {
             WideString s(L"aBcd");
             WideString a = s.leftCopy(2), b = s.rightCopy(-1), c = s.lowerCopy(), d = s.upperCopy();
             WideString e = WideString::lowerOf(s), f = WideString::upperOf(s), g = WideString::trimOf(L"xax", L'x');
             WideString h = WideString::leftOf(L"abc", 1), i = WideString::rightOf(noText, -1);
         }},
        {"trim", [] { WideString s(L"xxaxx"); s.trim(L'x'); }},
        {"replaceAll growing", [] { WideString s(L"abab"); s.replaceAll(L"b", L"xyz", 1); }},
        {"replaceAll growing in room", [] { WideString s(size_t(20)); s = L"abab"; s.replaceAll(L"b", L"xyz", 0); }},
        {"replaceAll shrinking on itself", [] { WideString s(L"abcabc"); s.replaceAll(s.getBuffer() + 3, s.getBuffer() + 5, 1); }},
        {"replaceAllOf", [] { WideString s = WideString::replaceAllOf(L"abab", L"b", L"xyz", 1); }},
        {"formatted", [&] { WideString s = WideString::formatted(L"%ls", longText.c_str()); }},
        {"format", [&] { WideString s(L"ab"); s.format(L"%d%ls", 4, longText.c_str()); }},
        {"assignNumber", [] { WideString s(noText); s.assignNumber(12); s.assignNumber(123456789u); s.assignNumber(2.5); }},
        {"split", [] {
             // Stays null if the failure comes before the array is handed over, and deleting null
             // does nothing.
             WideString* pieces = nullptr;
             try {
                 WideString::split(L"a,b,c", L",", &pieces, 1);
             } catch (...) {
                 // Once handed over, the array belongs to the caller even though split throws, so
                 // it is released here. The rethrow then lets the sweep see the failure.
                 delete[] pieces;
                 throw;
             }
             delete[] pieces;
         }},
    };
    for (const Operation& operation : operations) {
        int allocations = sweepAllocationFailures(operation.name, operation.run);
        // An operation that allocates nothing would pass the sweep without having tested anything.
        EXPECT_GT(allocations, 0) << operation.name;
    }
}

TEST(WideStringAllocation, AFailedGrowthLeavesTheStringAsItWas)
{
    struct Growth {
        const char* name;
        void (*grow)(WideString& s);
    };
    // Each result is longer than two characters and so outgrows the capacity of 3 that ab starts
    // with; appending ab to itself, for one, needs 5.
    const Growth cases[] = {
        {"assign a string", [](WideString& s) { s = WideString(L"abcdef"); }},
        {"assign a text", [](WideString& s) { s = L"abcdef"; }},
        {"append a text", [](WideString& s) { s += L"cdef"; }},
        {"append a string", [](WideString& s) { s += WideString(L"cdef"); }},
        {"append itself", [](WideString& s) { s += s; }},
        {"replaceAll", [](WideString& s) { s.replaceAll(L"b", L"bbbb", 1); }},
        {"format", [](WideString& s) { s.format(L"%d", 1234); }},
        {"assignNumber", [](WideString& s) { s.assignNumber(123456); }},
    };
    for (const Growth& c : cases) {
        for (int failAt = 1; failAt < 10; failAt++) {
            // Made anew in each round and outside the tracker, so only allocations of the growth
            // itself can be refused.
            WideString string(L"ab");
            bool failed = false;
            {
                AllocationWatch tracker(refuseOnly(failAt));
                try {
                    c.grow(string);
                } catch (const std::bad_alloc&) {
                    failed = true;
                }
            }
            // The growth ran through and has changed the string, so there is no failure left to
            // compare.
            if (!failed)
                break;
            EXPECT_EQ(heldBy(string), holding(L"ab", 3)) << c.name << ", allocation " << failAt << " failing";
        }
    }
}

TEST(WideStringAllocation, SplitHandsOverTheArrayOnlyOnceItIsBuilt)
{
    // Allocation 1 is the array, 2 to 4 its elements, 5 to 7 the pieces' buffers.
    for (int failAt = 1; failAt <= 7; failAt++) {
        // A value that is never dereferenced. Being different from null, it also shows a split
        // that merely resets the pointer before it fails.
        WideString* const untouched = reinterpret_cast<WideString*>(0x1234);
        WideString* pieces = untouched;
        long long live = 0;
        {
            AllocationWatch tracker(refuseOnly(failAt));
            EXPECT_THROW(WideString::split(L"a,b,c", L",", &pieces, 1), std::bad_alloc) << failAt;
            // Up to here the array is still under construction and split has to clean it up
            // itself; from the 5th allocation on the caller owns it.
            if (failAt <= 4) {
                EXPECT_EQ(pieces, untouched) << failAt;
            } else {
                EXPECT_NE(pieces, untouched) << failAt;
                // Also the pieces not yet filled when the failure came must be valid, non-null
                // strings.
                for (int i = 0; i < 3; i++)
                    EXPECT_FALSE(pieces[i].isNull()) << failAt;
                // Deleted while the tracker lives, so that the count below includes this release.
                delete[] pieces;
            }
            live = tracker.liveBlocks();
        }
        EXPECT_EQ(live, 0) << failAt;
    }
}

}  // namespace
