// The segment list of one decode: the globals stream's segments, then the
// page data's, with page segments renumbered away from globals numbers.
#pragma once

#include "core/src/result.h"
#include "image/src/jbig2/segments.h"

#include <optional>
#include <span>
#include <vector>

namespace zarn::image {

struct SegmentListFailure {
    SegmentSource source = SegmentSource::PageData;  // the input whose header failed
    SegmentHeaderFailure header;
};

// Every header of the globals (when given and not empty) and of the page
// data, in order. A page segment numbered like a globals segment takes the
// next fresh number above the largest globals number; referred-to numbers
// are left alone, so a shared number finds the globals segment. Any header
// failure, trailing bytes included, fails the list.
core::Result<std::vector<Jbig2Segment>, SegmentListFailure> jbig2_read_segments(
    std::optional<std::span<const std::uint8_t>> globals, std::span<const std::uint8_t> page_data);

}  // namespace zarn::image
