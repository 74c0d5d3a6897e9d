// A replaced global operator new for the string tests: counts blocks, makes a chosen allocation fail.
#pragma once
#include <gtest/gtest.h>
#include <new>

// Counts the blocks that operator new hands out while a tracker lives; with failAt n, the nth allocation
// throws bad_alloc instead. Blocks made under a tracker stay counted until they are released, even later.
class AllocationTracker {
public:
    explicit AllocationTracker(long long failAt = 0);
    ~AllocationTracker();
    long long allocations() const;  // requests so far, a refused one included
    long long liveBlocks() const;   // blocks made under this tracker and not yet released
};

// Runs operation with its 1st, 2nd, 3rd... allocation failing until it runs through. Every failure must pass
// out as bad_alloc and leave no block behind. Returns how many allocations the full run made.
template <typename Operation>
int sweepAllocationFailures(const char* name, Operation operation)
{
    for (int failAt = 1; failAt < 1000; failAt++) {
        bool failed = false;
        long long live = 0;
        {
            AllocationTracker tracker(failAt);
            try {
                operation();
            } catch (const std::bad_alloc&) {
                failed = true;
            }
            live = tracker.liveBlocks();
        }
        if (failed)
            EXPECT_EQ(live, 0) << name << ": allocation " << failAt << " failing leaves blocks behind";
        else
            EXPECT_EQ(live, 0) << name << ": a run without failures leaves blocks behind";
        if (!failed)
            return failAt - 1;
    }
    ADD_FAILURE() << name << " never ran through";
    return -1;
}
