// Builds JBIG2 segments byte by byte for tests.
#pragma once

#include <cstdint>
#include <vector>

namespace zarn::image::jbig2_test {

// Writes the most significant byte first, as JBIG2 stores integers: 0x01020304 gives 01 02 03 04.
// The shift must be signed, since the loop ends when it reaches -8.
inline void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// A segment with a short-form header, referred-to numbers of the width its
// own number asks for, a 1-byte page association and its data.
inline std::vector<std::uint8_t> segment(std::uint32_t number, std::uint8_t type,
                                         const std::vector<std::uint32_t>& referred,
                                         const std::vector<std::uint8_t>& data) {
    std::vector<std::uint8_t> out;
    put_u32(out, number);
    out.push_back(type);
    // The count sits in the top 3 bits, with the retention flags below it left at 0: 4 references
    // give 0x80. The short form holds at most 4, so callers must not pass more.
    out.push_back(static_cast<std::uint8_t>(referred.size() << 5));
    for (std::uint32_t r : referred) {
        if (number > 65535)
            put_u32(out, r);
        else if (number > 255) {
            out.push_back(static_cast<std::uint8_t>(r >> 8));
            out.push_back(static_cast<std::uint8_t>(r));
        } else
            out.push_back(static_cast<std::uint8_t>(r));
    }
    // A type with bit 0x40 set announces a 4-byte page association and would not match this single
    // byte.
    out.push_back(1);
    put_u32(out, static_cast<std::uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

inline std::vector<std::uint8_t> page_information(std::uint32_t width, std::uint32_t height, std::uint8_t flags) {
    std::vector<std::uint8_t> data;
    put_u32(data, width);
    put_u32(data, height);
    // Both resolutions are 0, meaning unknown. With the flags and two striping bytes the data is
    // 19 bytes long.
    put_u32(data, 0);
    put_u32(data, 0);
    data.push_back(flags);
    data.push_back(0);
    data.push_back(0);
    return data;
}

// Gives 17 bytes: size, position, then the flags byte with the operator that combines the region
// with the page.
inline std::vector<std::uint8_t> region_info(std::uint32_t width, std::uint32_t height, std::uint32_t x,
                                             std::uint32_t y, std::uint8_t flags) {
    std::vector<std::uint8_t> data;
    put_u32(data, width);
    put_u32(data, height);
    put_u32(data, x);
    put_u32(data, y);
    data.push_back(flags);
    return data;
}

// Copies into a new vector, so a caller may assign the result to one of its own parts.
inline std::vector<std::uint8_t> concat(std::initializer_list<std::vector<std::uint8_t>> parts) {
    std::vector<std::uint8_t> out;
    for (const auto& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

}  // namespace zarn::image::jbig2_test
