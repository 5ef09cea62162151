#pragma once
// Memory figures for the Google benchmarks. Linking Memory.cpp replaces the global operator new
// and delete so that every heap block is counted (sized by malloc_usable_size); the peak
// resident memory comes from /proc/self/status.

#include <atomic>

namespace bitloom::bench {

// Heap bytes live now, and the high-water mark since it was last set.
extern std::atomic<long long> gHeapLive;
extern std::atomic<long long> gHeapPeak;

// Starts a heap measurement: the peak becomes what is live now, which is returned.
long long startHeapPeak();
// The high-water mark since startHeapPeak, above what was live then.
inline long long heapPeakSince(long long before) {
    return gHeapPeak.load() - before;
}

// Resets the process's peak resident memory (VmHWM) to its current resident size, after
// returning free heap to the system; false where the kernel refuses (before Linux 4.0).
bool resetPeakRss();
// VmHWM in MiB.
double peakRssMB();

} // namespace bitloom::bench
