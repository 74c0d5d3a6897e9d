/*
 * Replaces the program's global new and delete with versions built on malloc and free, so that a
 * test can make chosen requests fail. Constructing an AllocationRefusal sets the limits and clears
 * the counters, allocate consults them on each request, and the destructor ends the refusing. The
 * state is shared by the whole program, so one refusal can be in force at a time.
 */
#include "refusing_allocator.h"
#include <stdlib.h>
#include <new>

namespace {

bool refusing = false;
int firstRefusedRequest = 0;
size_t smallestRefusedSize = 0;
int requestCount = 0;
int refusedCount = 0;
size_t largestRefusedSize = 0;

// Null when the request is refused or malloc has nothing.
void* allocate(size_t size)
{
    if (refusing) {
        requestCount++;
        // Both conditions must hold. With limits 2 and 100, a first request of 500 bytes passes, a
        // second of 50 passes but is counted, and a third of 100 is refused.
        if (requestCount >= firstRefusedRequest && size >= smallestRefusedSize) {
            refusedCount++;
            if (size > largestRefusedSize)
                largestRefusedSize = size;
            return nullptr;
        }
    }
    // malloc(0) may return null, which the callers would take for a failure, so an empty request
    // gets one byte.
    return malloc(size ? size : 1);
}

void* allocateOrThrow(size_t size)
{
    void* block = allocate(size);
    if (!block)
        throw std::bad_alloc();
    return block;
}

}  // namespace

AllocationRefusal::AllocationRefusal(int firstRefused, size_t smallestRefused)
{
    refusing = true;
    firstRefusedRequest = firstRefused;
    smallestRefusedSize = smallestRefused;
    requestCount = 0;
    refusedCount = 0;
    largestRefusedSize = 0;
}

AllocationRefusal::~AllocationRefusal()
{
    refusing = false;
}

int AllocationRefusal::requests() const
{
    return requestCount;
}

int AllocationRefusal::refused() const
{
    return refusedCount;
}

size_t AllocationRefusal::largestRefused() const
{
    return largestRefusedSize;
}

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
    // Goes straight to allocate, because this form reports failure by null and an exception
    // leaving a noexcept function ends the program.
    return allocate(size);
}

void* operator new[](size_t size, const std::nothrow_t&) noexcept
{
    return allocate(size);
}

void operator delete(void* block) noexcept
{
    // Blocks carry no mark of when they were made, so one from before, during or after a refusal
    // is freed alike, and free accepts null.
    free(block);
}

void operator delete[](void* block) noexcept
{
    free(block);
}

void operator delete(void* block, size_t) noexcept
{
    free(block);
}

void operator delete[](void* block, size_t) noexcept
{
    free(block);
}

void operator delete(void* block, const std::nothrow_t&) noexcept
{
    free(block);
}

void operator delete[](void* block, const std::nothrow_t&) noexcept
{
    free(block);
}
