/*
 * Checks that spans are reordered in place to follow a list of marked-content identifiers. Table
 * cases compare the resulting texts, whose names record identifier and stream position, so ties
 * and leftovers can be told apart. A last test checks that the other span fields travel with the
 * text.
 */
#include "pdf/src/text/structure_order.h"

#include "pdf/tests/text/span_builder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace zarn::pdf {
namespace structure_order_test {

using testing::span;
using testing::span_texts;

// Spans named by their MCID and stream position ("3a": MCID 3, first of
// them; "-" for none).
std::vector<PdfTextSpan> tagged(const std::vector<std::optional<std::int32_t>>& ids) {
    std::vector<PdfTextSpan> spans;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        // The letter comes from the index, so names stay distinct even for equal identifiers; it
        // runs past "z" after 26 spans.
        std::string name = (ids[i] ? std::to_string(*ids[i]) : std::string("-")) + char('a' + i);
        auto built = span(name);
        if (ids[i])
            built.mcid(*ids[i]);
        spans.push_back(built);
    }
    return spans;
}

TEST(ReorderByStructureTree, KeyedSpansFollowTheStructureOrder) {
    constexpr auto none = std::nullopt;
    struct Case {
        const char* name;
        std::vector<std::int32_t> order;
        std::vector<std::optional<std::int32_t>> ids;
        std::vector<std::string> texts;
    };
    // Listed identifiers come first, then all other spans in stream order, whether unlisted or
    // without an identifier. A repeated identifier sorts by its last position: in {4, 9, 4} that
    // is 2 for 4 and 1 for 9, so 9 leads.
    const Case cases[] = {
        {"empty order", {}, {3, 1, 2}, {"3a", "1b", "2c"}},
        {"empty list", {1, 2}, {}, {}},
        {"nothing listed", {8, 9}, {3, none, 1}, {"3a", "-b", "1c"}},
        {"stream order within an identifier", {7, 3, 5}, {3, 5, none, 7, 3}, {"7d", "3a", "3e", "5b", "-c"}},
        {"unlisted identifier follows", {2, 1}, {9, 1, none, 2, 9}, {"2d", "1b", "9a", "-c", "9e"}},
        {"last position of a repeated identifier", {4, 9, 4}, {4, 9, 4}, {"9b", "4a", "4c"}},
        {"negative identifiers", {-1, 0}, {0, -1}, {"-1b", "0a"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto spans = tagged(c.ids);
        reorder_by_structure_tree(spans, c.order);
        EXPECT_EQ(span_texts(spans), c.texts);
    }
}

TEST(ReorderByStructureTree, SpansMoveWhole) {
    std::vector<PdfTextSpan> spans = {span("b").at(10, 20).width(3).mcid(2), span("a").at(30, 40).width(4).mcid(1)};
    core::SpanGlyphs glyphs;
    glyphs.char_advances = std::vector<double>{1.0, 2.0};
    // Only the span that starts first carries glyph lists, so finding them at index 1 afterwards
    // shows they moved with it.
    spans[0].glyphs = core::GlyphLists(glyphs);
    const std::int32_t order[] = {1, 2};
    reorder_by_structure_tree(spans, order);
    // Stops the test on a wrong order or count, since the checks below index both spans.
    ASSERT_EQ(span_texts(spans), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(spans[1].x, 10.0);
    EXPECT_EQ(spans[1].width, 3.0);
    EXPECT_EQ(spans[1].glyphs.unpacked().char_advances, (std::vector<double>{1.0, 2.0}));
    EXPECT_EQ(spans[0].mcid, 1);
}

}  // namespace structure_order_test
}  // namespace zarn::pdf
