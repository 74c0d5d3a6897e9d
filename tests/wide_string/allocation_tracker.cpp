/*
 * Replaces the global operator new and delete so that a test can count blocks and make one chosen
 * request fail. Every form of new goes through allocateBlock, which puts a header in front of the
 * block, and every form of delete through releaseBlock, which reads it back. The tracker object
 * holds nothing itself: its constructor resets counters shared by the whole program and its
 * destructor stops the tracking, so trackers must not overlap.
 */
#include "allocation_tracker.h"
#include <cstdint>
#include <cstdlib>

namespace {

// Put in front of every block: whether it was made under a tracker. 16 bytes keep the block's alignment.
struct BlockHeader {
    size_t tracked;
    size_t unused;
};

bool tracking = false;
long long failingAllocation = 0;
long long allocationCount = 0;
long long liveCount = 0;

void* allocateBlock(size_t size)
{
    // Requests are numbered from 1 and only while tracking, so a failAt of 0 refuses none.
    if (tracking && ++allocationCount == failingAllocation)
        throw std::bad_alloc();
    if (size > SIZE_MAX - sizeof(BlockHeader))
        throw std::bad_alloc();
    // Uses malloc because new would call this function again.
    auto header = (BlockHeader*)malloc(sizeof(BlockHeader) + size);
    if (!header)
        throw std::bad_alloc();
    header->tracked = tracking;
    if (tracking)
        liveCount++;
    return header + 1;
}

void releaseBlock(void* block)
{
    if (!block)
        return;
    BlockHeader* header = (BlockHeader*)block - 1;
    // The block's own flag decides, not the current state: releasing an older block under a
    // tracker leaves the count alone.
    if (header->tracked)
        liveCount--;
    free(header);
}

}  // namespace

AllocationTracker::AllocationTracker(long long failAt)
{
    tracking = true;
    failingAllocation = failAt;
    allocationCount = 0;
    liveCount = 0;
}

AllocationTracker::~AllocationTracker()
{
    tracking = false;
}

long long AllocationTracker::allocations() const
{
    return allocationCount;
}

long long AllocationTracker::liveBlocks() const
{
    return liveCount;
}

void* operator new(size_t size)
{
    return allocateBlock(size);
}

void* operator new[](size_t size)
{
    return allocateBlock(size);
}

void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    try {
        return allocateBlock(size);
    } catch (...) {
        return nullptr;
    }
}

void* operator new[](size_t size, const std::nothrow_t&) noexcept
{
    try {
        return allocateBlock(size);
    } catch (...) {
        return nullptr;
    }
}

void operator delete(void* block) noexcept
{
    releaseBlock(block);
}

void operator delete[](void* block) noexcept
{
    releaseBlock(block);
}

void operator delete(void* block, size_t) noexcept
{
    releaseBlock(block);
}

void operator delete[](void* block, size_t) noexcept
{
    releaseBlock(block);
}

void operator delete(void* block, const std::nothrow_t&) noexcept
{
    releaseBlock(block);
}

void operator delete[](void* block, const std::nothrow_t&) noexcept
{
    releaseBlock(block);
}
