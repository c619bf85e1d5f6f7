/*
 * Checks which text blocks and warnings a walk over nested drawing records produces. Each test
 * builds a stream, and the walk helpers run it from depth 0 with no pending text type, then return
 * the blocks with the sink's entries. The limits on nesting depth and on record bytes are tested
 * at their edges.
 */
#include "ppt/src/shape_tree.h"

#include "ppt/tests/record_builder.h"
#include "ppt/tests/recording_sink.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace zarn::ppt {
namespace shape_tree_test {

using test::Bytes;
using test::concat;
using Entries = std::vector<std::pair<std::string, std::string>>;

// Drawing record types; the walk enters any container whatever its type.
constexpr std::uint16_t drawing = 0xF002;
constexpr std::uint16_t shape = 0xF004;

struct Walked {
    std::vector<PptTextBlock> blocks;
    Entries warnings;
};

// The budget is taken by value, so a test's own copy keeps its numbers after the walk.
Walked walk(const Bytes& stream, PptDrawingBudget budget) {
    Walked out;
    test::RecordingSink sink;
    std::optional<PptTextType> pending;
    ppt_walk_shape_tree(stream, PptDataRange{0, stream.size()}, sink, out.blocks, pending, 0, budget);
    out.warnings = sink.entries();
    return out;
}

Walked walk(const Bytes& stream) { return walk(stream, ppt_drawing_budget(stream)); }

// The middle member stays empty, so comparing blocks also proves that the walk left it unset.
PptTextBlock block(std::string text, PptTextType type) { return PptTextBlock{std::move(text), std::nullopt, type}; }

TEST(PptWalkShapeTree, CollectsTextFromAnyDepth) {
    const Bytes stream = test::container(drawing, {
        test::container(shape, {test::text_header_atom(0), test::text_chars_atom(u"Heading")}),
        // The pending type crosses levels: set here, used in the shape below.
        test::text_header_atom(6),
        test::container(shape, {test::container(shape, {test::text_bytes_atom("deep\rer")})}),
        test::atom(0x0F9F, Bytes{1, 0}),  // short header: ignored silently
        test::text_chars_atom(u"after"),
        test::style_text_prop_atom(6, true),  // runs are not read here
    });
    const Walked walked = walk(stream);
    // Type 6 is used up by "deep\ner", whose carriage return became a newline. "after" then has no
    // pending type and falls back to Body.
    const std::vector<PptTextBlock> expected = {block("Heading", PptTextType::Title),
                                                block("deep\ner", PptTextType::CenterTitle),
                                                block("after", PptTextType::Body)};
    EXPECT_EQ(walked.blocks, expected);
    EXPECT_TRUE(walked.warnings.empty());
}

TEST(PptWalkShapeTree, EntersAtMostSixtyFourLevels) {
    // `levels` containers nested in the walked range; the text sits in the
    // innermost, at that depth.
    const auto nested = [](std::uint32_t levels) {
        Bytes inner = test::text_bytes_atom("bottom");
        for (std::uint32_t i = 0; i < levels; ++i)
            inner = test::container_body(shape, inner);
        return inner;
    };
    // The walk starts at depth 0, so text inside exactly the maximum number of containers is still
    // found, and one more container hides it.
    EXPECT_EQ(walk(nested(max_shape_tree_depth)).blocks.size(), 1u);
    EXPECT_TRUE(walk(nested(max_shape_tree_depth + 1)).blocks.empty());
}

TEST(PptWalkShapeTree, StopsWhenTheSharedBudgetRunsOut) {
    const Bytes stream = concat({test::text_bytes_atom("first"), test::text_bytes_atom("second")});
    PptDrawingBudget budget = ppt_drawing_budget(stream);
    // The atoms take 8 + 5 = 13 and 8 + 6 = 14 bytes. A budget of 21 leaves 8 after the first, too
    // little for the second. The warning still names the full stream length, 27.
    budget.record_bytes_left = 8 + 5 + 8;  // the first atom and half the next
    const Walked walked = walk(stream, budget);
    EXPECT_EQ(walked.blocks, (std::vector<PptTextBlock>{block("first", PptTextType::Body)}));
    EXPECT_EQ(walked.warnings,
              (Entries{{"DrawingTextLimit", "drawing text exceeded the stream length (27 bytes), later drawings are "
                                            "not read"}}));

    PptDrawingBudget spent = ppt_drawing_budget(stream);
    // The byte count is left untouched, so the flag alone must stop the walk, and without a second
    // warning.
    spent.exhausted = true;
    const Walked nothing = walk(stream, spent);
    EXPECT_TRUE(nothing.blocks.empty());
    EXPECT_TRUE(nothing.warnings.empty());
}

}  // namespace shape_tree_test
}  // namespace zarn::ppt
