#include "pdf/src/object/filters/buffer_pool.h"

#include <gtest/gtest.h>

#include <thread>

namespace zarn::pdf {
namespace buffer_pool_test {

std::vector<std::uint8_t> with_capacity(std::size_t capacity) {
    std::vector<std::uint8_t> buffer;
    buffer.reserve(capacity);
    buffer.push_back(1);
    return buffer;
}

TEST(FlatePool, KeepsAtMostFourModestBuffers) {
    // A fresh thread starts with an empty pool.
    std::thread([] {
        return_flate_buffer({});
        return_flate_buffer(with_capacity(flate_pool_max_capacity + 1));
        EXPECT_EQ(flate_pool_count(), 0u);

        for (std::size_t capacity : {10, 20, 30, 40, 50})
            return_flate_buffer(with_capacity(capacity));
        EXPECT_EQ(flate_pool_count(), 4u);

        // The most recently kept comes back first, emptied but with its capacity.
        auto buffer = take_flate_buffer();
        EXPECT_TRUE(buffer.empty());
        EXPECT_GE(buffer.capacity(), 40u);
        EXPECT_EQ(flate_pool_count(), 3u);
        return_flate_buffer(with_capacity(flate_pool_max_capacity));
        EXPECT_EQ(flate_pool_count(), 4u);
    }).join();
}

}  // namespace buffer_pool_test
}  // namespace zarn::pdf
