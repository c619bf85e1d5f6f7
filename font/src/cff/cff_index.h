// The INDEX of a compact font program: a count, an offset size and count + 1
// offsets, then the items' bytes. Items are kept as byte ranges into the
// program so that a font holds one copy of its bytes, however its items
// overlap.
#pragma once

#include "core/src/result.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace zarn::font {

// A run of bytes of the program a CffFont owns.
struct CffRange {
    std::uint32_t offset = 0;
    std::uint32_t length = 0;

    bool operator==(const CffRange&) const = default;
};

struct CffIndex {
    std::vector<CffRange> items;
    std::size_t end = 0;  // the offset just past the INDEX, at most the data length
};

// The INDEX at `offset` of `data`. An item whose offsets are reversed or run
// past the data is empty; the INDEX stays usable. Fails when the count, the
// offset size or the offset array is cut off, or the offset size is not 1
// to 4. Programs are below 4 GiB (the caller checks), so ranges fit 32 bits.
core::Result<CffIndex> read_cff_index(std::span<const std::uint8_t> data, std::size_t offset);

// The bytes of `range` within `data`, empty when it does not lie inside.
inline std::span<const std::uint8_t> cff_bytes(std::span<const std::uint8_t> data, CffRange range) {
    if (range.offset > data.size() || range.length > data.size() - range.offset)
        return {};
    return data.subspan(range.offset, range.length);
}

}  // namespace zarn::font
