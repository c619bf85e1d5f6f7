// An index over a list of code ranges (bfrange or cidrange entries) that
// finds the first range in list order covering a code of 1 to 4 bytes with a
// binary search, so a map of many ranges does not cost a scan per lookup.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace zarn::font {

// A range's bounds as the index sees them.
struct CodeRangeBounds {
    std::string_view low;
    std::string_view high;
};

class CodeRangeIndex {
public:
    // Indexes the ranges; `bounds(i)` gives the bounds of range i. A range
    // covers a code when its low bound has the code's length and low <= code
    // <= high in byte-wise order (a shorter string that agrees with a longer
    // one on their common bytes is the smaller).
    template <class Bounds>
    void build(std::size_t count, Bounds bounds) {
        clear();
        for (std::size_t length = 1; length <= 4; ++length) {
            std::vector<Interval> intervals;
            for (std::size_t i = 0; i < count; ++i) {
                CodeRangeBounds range = bounds(i);
                if (range.low.size() == length)
                    add_interval(intervals, range, i);
            }
            build_length(length, intervals);
        }
        m_range_count = count;
    }

    void clear();

    // Whether the index was built over `count` ranges; a list changed since
    // is searched without it.
    bool indexes(std::size_t count) const { return m_range_count == count; }

    // The first range covering the code, or none. Codes of other lengths
    // than 1 to 4 bytes are not indexed: the caller scans for them.
    std::optional<std::size_t> first_covering(std::string_view code) const;

    bool operator==(const CodeRangeIndex&) const = default;

private:
    struct Interval {
        std::uint64_t low;
        std::uint64_t high;  // inclusive
        std::uint32_t range;
    };
    struct Segment {
        std::uint32_t start;  // the segment runs to the next one's start
        std::uint32_t range;  // no_range where nothing covers it
        bool operator==(const Segment&) const = default;
    };
    static constexpr std::uint32_t no_range = 0xFFFFFFFF;

    static void add_interval(std::vector<Interval>& intervals, CodeRangeBounds range, std::size_t index);
    void build_length(std::size_t length, std::vector<Interval>& intervals);

    std::array<std::vector<Segment>, 4> m_segments;  // by code length - 1
    std::size_t m_range_count = std::size_t(-1);
};

}  // namespace zarn::font
