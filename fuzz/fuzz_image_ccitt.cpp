// CCITT Group 3 and Group 4 data of any bytes. The first five bytes choose
// the parameters: columns and rows (16 bits each, big-endian, plus one),
// then a byte whose bit 0 asks for Group 4 (K < 0), bit 1 for K > 0 and
// bit 2 for BlackIs1; the rest is the coded data. A result must be whole
// rows of black and white bytes within the declared size. As in the filter
// chain, which checks the size before decoding, columns × rows stays within
// a cap (here 16 MiB).
#include "image/src/ccitt.h"

#include <algorithm>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 5)
        return 0;
    const std::uint32_t columns = (std::uint32_t(data[0]) << 8 | data[1]) + 1;
    constexpr std::uint32_t max_pixels = 16u << 20;
    const std::uint32_t rows = std::min((std::uint32_t(data[2]) << 8 | data[3]) + 1, max_pixels / columns);
    const std::int64_t k = (data[4] & 1) ? -1 : (data[4] & 2) ? 4 : 0;
    const bool black_is_1 = data[4] & 4;
    auto image = zarn::image::decode_ccitt(std::span<const std::uint8_t>(data + 5, size - 5), columns, rows, k,
                                           black_is_1);
    if (!image)
        return 0;
    if (image->size() % columns != 0 || image->size() / columns > rows)
        __builtin_trap();
    for (std::uint8_t byte : *image) {
        if (byte != 0x00 && byte != 0xFF)
            __builtin_trap();
    }
    return 0;
}
