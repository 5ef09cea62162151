#include "Memory.h"

#include <cstdlib>
#include <fstream>
#include <malloc.h>
#include <new>
#include <string>

namespace bitloom::bench {

std::atomic<long long> gHeapLive{0};
std::atomic<long long> gHeapPeak{0};

long long startHeapPeak() {
    const long long live = gHeapLive.load();
    gHeapPeak.store(live);
    return live;
}

bool resetPeakRss() {
    malloc_trim(0);
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return bool(clear);
}

double peakRssMB() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmHWM:") {
            double kb = 0;
            status >> kb;
            return kb / 1024.0;
        }
        status.ignore(1 << 16, '\n');
    }
    return 0;
}

} // namespace bitloom::bench

// ---- Heap accounting: every global new and delete, sized by malloc_usable_size -----------------

namespace {

using bitloom::bench::gHeapLive;
using bitloom::bench::gHeapPeak;

void* countedAlloc(std::size_t n) noexcept {
    void* p = std::malloc(n ? n : 1);
    if (p) {
        const auto size = static_cast<long long>(malloc_usable_size(p));
        const long long live = gHeapLive.fetch_add(size, std::memory_order_relaxed) + size;
        long long peak = gHeapPeak.load(std::memory_order_relaxed);
        while (live > peak && !gHeapPeak.compare_exchange_weak(peak, live, std::memory_order_relaxed)) {
        }
    }
    return p;
}

void countedFree(void* p) noexcept {
    if (p) {
        gHeapLive.fetch_sub(static_cast<long long>(malloc_usable_size(p)), std::memory_order_relaxed);
        std::free(p);
    }
}

} // namespace

void* operator new(std::size_t n) {
    if (void* p = countedAlloc(n))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
    if (void* p = countedAlloc(n))
        return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    return countedAlloc(n);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    return countedAlloc(n);
}
void operator delete(void* p) noexcept {
    countedFree(p);
}
void operator delete[](void* p) noexcept {
    countedFree(p);
}
void operator delete(void* p, std::size_t) noexcept {
    countedFree(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    countedFree(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    countedFree(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    countedFree(p);
}
