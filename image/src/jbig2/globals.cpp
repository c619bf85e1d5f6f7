/*
 * Builds one segment list from two inputs and settles number clashes between them. read_all
 * appends the headers of one input and tags each with its source; jbig2_read_segments runs it on
 * the globals first, so the first globals_count entries are known to be theirs when the page
 * segments are renumbered.
 */
#include "image/src/jbig2/globals.h"

#include <algorithm>
#include <unordered_set>

namespace zarn::image {

namespace {

core::Result<void, SegmentListFailure> read_all(std::span<const std::uint8_t> input, SegmentSource source,
                                                std::vector<Jbig2Segment>& out) {
    std::size_t position = 0;
    while (position < input.size()) {
        auto parsed = jbig2_parse_segment_header(input, position);
        if (!parsed.ok())
            return SegmentListFailure{source, std::move(parsed).error()};
        ParsedSegmentHeader header = std::move(parsed).value();
        header.segment.source = source;
        const std::size_t left = input.size() - header.next;
        // A data length past the end is clamped, which ends the loop: with 30 bytes left and a
        // length of 100, position lands on input.size().
        position = header.next + std::min<std::size_t>(header.segment.data_length, left);
        out.push_back(std::move(header.segment));
    }
    return {};
}

}  // namespace

core::Result<std::vector<Jbig2Segment>, SegmentListFailure> jbig2_read_segments(
    std::optional<std::span<const std::uint8_t>> globals, std::span<const std::uint8_t> page_data) {
    std::vector<Jbig2Segment> segments;
    if (globals && !globals->empty())
        ZARN_TRY(read_all(*globals, SegmentSource::Globals, segments));
    const std::size_t globals_count = segments.size();
    ZARN_TRY(read_all(page_data, SegmentSource::PageData, segments));
    if (globals_count == 0)
        return segments;

    std::unordered_set<std::uint32_t> globals_numbers;
    std::uint32_t largest = 0;
    for (std::size_t i = 0; i < globals_count; ++i) {
        globals_numbers.insert(segments[i].number);
        largest = std::max(largest, segments[i].number);
    }
    std::uint32_t next = largest;
    for (std::size_t i = globals_count; i < segments.size(); ++i) {
        if (!globals_numbers.contains(segments[i].number))
            continue;
        // With globals 3 and 7, page segments 1, 3 and 7 become 1, 8 and 9. The counter stops at
        // UINT32_MAX instead of wrapping to 0.
        if (next != UINT32_MAX)
            ++next;
        segments[i].number = next;
    }
    return segments;
}

}  // namespace zarn::image
