// JBIG2 segment headers (T.88 7.2): number, type, referred-to segments,
// page association and data length, and where each segment's data lies.
#pragma once

#include "core/src/result.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <variant>
#include <vector>

namespace zarn::image {

enum class SegmentKind : std::uint8_t {
    SymbolDictionary,
    IntermediateTextRegion,
    ImmediateTextRegion,
    ImmediateLosslessTextRegion,
    PatternDictionary,
    IntermediateHalftoneRegion,
    ImmediateHalftoneRegion,
    ImmediateLosslessHalftoneRegion,
    IntermediateGenericRegion,
    ImmediateGenericRegion,
    ImmediateLosslessGenericRegion,
    IntermediateRefinementRegion,
    ImmediateRefinementRegion,
    ImmediateLosslessRefinementRegion,
    PageInformation,
    EndOfPage,
    EndOfStripe,
    EndOfFile,
    Profiles,
    Tables,
    Other,
};

SegmentKind segment_kind(std::uint8_t type);

enum class SegmentSource : std::uint8_t { Globals, PageData };

struct Jbig2Segment {
    std::uint32_t number = 0;
    std::uint8_t type = 0;
    SegmentKind kind = SegmentKind::Other;
    bool deferred_non_retain = false;
    std::vector<std::uint8_t> retention_flags;
    std::vector<std::uint32_t> referred_to;
    std::uint32_t page_association = 0;
    std::uint32_t data_length = 0;
    std::size_t header_length = 0;
    std::size_t data_start = 0;
    SegmentSource source = SegmentSource::PageData;
};

// The three ways a header can be malformed.
struct HeaderTruncated {
    std::size_t offset = 0;   // where the missing bytes were wanted
    std::size_t missing = 0;  // how many were missing
};
struct HeaderBadReferredCount {
    std::uint8_t value = 0;  // the count byte, whose top 3 bits are 5 or 6
};
struct HeaderCountTooLarge {
    std::uint32_t count = 0;
};
using SegmentHeaderFailure = std::variant<HeaderTruncated, HeaderBadReferredCount, HeaderCountTooLarge>;

struct ParsedSegmentHeader {
    Jbig2Segment segment;
    std::size_t next = 0;  // the position after the header, where the data starts
};

// Parses the header starting at `position`. The segment's source is left as
// PageData; the caller sets it.
core::Result<ParsedSegmentHeader, SegmentHeaderFailure> jbig2_parse_segment_header(std::span<const std::uint8_t> input,
                                                                                   std::size_t position);

// The segment's data: from its start up to its declared length, cut at the
// end of its input.
std::span<const std::uint8_t> segment_data(const Jbig2Segment& segment, std::span<const std::uint8_t> input);

}  // namespace zarn::image
