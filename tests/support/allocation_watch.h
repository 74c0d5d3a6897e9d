// A replaced global operator new for the tests that run out of memory: counts requests, refuses chosen ones.
#pragma once
#include <climits>
#include <stddef.h>

// The requests a watch refuses: those numbered first to last (counting from 1 while the watch lives)
// that ask for at least smallest bytes.
struct Refusal {
    long long first;
    long long last;
    size_t smallest;
};

inline Refusal refuseNone() { return {0, 0, 0}; }
inline Refusal refuseOnly(long long nth) { return {nth, nth, 0}; }  // the nth request alone; 0 for none
inline Refusal refuseAtLeast(size_t bytes) { return {1, LLONG_MAX, bytes}; }
inline Refusal refuseAll() { return refuseAtLeast(0); }

// While a watch lives, every operator new of the program is counted, and the ones its refusal names are
// refused: the nothrow forms give null, the others throw bad_alloc. Blocks made while it lives stay counted
// until they are released, even after it ends. One watch at a time; while one refuses everything, assert
// nothing inside its scope (a failing assertion needs memory for its message).
class AllocationWatch {
public:
    explicit AllocationWatch(Refusal refusal = refuseNone());
    ~AllocationWatch();
    AllocationWatch(const AllocationWatch&) = delete;
    AllocationWatch& operator=(const AllocationWatch&) = delete;
    long long requests() const;     // requests so far, refused ones included
    long long refused() const;
    size_t largestRefused() const;  // in bytes; 0 when none was refused
    long long liveBlocks() const;   // blocks made under this watch and not yet released
};
