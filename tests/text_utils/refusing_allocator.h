// A replaced global operator new for the text-utility tests: refuses chosen requests while a refusal lives.
#pragma once
#include <stddef.h>

// While it lives, every request from the firstRefused-th on (counting from 1) of at least smallestRefused
// bytes is refused: the nothrow forms give null, the others throw. Assert nothing inside its scope.
class AllocationRefusal {
public:
    explicit AllocationRefusal(int firstRefused, size_t smallestRefused = 0);
    ~AllocationRefusal();
    int requests() const;          // requests made while it lived, refused ones included
    int refused() const;
    size_t largestRefused() const; // in bytes; 0 when none was refused
};
