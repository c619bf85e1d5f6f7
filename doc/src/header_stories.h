// Where each header and footer lies in the header/footer story. The story
// holds, one after another, six separator stories (footnote and endnote
// separators and continuation notices) and then six stories per section:
// even header, odd header, even footer, odd footer, first-page header and
// first-page footer. The PlcfHdd in the table stream gives the CP where each
// begins, relative to the story's start.
#pragma once

#include "doc/src/text.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace zarn::doc {

struct DocHeaderStories {
    std::vector<CpRange> headers;  // CPs relative to the story's start, in file order
    std::vector<CpRange> footers;
    bool operator==(const DocHeaderStories&) const = default;
};

// The non-empty headers and footers of the PlcfHdd at [fc, fc + lcb) of
// `table`, or nothing when there is none to read or it does not fit the
// story of `story_length` CPs (the caller then keeps the story whole):
// lcb is 0, not a multiple of 4, runs past the table, or its CPs go back.
// CPs past the story's end are taken as its end.
std::optional<DocHeaderStories> parse_header_stories(std::span<const std::uint8_t> table, std::uint32_t fc,
                                                     std::uint32_t lcb, std::uint32_t story_length);

}  // namespace zarn::doc
