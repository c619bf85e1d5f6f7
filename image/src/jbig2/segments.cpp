/*
 * Reads a JBIG2 segment header into a Jbig2Segment and later cuts that segment's data out of the
 * input. The parser walks a HeaderReader forward and asks need() for room before it reads with
 * be(), so a short input ends as a HeaderTruncated with the offset and the shortfall. Earlier
 * fields set the size of later ones: the flags give the width of the page association, and the
 * segment number gives the width of each reference. segment_data works from the data_start and
 * data_length that the parse stored.
 */
#include "image/src/jbig2/segments.h"

namespace zarn::image {

// Unlisted numbers become Other, so an unknown type does not make the header fail.
SegmentKind segment_kind(std::uint8_t type) {
    switch (type) {
    case 0: return SegmentKind::SymbolDictionary;
    case 4: return SegmentKind::IntermediateTextRegion;
    case 6: return SegmentKind::ImmediateTextRegion;
    case 7: return SegmentKind::ImmediateLosslessTextRegion;
    case 16: return SegmentKind::PatternDictionary;
    case 20: return SegmentKind::IntermediateHalftoneRegion;
    case 22: return SegmentKind::ImmediateHalftoneRegion;
    case 23: return SegmentKind::ImmediateLosslessHalftoneRegion;
    case 36: return SegmentKind::IntermediateGenericRegion;
    case 38: return SegmentKind::ImmediateGenericRegion;
    case 39: return SegmentKind::ImmediateLosslessGenericRegion;
    case 40: return SegmentKind::IntermediateRefinementRegion;
    case 42: return SegmentKind::ImmediateRefinementRegion;
    case 43: return SegmentKind::ImmediateLosslessRefinementRegion;
    case 48: return SegmentKind::PageInformation;
    case 49: return SegmentKind::EndOfPage;
    case 50: return SegmentKind::EndOfStripe;
    case 51: return SegmentKind::EndOfFile;
    case 52: return SegmentKind::Profiles;
    case 53: return SegmentKind::Tables;
    default: return SegmentKind::Other;
    }
}

namespace {

// Long-form referred-to counts above this make the header invalid.
constexpr std::uint32_t max_referred_count = 0x1000000;

class HeaderReader {
public:
    HeaderReader(std::span<const std::uint8_t> input, std::size_t position) : m_input(input), m_position(position) {}

    // True when n more bytes are there; otherwise records what was missing.
    bool need(std::size_t n) {
        // A position past the end counts as no bytes left; the unsigned subtraction would wrap
        // otherwise.
        const std::size_t left = m_position <= m_input.size() ? m_input.size() - m_position : 0;
        if (n <= left)
            return true;
        // With 12 bytes of input, position 10 and n = 5, this records offset 10 and 3 missing.
        m_missing = HeaderTruncated{m_position, n - left};
        return false;
    }
    // Big-endian read with no bounds check, so need(n) must have succeeded first. n must be at
    // most 4, or the leading bytes are shifted out of the value.
    std::uint32_t be(std::size_t n) {
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < n; ++i)
            value = (value << 8) | m_input[m_position + i];
        m_position += n;
        return value;
    }
    std::size_t position() const { return m_position; }
    HeaderTruncated missing() const { return m_missing; }

private:
    std::span<const std::uint8_t> m_input;
    std::size_t m_position;
    HeaderTruncated m_missing;
};

}  // namespace

core::Result<ParsedSegmentHeader, SegmentHeaderFailure> jbig2_parse_segment_header(std::span<const std::uint8_t> input,
                                                                                   std::size_t position) {
    HeaderReader in(input, position);
    Jbig2Segment segment;
    if (!in.need(5))
        return SegmentHeaderFailure{in.missing()};
    segment.number = in.be(4);
    const std::uint8_t flags = static_cast<std::uint8_t>(in.be(1));
    segment.type = flags & 0x3F;
    segment.kind = segment_kind(segment.type);
    segment.deferred_non_retain = (flags & 0x80) != 0;
    const bool long_page_association = (flags & 0x40) != 0;

    if (!in.need(1))
        return SegmentHeaderFailure{in.missing()};
    const std::uint8_t count_byte = static_cast<std::uint8_t>(in.be(1));
    const std::uint8_t short_count = count_byte >> 5;
    std::uint32_t count = 0;
    if (short_count <= 4) {
        count = short_count;
        segment.retention_flags.push_back(count_byte & 0x1F);
    } else if (short_count == 7) {
        if (!in.need(3))
            return SegmentHeaderFailure{in.missing()};
        // The count byte is also the top byte of the long count, and the mask drops its three
        // marker bits: E0 00 00 09 gives 9.
        count = ((static_cast<std::uint32_t>(count_byte) << 24) | in.be(3)) & 0x1FFFFFFF;
        if (count > max_referred_count)
            return SegmentHeaderFailure{HeaderCountTooLarge{count}};
        // One bit for each referred-to segment and one for this segment, rounded up to bytes: 7
        // references take 1 byte, 8 take 2.
        const std::size_t retention_bytes = (static_cast<std::size_t>(count) + 8) / 8;
        if (!in.need(retention_bytes))
            return SegmentHeaderFailure{in.missing()};
        segment.retention_flags.reserve(retention_bytes);
        for (std::size_t i = 0; i < retention_bytes; ++i)
            segment.retention_flags.push_back(static_cast<std::uint8_t>(in.be(1)));
    } else {
        return SegmentHeaderFailure{HeaderBadReferredCount{count_byte}};
    }

    // A segment refers only to lower numbers, so its own number bounds the width: 255 means 1-byte
    // references, 256 means 2-byte, 65536 means 4-byte.
    const std::size_t reference_size = segment.number <= 255 ? 1 : segment.number <= 65535 ? 2 : 4;
    // The count is capped, so this product cannot overflow.
    if (!in.need(static_cast<std::size_t>(count) * reference_size))
        return SegmentHeaderFailure{in.missing()};
    // Reserved only after need() has found the bytes, so a large count in a short input allocates
    // nothing here.
    segment.referred_to.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i)
        segment.referred_to.push_back(in.be(reference_size));

    const std::size_t association_size = long_page_association ? 4 : 1;
    if (!in.need(association_size + 4))
        return SegmentHeaderFailure{in.missing()};
    segment.page_association = in.be(association_size);
    segment.data_length = in.be(4);
    segment.header_length = in.position() - position;
    segment.data_start = in.position();
    return ParsedSegmentHeader{std::move(segment), in.position()};
}

std::span<const std::uint8_t> segment_data(const Jbig2Segment& segment, std::span<const std::uint8_t> input) {
    // Also keeps the subtraction below from wrapping when the header ends at or past the input's
    // end.
    if (segment.data_start >= input.size())
        return {};
    const std::size_t left = input.size() - segment.data_start;
    // With 50 bytes of input, data_start 20 and a declared length of 100, the span holds 30 bytes.
    const std::size_t length = segment.data_length < left ? segment.data_length : left;
    return input.subspan(segment.data_start, length);
}

}  // namespace zarn::image
