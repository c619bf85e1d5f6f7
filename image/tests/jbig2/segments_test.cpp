/*
 * Checks how JBIG2 bytes are cut into segments: first the header parser on bytes written out by
 * hand, then the reader that walks whole streams, puts the globals before the page data and
 * resolves number clashes between them. Header errors are variants, so the failure tests look up
 * the expected alternative with std::get_if before they read its fields.
 */
#include "image/src/jbig2/segments.h"

#include "image/src/jbig2/globals.h"
#include "image/tests/jbig2/segment_bytes.h"

#include <gtest/gtest.h>

namespace zarn::image {
namespace segments_test {

using Bytes = std::vector<std::uint8_t>;

TEST(ParseSegmentHeader, ReferredToForms) {
    struct Case {
        const char* name;
        Bytes header;
        std::vector<std::uint32_t> referred;
        std::size_t retention_bytes;
        std::uint32_t page_association;
    };
    // In the short form the top 3 bits of byte 5 are the count, 0x80 >> 5 = 4, and that byte is
    // also the one retention byte. 0xE0 marks the long form: the low 29 bits of 4 bytes give the
    // count, 2, and the retention byte follows. Reference width depends on the segment's own
    // number: 300 is past 255 and takes 2 bytes, 70000 is past 65535 and takes 4.
    const Case cases[] = {
        {"short form, 4 referred", {0, 0, 0, 9, 0x00, 0x80, 1, 2, 3, 4, 7, 0, 0, 0, 0}, {1, 2, 3, 4}, 1, 7},
        {"long form, 2 referred and 1 retention byte",
         {0, 0, 0, 9, 0x00, 0xE0, 0, 0, 2, 0x55, 5, 6, 7, 0, 0, 0, 0}, {5, 6}, 1, 7},
        {"number 300: 2-byte references", {0, 0, 1, 44, 0x00, 0x20, 0x01, 0x02, 3, 0, 0, 0, 0}, {0x0102}, 1, 3},
        {"number 70000: 4-byte references",
         {0, 1, 0x11, 0x70, 0x00, 0x20, 0, 1, 0, 0, 3, 0, 0, 0, 0}, {0x10000}, 1, 3},
        {"flags 0x40: 4-byte page association", {0, 0, 0, 9, 0x40, 0x00, 0, 0, 1, 2, 0, 0, 0, 0}, {}, 1, 0x102},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto parsed = jbig2_parse_segment_header(c.header, 0);
        ASSERT_TRUE(parsed.ok());
        EXPECT_EQ(parsed.value().segment.referred_to, c.referred);
        EXPECT_EQ(parsed.value().segment.retention_flags.size(), c.retention_bytes);
        EXPECT_EQ(parsed.value().segment.page_association, c.page_association);
        // The parser stops after the 4-byte data length, where the data would begin.
        EXPECT_EQ(parsed.value().next, c.header.size());
    }
}

TEST(ParseSegmentHeader, Failures) {
    {
        const Bytes header = {0, 0, 0, 1, 0x00, 0xA0, 1, 0, 0, 0, 0};
        auto parsed = jbig2_parse_segment_header(header, 0);
        ASSERT_FALSE(parsed.ok());
        const auto* bad = std::get_if<HeaderBadReferredCount>(&parsed.error());
        ASSERT_NE(bad, nullptr);
        // 0xA0 >> 5 is 5, between the short form's limit of 4 and the 7 that marks the long form.
        // The error keeps the whole byte, not the count.
        EXPECT_EQ(bad->value, 0xA0);
    }
    {
        const Bytes header = {0, 0, 0, 1, 0x00, 0xE1, 0, 0, 1};  // 0x1000001
        auto parsed = jbig2_parse_segment_header(header, 0);
        ASSERT_FALSE(parsed.ok());
        const auto* large = std::get_if<HeaderCountTooLarge>(&parsed.error());
        ASSERT_NE(large, nullptr);
        EXPECT_EQ(large->count, 0x1000001u);
    }
    {
        // 0x1000000 is accepted: it fails only for want of its bytes.
        const Bytes header = {0, 0, 0, 1, 0x00, 0xE1, 0, 0, 0};
        auto parsed = jbig2_parse_segment_header(header, 0);
        ASSERT_FALSE(parsed.ok());
        EXPECT_NE(std::get_if<HeaderTruncated>(&parsed.error()), nullptr);
    }
    {
        const Bytes header = {0, 0, 0, 1, 0x00, 0x00, 1, 0, 0};
        auto parsed = jbig2_parse_segment_header(header, 0);
        ASSERT_FALSE(parsed.ok());
        const auto* truncated = std::get_if<HeaderTruncated>(&parsed.error());
        ASSERT_NE(truncated, nullptr);
        // The page association and the data length are checked together: 5 bytes are wanted from
        // offset 6 and 3 are there, so 2 are missing.
        EXPECT_EQ(truncated->offset, 6u);
        EXPECT_EQ(truncated->missing, 2u);
    }
}

TEST(ReadSegments, DataLengthsAndTrailingBytes) {
    const Bytes first = jbig2_test::segment(1, 48, {}, Bytes(19, 0));
    Bytes long_claim = jbig2_test::segment(2, 62, {}, {1, 2, 3});
    long_claim[10] = 0x10;  // declares 0x10000003 bytes: it takes the rest
    auto list = jbig2_read_segments(std::nullopt, jbig2_test::concat({first, long_claim}));
    ASSERT_TRUE(list.ok());
    ASSERT_EQ(list.value().size(), 2u);
    EXPECT_EQ(segment_data(list.value()[1], jbig2_test::concat({first, long_claim})).size(), 3u);

    Bytes stray = first;
    stray.push_back(0);
    // One byte after the last segment cannot hold a header, and it fails the whole read instead of
    // being ignored.
    auto failed = jbig2_read_segments(std::nullopt, stray);
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().source, SegmentSource::PageData);
}

TEST(ReadSegments, PageSegmentsSharingGlobalsNumbersAreRenumbered) {
    const Bytes globals = jbig2_test::concat({jbig2_test::segment(1, 62, {}, {}), jbig2_test::segment(5, 62, {}, {})});
    const Bytes page = jbig2_test::concat(
        {jbig2_test::segment(5, 62, {}, {}), jbig2_test::segment(6, 62, {}, {}), jbig2_test::segment(1, 62, {5}, {})});
    auto list = jbig2_read_segments(globals, page);
    ASSERT_TRUE(list.ok());
    std::vector<std::uint32_t> numbers;
    for (const Jbig2Segment& s : list.value())
        numbers.push_back(s.number);
    // Globals 1 and 5 come first. Page segment 5 clashes and gets the number after the highest
    // global, 6. Page segment 6 clashes with no global and keeps its number, so 6 appears twice.
    // Page segment 1 becomes 7.
    EXPECT_EQ(numbers, (std::vector<std::uint32_t>{1, 5, 6, 6, 7}));
    // The 5 now names the globals segment, as the page's own 5 has become 6.
    EXPECT_EQ(list.value()[4].referred_to, std::vector<std::uint32_t>{5});  // never rewritten
    EXPECT_EQ(list.value()[0].source, SegmentSource::Globals);
    EXPECT_EQ(list.value()[2].source, SegmentSource::PageData);
}

}  // namespace segments_test
}  // namespace zarn::image
