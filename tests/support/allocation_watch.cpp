#include "allocation_watch.h"
#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

// Put in front of every block: whether it was made while a watch lived. Its size keeps the block that
// follows it as aligned as malloc's own.
struct alignas(__STDCPP_DEFAULT_NEW_ALIGNMENT__) BlockHeader {
    bool watched;
};
static_assert(sizeof(BlockHeader) == __STDCPP_DEFAULT_NEW_ALIGNMENT__, "a header keeps the block aligned");

bool watching = false;
Refusal refusal = refuseNone();
long long requestCount = 0;
long long refusedCount = 0;
size_t largestRefusedSize = 0;
long long liveCount = 0;

// Null when the request is refused or malloc has nothing.
void* allocate(size_t size)
{
    if (watching) {
        requestCount++;
        if (requestCount >= refusal.first && requestCount <= refusal.last && size >= refusal.smallest) {
            refusedCount++;
            if (size > largestRefusedSize)
                largestRefusedSize = size;
            return nullptr;
        }
    }
    if (size > SIZE_MAX - sizeof(BlockHeader))
        return nullptr;
    auto header = (BlockHeader*)malloc(sizeof(BlockHeader) + size);
    if (!header)
        return nullptr;
    header->watched = watching;
    if (watching)
        liveCount++;
    return header + 1;
}

void* allocateOrThrow(size_t size)
{
    void* block = allocate(size);
    if (!block)
        throw std::bad_alloc();
    return block;
}

void release(void* block)
{
    if (!block)
        return;
    BlockHeader* header = (BlockHeader*)block - 1;
    if (header->watched)
        liveCount--;
    free(header);
}

}  // namespace

AllocationWatch::AllocationWatch(Refusal refusing)
{
    watching = true;
    refusal = refusing;
    requestCount = 0;
    refusedCount = 0;
    largestRefusedSize = 0;
    liveCount = 0;
}

AllocationWatch::~AllocationWatch()
{
    watching = false;
}

long long AllocationWatch::requests() const
{
    return requestCount;
}

long long AllocationWatch::refused() const
{
    return refusedCount;
}

size_t AllocationWatch::largestRefused() const
{
    return largestRefusedSize;
}

long long AllocationWatch::liveBlocks() const
{
    return liveCount;
}

// Every form the test programs' code and runtimes call. The aligned forms are left to the runtime, whose
// own new and delete pair up without ours.
void* operator new(size_t size)
{
    return allocateOrThrow(size);
}

void* operator new[](size_t size)
{
    return allocateOrThrow(size);
}

void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    return allocate(size);
}

void* operator new[](size_t size, const std::nothrow_t&) noexcept
{
    return allocate(size);
}

void operator delete(void* block) noexcept
{
    release(block);
}

void operator delete[](void* block) noexcept
{
    release(block);
}

void operator delete(void* block, size_t) noexcept
{
    release(block);
}

void operator delete[](void* block, size_t) noexcept
{
    release(block);
}

void operator delete(void* block, const std::nothrow_t&) noexcept
{
    release(block);
}

void operator delete[](void* block, const std::nothrow_t&) noexcept
{
    release(block);
}
