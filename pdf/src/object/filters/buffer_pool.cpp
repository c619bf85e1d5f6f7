/*
 * Recycles decode buffers as a small per-thread stack, so a buffer must be returned on the thread
 * that is to reuse it.
 */
#include "pdf/src/object/filters/buffer_pool.h"

#include <array>
#include <utility>

namespace zarn::pdf {

namespace {

struct FlatePool {
    std::array<std::vector<std::uint8_t>, flate_pool_size> buffers;
    std::size_t count = 0;
};

FlatePool& thread_pool() {
    thread_local FlatePool pool;
    return pool;
}

}  // namespace

std::vector<std::uint8_t> take_flate_buffer() {
    FlatePool& pool = thread_pool();
    if (pool.count == 0)
        return {};
    std::vector<std::uint8_t> buffer = std::move(pool.buffers[--pool.count]);
    // Clearing drops the old bytes but keeps the capacity, which is what makes reuse worthwhile.
    buffer.clear();
    return buffer;
}

void return_flate_buffer(std::vector<std::uint8_t>&& buffer) {
    FlatePool& pool = thread_pool();
    std::size_t capacity = buffer.capacity();
    if (capacity == 0 || capacity > flate_pool_max_capacity || pool.count == flate_pool_size) {
        // Swapping with a temporary releases the memory at once; clearing would keep it allocated.
        std::vector<std::uint8_t>().swap(buffer);
        return;
    }
    pool.buffers[pool.count++] = std::move(buffer);
}

std::size_t flate_pool_count() {
    return thread_pool().count;
}

}  // namespace zarn::pdf
