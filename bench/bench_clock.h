#pragma once
// [s] the reading of one of the system's clocks (CLOCK_THREAD_CPUTIME_ID: this thread's processor
// time; CLOCK_PROCESS_CPUTIME_ID: the whole process's, every thread; CLOCK_MONOTONIC: wall time).

#include <time.h>

inline double clock_s(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec / 1e9;
}
