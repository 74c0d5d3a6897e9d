// The benchmarks' clock: the performance counter in milliseconds, and the best of several timed runs.
#pragma once
#include <windows.h>
#include <algorithm>

inline double nowMs()
{
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    return counter.QuadPart * 1000.0 / frequency.QuadPart;
}

// The best of several runs of job, in milliseconds; setup runs before each run, outside the clock.
template <typename Setup, typename Job>
double bestOf(int runs, Setup setup, Job job)
{
    double best = 1e300;
    for (int i = 0; i < runs; i++) {
        setup();
        double start = nowMs();
        job();
        best = std::min(best, nowMs() - start);
    }
    return best;
}
