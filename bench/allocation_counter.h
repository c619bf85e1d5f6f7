// Counts heap allocations made by the benchmark process, so a benchmark can
// report how many a piece of work needed. Include it in exactly one source.
#pragma once

#include <atomic>
#include <cstdlib>
#include <new>

namespace zarn::bench {
inline std::atomic<std::size_t> allocation_count{0};
}  // namespace zarn::bench

void* operator new(std::size_t size) {
    zarn::bench::allocation_count.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
// The replacement pair allocates with malloc, so free is its matching release.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop
