#include "pdf/src/text/block_order.h"

#include "pdf/src/text/line_building.h"
#include "pdf/src/text/xy_cut.h"
#include "pdf/tests/support/recording_sink.h"
#include "pdf/tests/text/span_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace zarn::pdf {
namespace block_order_test {

using testing::RecordingSink;
using testing::span;

// A block named `name`: spans at (x, y) of the given width, one per entry.
struct Block {
    std::string name;
    std::vector<double> x;
    std::vector<double> y;
    std::vector<double> width;
};

SpanPartition partition_of(const Block& block) {
    SpanPartition partition;
    for (std::size_t i = 0; i < block.x.size(); ++i)
        partition.push_back(span(block.name).at(block.x[i], block.y[i]).width(block.width[i]));
    return partition;
}

std::vector<std::string> names(const std::vector<SpanPartition>& partitions) {
    std::vector<std::string> out;
    for (const auto& partition : partitions)
        out.push_back(partition.empty() ? "" : partition[0].text);
    return out;
}

// The blocks' names in the order reading_order_of gives them, the blocks'
// spans laid out one block after another in one list.
std::vector<std::string> names_by_position(const std::vector<Block>& blocks, const PageDiagnostics* diagnostics) {
    std::vector<PdfTextSpan> spans;
    std::vector<std::vector<std::size_t>> positions;
    for (const auto& block : blocks) {
        positions.emplace_back();
        for (auto& span : partition_of(block)) {
            positions.back().push_back(spans.size());
            spans.push_back(std::move(span));
        }
    }
    std::vector<std::string> out;
    for (std::size_t index : reading_order_of(spans, positions, diagnostics))
        out.push_back(blocks[index].name);
    return out;
}

TEST(ReadingOrderSort, OrdersBlocksByPairwisePrecedence) {
    struct Case {
        const char* name;
        std::vector<Block> blocks;
        std::vector<std::string> order;
    };
    const Block wide{"wide", {0, 0}, {600, 500}, {300, 300}};
    const Block narrow{"narrow", {0, 0}, {400, 300}, {100, 100}};
    const Block right{"right", {150, 150}, {400, 300}, {100, 100}};
    const Case cases[] = {
        {"one block", {narrow}, {"narrow"}},
        {"no block", {}, {}},
        // Side by side (touching edges do not overlap): left first.
        {"columns", {{"R", {300, 300}, {700, 100}, {200, 200}}, {"L", {100, 100}, {700, 100}, {200, 200}}}, {"L", "R"}},
        // Stacked and overlapping: the higher first, though further right.
        {"stacked", {{"low", {0}, {100}, {200}}, {"high", {150}, {500}, {200}}}, {"high", "low"}},
        // A narrow block below a wide one, and one right of the narrow one
        // that overlaps only the wide one.
        {"wide over two", {right, narrow, wide}, {"wide", "narrow", "right"}},
        // Identical centres: the later block goes first.
        {"equal centres", {{"first", {0}, {100}, {50}}, {"second", {0}, {100}, {50}}}, {"second", "first"}},
        // An empty partition compares as NaN and goes before the earlier one.
        {"empty partition", {{"text", {0}, {100}, {50}}, {"", {}, {}, {}}}, {"", "text"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto sink = std::make_shared<RecordingSink>();
        PageDiagnostics diagnostics{sink, 3};
        std::vector<SpanPartition> partitions;
        for (const auto& block : c.blocks)
            partitions.push_back(partition_of(block));
        EXPECT_EQ(names(reading_order_sort(std::move(partitions), &diagnostics)), c.order);
        EXPECT_EQ(names_by_position(c.blocks, &diagnostics), c.order);
        EXPECT_TRUE(sink->records.empty());
    }
}

TEST(ReadingOrderSort, CycleFallsBackToInputOrder) {
    // A left of B (side by side), B above C and C above A (C overlaps both):
    // no order agrees with all three decisions.
    std::vector<SpanPartition> partitions = {
        partition_of({"A", {0}, {0}, {10}}),
        partition_of({"B", {20}, {100}, {10}}),
        partition_of({"C", {8}, {50}, {14}}),
    };
    auto sink = std::make_shared<RecordingSink>();
    PageDiagnostics diagnostics{sink, 3};
    EXPECT_EQ(names(reading_order_sort(partitions, &diagnostics)), (std::vector<std::string>{"A", "B", "C"}));
    ASSERT_EQ(sink->records.size(), 1u);
    const std::string message = "topological sort detected cycle in reading order, falling back to input order";
    EXPECT_EQ(sink->records[0],
              (PdfWarning{std::nullopt, 3, message, PdfWarningKind::ReadingOrder, core::WarningLevel::Warning}));

    // Without diagnostics the fallback is silent.
    EXPECT_EQ(names(reading_order_sort(std::move(partitions), nullptr)), (std::vector<std::string>{"A", "B", "C"}));

    // The same blocks given by position.
    const std::vector<Block> blocks = {{"A", {0}, {0}, {10}}, {"B", {20}, {100}, {10}}, {"C", {8}, {50}, {14}}};
    EXPECT_EQ(names_by_position(blocks, &diagnostics), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(sink->records.size(), 2u);
    EXPECT_EQ(names_by_position(blocks, nullptr), (std::vector<std::string>{"A", "B", "C"}));
}

PdfTextLine line_at(const std::string& text, double baseline) {
    PdfTextLine line;
    line.spans.push_back(span(text).at(72, baseline));
    line.baseline = baseline;
    return line;
}

std::vector<std::string> line_texts(const std::vector<PdfTextLine>& lines) {
    std::vector<std::string> out;
    for (const auto& line : lines) {
        std::string text;
        for (const auto& s : line.spans)
            text += s.text;
        out.push_back(text);
    }
    return out;
}

TEST(MergeFullWidthLines, PlacesEachBeforeTheFirstLowerLine) {
    struct Removed {
        std::string text;
        double y;
    };
    struct Case {
        const char* name;
        std::vector<Removed> removed;
        std::vector<std::string> order;
    };
    // The driver's lines: the left column, then the right one.
    const std::vector<std::pair<std::string, double>> columns = {{"L700", 700}, {"L688", 688}, {"L676", 676},
                                                                 {"R700", 700}, {"R688", 688}, {"R676", 676}};
    const Case cases[] = {
        {"nothing removed", {}, {"L700", "L688", "L676", "R700", "R688", "R676"}},
        {"title and footer",
         {{"footer", 600}, {"title", 720}},
         {"title", "L700", "L688", "L676", "R700", "R688", "R676", "footer"}},
        // Level with a line: the full-width line first.
        {"level", {{"level", 700}}, {"level", "L700", "L688", "L676", "R700", "R688", "R676"}},
        // Between the right column's first lines, but the merge compares only
        // the heads, so it lands inside the left column.
        {"between", {{"between", 690}}, {"L700", "between", "L688", "L676", "R700", "R688", "R676"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<PdfTextLine> lines;
        for (const auto& [text, baseline] : columns)
            lines.push_back(line_at(text, baseline));
        std::vector<PdfTextSpan> removed;
        for (const auto& r : c.removed)
            removed.push_back(span(r.text).at(72, r.y).width(400));
        merge_full_width_lines(lines, std::move(removed));
        EXPECT_EQ(line_texts(lines), c.order);
    }
}

TEST(MergeFullWidthLines, IntoNoLines) {
    std::vector<PdfTextLine> lines;
    merge_full_width_lines(lines, {span("b").at(72, 600), span("a").at(72, 700)});
    EXPECT_EQ(line_texts(lines), (std::vector<std::string>{"a", "b"}));
}

TEST(BlockOrder, ShuffledTwoColumnsReadColumnByColumn) {
    // Two columns of 20 lines of five word spans, painted in random order;
    // the cut, the block order and line building give the left column's
    // lines top down, then the right column's.
    std::vector<PdfTextSpan> spans;
    std::vector<std::string> expected;
    for (double left : {72.0, 320.0}) {
        for (int line = 0; line < 20; ++line) {
            std::string text;
            for (int word = 0; word < 5; ++word) {
                std::string name = (left < 100 ? "L" : "R") + std::to_string(line) + "w" + std::to_string(word);
                spans.push_back(span(name).at(left + 30.0 * word, 700 - 12.0 * line).width(25));
                text += (word ? " " : "") + name;
            }
            expected.push_back(text);
        }
    }
    std::mt19937 random(20240611);
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        std::shuffle(spans.begin(), spans.end(), random);
        auto partitions = reading_order_sort(xy_cut(spans, 0, nullptr), nullptr);
        std::vector<PdfTextLine> lines;
        for (auto& partition : partitions) {
            auto built = build_text_lines(std::move(partition));
            lines.insert(lines.end(), std::make_move_iterator(built.begin()), std::make_move_iterator(built.end()));
        }
        EXPECT_EQ(line_texts(lines), expected);

        // By position: the blocks' spans move straight from the list into
        // their lines.
        auto listed = spans;
        auto blocks = xy_cut_positions(listed, 0, nullptr);
        lines.clear();
        for (std::size_t block : reading_order_of(listed, blocks, nullptr)) {
            auto built = build_text_lines_at(listed, blocks[block]);
            lines.insert(lines.end(), std::make_move_iterator(built.begin()), std::make_move_iterator(built.end()));
        }
        EXPECT_EQ(line_texts(lines), expected);
    }
}

}  // namespace block_order_test
}  // namespace zarn::pdf
