/*
 * Checks that GlyphLists packs a span's four optional glyph lists and gives them back unchanged,
 * including the difference between an absent list and an empty one. The helper lists builds the
 * input, the constructor packs it, and unpacked() restores it for comparison. The other tests
 * cover equality between packed holders and what a move leaves behind.
 */
#include "core/src/document/glyph_lists.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace zarn::core {
namespace glyph_lists_test {

// A nullopt argument leaves that list absent, while an empty vector makes it present with no
// entries. The tests depend on this difference.
SpanGlyphs lists(std::optional<std::vector<double>> advances, std::optional<std::vector<std::uint8_t>> codes,
                 std::optional<std::vector<std::uint16_t>> gids, std::optional<std::vector<BoundingBox>> boxes) {
    SpanGlyphs glyphs;
    glyphs.char_advances = std::move(advances);
    glyphs.char_codes = std::move(codes);
    glyphs.char_gids = std::move(gids);
    glyphs.glyph_bboxes = std::move(boxes);
    return glyphs;
}

TEST(GlyphLists, PackedListsReadBackAsTheyWere) {
    struct Case {
        std::string name;
        SpanGlyphs glyphs;
        bool empty;
    };
    // Lists need not agree in length: one case has three advances, five codes, three ids and one
    // box. Five one-byte codes take an odd number of bytes, so wider entries placed directly
    // behind them would not be aligned.
    const Case cases[] = {
        {"nothing recorded", SpanGlyphs{}, true},
        {"present but empty lists stay present", lists(std::vector<double>{}, std::vector<std::uint8_t>{},
                                                       std::vector<std::uint16_t>{}, std::vector<BoundingBox>{}),
         false},
        {"one glyph, no ids", lists(std::vector<double>{0.5}, std::vector<std::uint8_t>{65}, std::nullopt,
                                    std::vector<BoundingBox>{{1, 2, 3, 4}}),
         false},
        // Odd lengths and lists of different lengths put every list after the
        // first off a multiple of its neighbours' entry sizes.
        {"lists of different lengths",
         lists(std::vector<double>{1, 2, 3}, std::vector<std::uint8_t>{1, 2, 3, 4, 5},
               std::vector<std::uint16_t>{7, 65535, 9}, std::vector<BoundingBox>{{0, 0, 1, 1}}),
         false},
        {"only boxes",
         lists(std::nullopt, std::nullopt, std::nullopt, std::vector<BoundingBox>{{5, 6, 7, 8}, {9, 9, 9, 9}}),
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const GlyphLists packed(c.glyphs);
        // empty() means that no list is present, not that there are no entries: four present lists
        // of length zero give false.
        EXPECT_EQ(packed.empty(), c.empty);
        EXPECT_EQ(packed.unpacked(), c.glyphs);
        // The copy is checked in packed and in unpacked form, so an equality operator that
        // overlooked a list could not hide a bad copy.
        const GlyphLists copy = packed;
        EXPECT_EQ(copy, packed);
        EXPECT_EQ(copy.unpacked(), c.glyphs);
    }
}

TEST(GlyphLists, CompareEntryByEntry) {
    // Each of the next comparisons differs from this base in one respect: an entry, a length or
    // the presence of a second list.
    const GlyphLists base(lists(std::vector<double>{1, 2}, std::nullopt, std::nullopt, std::nullopt));
    EXPECT_EQ(base, GlyphLists(lists(std::vector<double>{1, 2}, std::nullopt, std::nullopt, std::nullopt)));
    EXPECT_NE(base, GlyphLists(lists(std::vector<double>{1, 3}, std::nullopt, std::nullopt, std::nullopt)));
    // The single entry matches the start of the base, so comparing only the entries both have
    // would wrongly call them equal.
    EXPECT_NE(base, GlyphLists(lists(std::vector<double>{1}, std::nullopt, std::nullopt, std::nullopt)));
    // An empty list is not an absent one.
    EXPECT_NE(base, GlyphLists(lists(std::vector<double>{1, 2}, std::vector<std::uint8_t>{}, std::nullopt,
                                     std::nullopt)));
    EXPECT_NE(GlyphLists(), GlyphLists(lists(std::vector<double>{}, std::nullopt, std::nullopt, std::nullopt)));
    // Like the vectors they came from, a NaN advance equals nothing.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Comparing the holder with itself rules out a shortcut for equal addresses as well as a
    // comparison of raw bytes, since both would report equality for a NaN.
    const GlyphLists with_nan(lists(std::vector<double>{nan}, std::nullopt, std::nullopt, std::nullopt));
    EXPECT_NE(with_nan, with_nan);
}

TEST(GlyphLists, MovingLeavesTheSourceEmpty) {
    GlyphLists source(lists(std::vector<double>{1}, std::nullopt, std::nullopt, std::nullopt));
    // The lists must pass to the new holder, and the source must then report empty() just as one
    // that never had any list.
    GlyphLists moved = std::move(source);
    EXPECT_FALSE(moved.empty());
    EXPECT_TRUE(source.empty());  // NOLINT(bugprone-use-after-move): a moved-from holder is empty
}

}  // namespace glyph_lists_test
}  // namespace zarn::core
