// Growing an output buffer under a size cap. Plain doubling could allocate
// twice the cap for an output that stops just past half of it; this grows by
// doubling but never reserves beyond the cap (or beyond what is needed now).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zarn::core {

inline void reserve_within(std::vector<std::uint8_t>& out, std::size_t extra, std::uint64_t ceiling) {
    std::size_t needed = out.size() + extra;
    if (needed <= out.capacity())
        return;
    std::uint64_t grown = std::max<std::uint64_t>(std::uint64_t(out.capacity()) * 2, needed);
    out.reserve(static_cast<std::size_t>(std::min(grown, std::max<std::uint64_t>(ceiling, needed))));
}

}  // namespace zarn::core
