// Counts of this program's C++ heap: allocations made, bytes live and the
// peak of the live bytes, kept by replacing the global operator new and
// delete. It replaces them for the whole program, so include it in exactly
// one source file of a test or benchmark program.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

#include <malloc.h>

std::atomic<long long> HeapAllocations{0};
std::atomic<long long> LiveHeapBytes{0};
std::atomic<long long> PeakHeapBytes{0};

namespace heap_count {

inline long long BlockBytes(void* p) {
#ifdef _WIN32
    return static_cast<long long>(_msize(p));
#else
    return static_cast<long long>(malloc_usable_size(p));
#endif
}

inline void* Allocate(std::size_t size) noexcept {
    void* p = std::malloc(size ? size : 1);
    if (!p) return nullptr;
    ++HeapAllocations;
    const long long live = LiveHeapBytes += BlockBytes(p);
    long long peak = PeakHeapBytes.load();
    while (live > peak && !PeakHeapBytes.compare_exchange_weak(peak, live)) {
    }
    return p;
}

// The blocks come from malloc, in Allocate: freeing them is right, though the
// compiler sees only that operator new made them.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
inline void Free(void* p) noexcept {
    if (!p) return;
    LiveHeapBytes -= BlockBytes(p);
    std::free(p);
}
#pragma GCC diagnostic pop

}  // namespace heap_count

void* operator new(std::size_t size) {
    if (void* p = heap_count::Allocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return heap_count::Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return heap_count::Allocate(size); }
void operator delete(void* p) noexcept { heap_count::Free(p); }
void operator delete[](void* p) noexcept { heap_count::Free(p); }
void operator delete(void* p, std::size_t) noexcept { heap_count::Free(p); }
void operator delete[](void* p, std::size_t) noexcept { heap_count::Free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { heap_count::Free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { heap_count::Free(p); }
