/*
 * Turns an INDEX into byte ranges of the program by walking its offset array once; no item bytes
 * are copied. The count, the offset size and the array are each checked against the data before
 * they are read. A bad table fails the whole read, while a bad offset only empties the items it
 * bounds.
 */
#include "font/src/cff/cff_index.h"

#include "core/src/byte_reader.h"
#include "core/src/format.h"

namespace zarn::font {

core::Result<CffIndex> read_cff_index(std::span<const std::uint8_t> data, std::size_t offset) {
    if (offset > data.size() || data.size() - offset < 2)
        return core::Error("CFF INDEX: truncated count");
    core::ByteReader in(data);
    in.seek(offset);
    std::uint32_t count = in.u16_be();
    if (count == 0)
        return CffIndex{{}, offset + 2};
    if (in.remaining() < 1)
        return core::Error("CFF INDEX: truncated offSize");
    std::uint32_t offset_size = in.u8();
    if (offset_size < 1 || offset_size > 4)
        return core::Error(core::format("CFF INDEX: invalid offSize {}", offset_size));
    // count < 2^16 and offset_size <= 4, so the array's size cannot overflow.
    std::size_t array_size = std::size_t(count + 1) * offset_size;
    if (in.remaining() < array_size)
        return core::Error("CFF INDEX: truncated offset array");

    // Offsets count from 1: offset 1 is the first byte after the array.
    std::uint64_t base = offset + 2 + array_size;
    // With offset 0, count 2, offSize 1 and offsets 1, 3, 6, base is 5, so the items are bytes 6
    // to 7 and 8 to 10.
    auto position = [&](std::uint64_t item_offset) { return base + item_offset; };
    CffIndex index;
    index.items.reserve(count);
    std::uint64_t start = in.uint_be(offset_size);
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint64_t next = in.uint_be(offset_size);
        std::uint64_t from = position(start);
        std::uint64_t to = position(next);
        // An empty range is still pushed, so later items keep their numbers.
        if (next >= start && to <= data.size())
            index.items.push_back({std::uint32_t(from), std::uint32_t(to - from)});
        else
            index.items.push_back({});
        start = next;
    }
    std::uint64_t end = position(start);
    index.end = std::size_t(end < data.size() ? end : data.size());
    return index;
}

}  // namespace zarn::font
