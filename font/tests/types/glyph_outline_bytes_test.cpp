/*
 * Checks the byte form of glyph outlines in both directions against bytes assembled by hand, so a
 * mistake shared by writer and reader still shows. put_u32, put_point and put_box append the
 * pieces in little-endian order: a contour count, for each contour a point count and its points,
 * then the box. The damage test cuts such bytes at sums of the same field sizes, so a change of
 * layout has to reach those sums too.
 */
#include "font/src/types/glyph_outline_bytes.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <vector>

namespace zarn::font {
namespace glyph_outline_bytes_test {

using Bytes = std::vector<std::uint8_t>;

// Lowest byte first whatever the machine's own order: 1001 (0x3E9) becomes E9 03 00 00.
void put_u32(Bytes& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(std::uint8_t(value >> shift));
}

// A point takes 17 bytes: x, y, then the on-curve byte. The doubles go out as their bit patterns,
// so 1.5 (0x3FF8000000000000) ends in F8 3F.
void put_point(Bytes& out, double x, double y, std::uint8_t on) {
    for (double value : {x, y}) {
        const auto bits = std::bit_cast<std::uint64_t>(value);
        for (int shift = 0; shift < 64; shift += 8)
            out.push_back(std::uint8_t(bits >> shift));
    }
    out.push_back(on);
}

void put_box(Bytes& out, std::int16_t x_min, std::int16_t y_min, std::int16_t x_max, std::int16_t y_max) {
    // The cast to unsigned comes before the shift, so a negative bound gives its two's complement
    // bytes: -2 is 0xFFFE and is written FE FF.
    for (std::int16_t value : {x_min, y_min, x_max, y_max}) {
        out.push_back(std::uint8_t(std::uint16_t(value)));
        out.push_back(std::uint8_t(std::uint16_t(value) >> 8));
    }
}

TEST(GlyphOutlineBytes, WritesTheLayoutByteForByte) {
    struct Case {
        const char* label;
        GlyphOutline outline;
        Bytes expected;
    };
    Bytes empty(12, 0);
    Bytes one_point;
    put_u32(one_point, 1);
    put_u32(one_point, 1);
    put_point(one_point, 1.5, -2.0, 1);
    put_box(one_point, 1, -2, 2, 0);
    Bytes two_contours;
    put_u32(two_contours, 2);
    // A contour without points still has its count, and the reader must go on to the next contour
    // after the zero.
    put_u32(two_contours, 0);
    put_u32(two_contours, 2);
    put_point(two_contours, 0, 0, 0);
    put_point(two_contours, -7.25, 1e300, 1);
    put_box(two_contours, -32768, 0, 32767, -1);
    const Case cases[] = {
        {"no contours", GlyphOutline{}, empty},
        {"one point", GlyphOutline{{{{1.5, -2.0, true}}}, {}, {}, {1, -2, 2, 0}}, one_point},
        {"empty contour, off point, extreme box",
         GlyphOutline{{{}, {{0, 0, false}, {-7.25, 1e300, true}}}, {}, {}, {-32768, 0, 32767, -1}},
         two_contours},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(serialize_glyph_outline(c.outline), c.expected);
        auto read = deserialize_glyph_outline(c.expected);
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(*read, c.outline);
    }
    // 4 for the contour count, 4 for the point count, 17 for the point and 8 for the box.
    EXPECT_EQ(one_point.size(), 33u);
}

TEST(GlyphOutlineBytes, StemHintsAreNotStored) {
    GlyphOutline outline{{{{1, 2, true}, {3, 4, true}}}, {{10, 20}}, {{30, -21}}, {1, 2, 3, 4}};
    auto read = deserialize_glyph_outline(serialize_glyph_outline(outline));
    ASSERT_TRUE(read.has_value());
    EXPECT_TRUE(read->hstems.empty());
    EXPECT_TRUE(read->vstems.empty());
    EXPECT_EQ(read->contours, outline.contours);
    EXPECT_EQ(read->bbox, outline.bbox);
}

// Contours of `points` points each, every point (1, 2, on), box (1, 2, 3, 4).
Bytes outline_bytes(std::uint32_t contours, std::uint32_t points) {
    // Nothing here holds to the reader's limits, so the same builder makes the largest readable
    // input and the one just past it.
    Bytes out;
    put_u32(out, contours);
    for (std::uint32_t c = 0; c < contours; ++c) {
        put_u32(out, points);
        for (std::uint32_t p = 0; p < points; ++p)
            put_point(out, 1, 2, 1);
    }
    put_box(out, 1, 2, 3, 4);
    return out;
}

TEST(GlyphOutlineBytes, ReadingLimitsAndDamage) {
    struct Case {
        const char* label;
        Bytes bytes;
        bool readable;
    };
    Bytes count_only;
    put_u32(count_only, 0);  // no box
    Bytes box_cut = outline_bytes(1, 2);
    box_cut.pop_back();
    Bytes point_cut = outline_bytes(1, 2);
    // Leaves 41 of 50 bytes: both coordinates of the second point are there and only its on-curve
    // byte is missing.
    point_cut.resize(4 + 4 + 17 + 16);  // inside the second point
    Bytes count_cut = outline_bytes(2, 1);
    count_cut.resize(4 + 4 + 17 + 2);  // inside the second point count
    Bytes huge_count;
    put_u32(huge_count, 1);
    put_u32(huge_count, 10'000);  // allowed, but its points are not there
    put_box(huge_count, 0, 0, 0, 0);
    Bytes too_many_contours;
    // All the announced contours and the box are present, so only the count itself can make the
    // reader refuse.
    put_u32(too_many_contours, 1001);
    for (int i = 0; i < 1001; ++i)
        put_u32(too_many_contours, 0);
    put_box(too_many_contours, 0, 0, 0, 0);
    Bytes trailing = outline_bytes(1, 3);
    trailing.insert(trailing.end(), 7, 0xAB);
    Bytes on_byte = outline_bytes(1, 1);
    on_byte[4 + 4 + 16] = 0x80;  // any nonzero byte is on
    const Case cases[] = {
        {"empty", {}, false},
        {"three bytes", {0, 0, 0}, false},
        {"count without box", count_only, false},
        {"box cut short", box_cut, false},
        {"point cut short", point_cut, false},
        {"point count cut short", count_cut, false},
        {"points announced but missing", huge_count, false},
        {"1000 empty contours", outline_bytes(1000, 0), true},
        {"1001 contours", too_many_contours, false},
        {"10,000 points", outline_bytes(1, 10'000), true},
        {"10,001 points", outline_bytes(1, 10'001), false},
        {"7 bytes after the box", trailing, true},
        {"on-curve byte 0x80", on_byte, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(deserialize_glyph_outline(c.bytes).has_value(), c.readable);
    }
    // The box is read right after the last point, not from the end of the buffer, where the 0xAB
    // bytes would give other values.
    auto read = deserialize_glyph_outline(trailing);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->contours.size(), 1u);
    EXPECT_EQ(read->contours[0].size(), 3u);
    EXPECT_EQ(read->bbox, (GlyphBox{1, 2, 3, 4}));
    auto on = deserialize_glyph_outline(on_byte);
    ASSERT_TRUE(on.has_value());
    EXPECT_TRUE(on->contours[0][0].on_curve);
}

TEST(GlyphOutlineBytes, OutlinesPastTheLimitsAreWrittenButDoNotReadBack) {
    GlyphOutline many;
    many.contours.resize(1001);
    // The writer applies no limit of its own: 4 bytes of count, 1001 point counts of 4 and 8 of
    // box make 4016. Code that needs its outlines back must keep within the reader's limits before
    // writing.
    EXPECT_EQ(serialize_glyph_outline(many).size(), 4 + 1001 * 4 + 8u);
    EXPECT_FALSE(deserialize_glyph_outline(serialize_glyph_outline(many)).has_value());
    GlyphOutline long_contour;
    long_contour.contours.emplace_back(10'001, OutlinePoint{});
    EXPECT_FALSE(deserialize_glyph_outline(serialize_glyph_outline(long_contour)).has_value());
}

TEST(GlyphOutlineBytes, DoublesKeepTheirBits) {
    const double values[] = {-0.0, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::denorm_min(),
                             std::numeric_limits<double>::quiet_NaN()};
    for (double value : values) {
        GlyphOutline outline{{{{value, -value, false}}}, {}, {}, {}};
        auto read = deserialize_glyph_outline(serialize_glyph_outline(outline));
        ASSERT_TRUE(read.has_value());
        // Bits are compared because == would miss a lost sign on zero (-0.0 == 0.0) and would fail
        // for NaN, which equals nothing.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(read->contours[0][0].x), std::bit_cast<std::uint64_t>(value));
        EXPECT_EQ(std::bit_cast<std::uint64_t>(read->contours[0][0].y), std::bit_cast<std::uint64_t>(-value));
    }
}

}  // namespace glyph_outline_bytes_test
}  // namespace zarn::font
