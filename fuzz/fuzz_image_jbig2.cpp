// JBIG2 page data and globals of any bytes. The first two bytes give the
// length of the globals (big-endian; 0 means none), which follow; the rest
// is the page data. Decoding runs within a 1 MiB budget and must answer
// with black and white bytes or a failure, whatever the segments hold.
#include "image/src/jbig2/own_decoder.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2)
        return 0;
    const std::size_t globals_length = std::min<std::size_t>(std::size_t(data[0]) << 8 | data[1], size - 2);
    std::optional<std::span<const std::uint8_t>> globals;
    if (globals_length > 0)
        globals = std::span<const std::uint8_t>(data + 2, globals_length);
    const std::span<const std::uint8_t> page(data + 2 + globals_length, size - 2 - globals_length);
    auto decoded = zarn::image::decode_jbig2(page, globals, std::uint64_t{1} << 20);
    if (!decoded.ok())
        return 0;
    if (decoded.value().size() > (std::uint64_t{1} << 20))
        __builtin_trap();
    for (std::uint8_t byte : decoded.value()) {
        if (byte != 0x00 && byte != 0xFF)
            __builtin_trap();
    }
    return 0;
}
