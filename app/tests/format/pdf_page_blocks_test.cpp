/*
 * Checks how the lines, tables and images of a page become document blocks in reading order.
 * page_body_size finds the prevailing text size, heading_level compares a line's mean size with
 * it, and append_page_blocks makes the nodes, orders them and fills the optional presentation
 * overlays. Small builders make the input, and describe turns each resulting block into a short
 * string, so that most tests compare whole pages as lists. Identifiers come from a counter in the
 * document, which the last test runs dry.
 */
#include "app/src/format/pdf/page_blocks.h"

#include "core/src/limits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace zarn::app {
namespace pdf_page_blocks_test {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

// x and width are fixed, so cases differ only in text, height, size and visibility. A line's top
// is y plus size, which matters wherever the order is checked.
core::TextSpan span(std::string text, double y, double size, bool invisible = false) {
    core::TextSpan result;
    result.text = std::move(text);
    result.x = 72;
    result.y = y;
    result.width = 10;
    result.font_size = size;
    result.is_invisible = invisible;
    return result;
}

core::TextLine line(std::vector<core::TextSpan> spans) { return core::TextLine{std::move(spans), 0, false}; }

// A line of one span.
core::TextLine text_at(std::string text, double y, double size = 12) { return line({span(std::move(text), y, size)}); }

// The column and header counts are set by hand and must agree with the one header row built here.
// Without a box the table is ordered as if its top were at height 0.
core::PageTable table_with(std::string cell, std::optional<core::BoundingBox> box) {
    core::PageTable table;
    table.bbox = box;
    table.rows.push_back(core::PageTableRow{{core::PageTableCell{std::nullopt, std::move(cell), 1, 1}}, true});
    table.num_columns = 1;
    table.header_row_count = 1;
    return table;
}

// The size of 40 by 30 pixels keeps the image clear of the one-pixel rule, so it makes a block
// unless a test changes it. The bytes and numbers are compared again where the stored asset is
// checked.
core::PageImage image_with(std::optional<core::BoundingBox> box, std::optional<std::string> alt_text = std::nullopt) {
    core::PageImage image;
    image.bbox = box;
    image.data = {0xFF, 0xD8, 0xFF};
    image.format = core::ImageFormat::Jpeg;
    image.width = 40;
    image.height = 30;
    image.bits_per_component = 8;
    image.alt_text = std::move(alt_text);
    return image;
}

// US Letter in points, with y rising from the bottom edge.
const core::BoundingBox letter_page{0, 0, 612, 792};

// "h2 text" / "p text" with the inline texts joined by '|', "table <first
// cell>", "image <asset index>" or "break".
std::string describe(const core::Block& block) {
    auto texts = [](const std::vector<core::Inline>& inlines) {
        std::string joined;
        for (const core::Inline& node : inlines) {
            if (!joined.empty())
                joined += '|';
            if (const auto* text = std::get_if<core::TextInline>(&node.value))
                joined += text->text;
        }
        return joined;
    };
    // std::visit needs the same return type from every branch, so each one yields a std::string.
    // The generic lambda is chosen only when no branch names the block's type.
    return std::visit(
        core::Overloaded{
            [&](const core::HeadingBlock& heading) { return "h" + std::to_string(heading.level) + " " + texts(heading.content); },
            [&](const core::ParagraphBlock& paragraph) { return "p " + texts(paragraph.content); },
            [&](const core::TableBlock& table) {
                // The at() calls and std::get throw when the table has another shape, which fails
                // the test instead of reading past the end.
                const auto& paragraph = std::get<core::ParagraphBlock>(table.table.rows.at(0).cells.at(0).content.at(0).value);
                return "table " + texts(paragraph.content);
            },
            [](const core::ImageBlock& image) { return "image " + std::to_string(image.image_ref.index); },
            [](const auto&) { return std::string("other"); },  // nothing else is made here
        },
        block.value);
}

std::vector<std::string> describe_all(const std::vector<core::Block>& blocks) {
    std::vector<std::string> out;
    for (const core::Block& block : blocks)
        out.push_back(describe(block));
    return out;
}

// Starts from a new document, so node identifiers and asset indexes begin at 0. The check is
// EXPECT_TRUE because the ASSERT macros can't be used in a function that returns a value.
std::vector<std::string> convert(PageBlockInput page, core::Presentation* presentation = nullptr) {
    core::Document document = core::new_document();
    PageNodeContext context{document, presentation, nullptr, 0};
    auto appended = append_page_blocks(std::move(page), context);
    EXPECT_TRUE(appended.ok()) << appended.error().text();
    return describe_all(document.content);
}

TEST(PageBodySize, MostFrequentVisibleSizeInTenthsByCharacters) {
    struct Case {
        const char* name;
        std::vector<core::TextSpan> spans;
        double body;
    };
    // Sizes are counted in rounded tenths: 11.96 and 12.04 both become 120, and 10.25 becomes 103.
    // "one span of many" weighs 13 characters against two at 12 pt. An infinite size ends at
    // 2147483647 tenths, the largest 32-bit signed value. Where nothing can be counted the answer
    // is 12.
    const Case cases[] = {
        {"no spans", {}, 12.0},
        {"only invisible spans", {span("a", 0, 30, true), span("b", 0, 30, true)}, 12.0},
        {"only spans below half a point", {span("a", 0, 0.4), span("b", 0, 0.49)}, 12.0},
        {"half a point is counted", {span("a", 0, 0.5)}, 0.5},
        {"11.96 and 12.04 share a key", {span("a", 0, 11.96), span("b", 0, 12.04), span("c", 0, 10)}, 12.0},
        {"halves round away from zero", {span("a", 0, 10.25), span("b", 0, 10.25), span("c", 0, 10.2)}, 10.3},
        {"invisible spans do not count", {span("a", 0, 20, true), span("b", 0, 20, true), span("c", 0, 10)}, 10.0},
        {"equal counts: the smallest size", {span("a", 0, 14), span("b", 0, 10), span("c", 0, 14), span("d", 0, 10)}, 10.0},
        {"a NaN size counts as zero", {span("a", 0, nan), span("b", 0, nan), span("c", 0, 12)}, 0.0},
        {"sizes beyond 409.5 pt", {span("a", 0, 500), span("b", 0, 500), span("c", 0, 12)}, 500.0},
        {"a large and a small size tied", {span("a", 0, 500), span("b", 0, 12)}, 12.0},
        {"an infinite size saturates", {span("a", 0, infinity), span("b", 0, infinity), span("c", 0, 12)}, 214748364.7},
        {"weighted by characters", {span("one span of many", 0, 9), span("a", 0, 12), span("b", 0, 12)}, 9.0},
        {"white space weighs nothing", {span("   ", 0, 9), span("   ", 0, 9), span("a", 0, 12)}, 12.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Split over two lines: the histogram is the page's, not a line's.
        std::vector<core::TextLine> lines(2);
        // Even positions go to the first line and odd ones to the second, so a pair such as 11.96
        // and 12.04 is split and wins only if the lines are counted together.
        for (std::size_t i = 0; i < c.spans.size(); ++i)
            lines[i % 2].spans.push_back(c.spans[i]);
        // An exact comparison: the result must be the very double that the literal denotes, which
        // a division by 10 gives and a multiplication by 0.1 may miss.
        EXPECT_EQ(page_body_size(lines), c.body);
    }
}

TEST(HeadingLevel, StrictThresholdsAgainstTheBodySize) {
    struct Case {
        double mean;
        double body;
        int level;
    };
    // The mean must exceed 1.8, 1.5 or 1.2 times the body size for levels 1, 2 and 3. So 18.0 on
    // 12 is level 3, not 2. 14.4 on 12 still passes because 1.2 * 12 in doubles falls just below
    // 14.4, while 1.2 * 10 is exactly 12. A body size of zero, below zero or NaN gives 0; without
    // that rule 5.0 on 0.0 would pass as a heading.
    const Case cases[] = {
        {22.0, 12.0, 1},   {18.5, 12.0, 2},   {18.0, 12.0, 3},    {14.4, 12.0, 3},  {14.39, 12.0, 0},
        {12.0, 12.0, 0},   {12.0, 10.0, 0},   {12.1, 10.0, 3},    {15.0, 10.0, 3},  {18.0, 10.0, 2},
        {18.1, 10.0, 1},   {infinity, 12.0, 1}, {5.0, 0.0, 0},    {-1.0, -5.0, 0},  {nan, 12.0, 0},
        {30.0, nan, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mean " << c.mean << " body " << c.body);
        EXPECT_EQ(int(heading_level(c.mean, c.body)), c.level);
    }
}

// The 12 pt prose has the most characters, so the limits are 21.6, 18 and 14.4 points. The mixed
// line shows why the mean goes by characters: averaged by span it would be 20 points and level 2,
// not 3.
TEST(AppendPageBlocks, HeadingsBySizeOfTheVisibleCharacters) {
    PageBlockInput page;
    page.page_rect = letter_page;
    // Prose of 12 pt, 20 pt apart: a heading stands further off.
    page.lines = {
        text_at("Title", 750, 22),
        // 3 characters of 30 pt and 5 of 10 pt weigh 17.5 pt.
        line({span("Big", 700, 30), span("small", 700, 10)}),
        text_at("Section", 650, 18.5),
        text_at("Sub", 600, 15),
        // The invisible span neither joins the text nor raises the size.
        line({span("body of text", 560, 12), span("hidden", 560, 40, true)}),
        text_at("more body of text", 540),
        text_at("last body of text", 520),
        line({span("ocr layer", 500, 12, true)}),
    };
    EXPECT_EQ(convert(std::move(page)), (std::vector<std::string>{"h1 Title", "h3 Big|small", "h2 Section", "h3 Sub",
                                                                  "p body of text", "p more body of text",
                                                                  "p last body of text"}));
}

TEST(AppendPageBlocks, InvisibleOnlyPageMakesNothing) {
    core::Document document = core::new_document();
    core::Presentation presentation;
    PageNodeContext context{document, &presentation, nullptr, 0};
    PageBlockInput page;
    page.lines = {line({span("scanned", 700, 12, true)}), line({span("text", 680, 12, true)})};
    ASSERT_TRUE(append_page_blocks(std::move(page), context).ok());
    EXPECT_TRUE(document.content.empty());
    // Invisible text must not use up identifiers either, so the counter is still at its start.
    EXPECT_EQ(document.next_node_id.load(), 0u);
    EXPECT_EQ(presentation, core::Presentation{});
}

TEST(AppendPageBlocks, IdentifiersAndOverlaysOfEachNode) {
    core::Document document = core::new_document();
    document.images.push_back(core::ImageAsset{});  // from an earlier page
    core::Presentation presentation;
    // The last value is the page index, which the overlays and the image placement must repeat.
    PageNodeContext context{document, &presentation, nullptr, 3};
    PageBlockInput page;
    page.page_rect = letter_page;
    page.lines = {line({span("a", 700, 12), span("b", 700, 12)}), text_at("c", 600)};
    page.tables = {table_with("cell", core::BoundingBox{50, 400, 500, 500})};
    page.images = {image_with(core::BoundingBox{10, 20, 110, 70}, "a chart")};
    ASSERT_TRUE(append_page_blocks(std::move(page), context).ok());

    EXPECT_EQ(describe_all(document.content), (std::vector<std::string>{"p a|b", "p c", "table cell", "image 1"}));
    // Line inlines then the line's block; the table, its row, its cell, the
    // cell's paragraph and text; the image.
    std::vector<core::NodeId> block_ids;
    for (const core::Block& block : document.content)
        block_ids.push_back(core::block_id(block));
    // The lines take 0 to 2 and 3 to 4, the table 5 to 9 and the image 10. Inlines are numbered
    // before their paragraph, but a table before its contents.
    EXPECT_EQ(block_ids, (std::vector<core::NodeId>{2, 4, 5, 10}));
    const auto& paragraph = std::get<core::ParagraphBlock>(document.content[0].value);
    EXPECT_EQ(core::inline_id(paragraph.content[0]), 0u);
    EXPECT_EQ(core::inline_id(paragraph.content[1]), 1u);
    const auto& table = std::get<core::TableBlock>(document.content[2].value).table;
    EXPECT_EQ(table.rows[0].id, 6u);
    EXPECT_EQ(table.rows[0].cells[0].id, 7u);
    EXPECT_TRUE(table.rows[0].is_header);
    EXPECT_EQ(table.num_columns, 1u);
    EXPECT_EQ(table.header_row_count, 1u);
    EXPECT_EQ(document.next_node_id.load(), 11u);

    struct Expected {
        core::NodeId id;
        bool page;
        bool geometry;
        bool styling;
    };
    // Geometry belongs to text inlines, tables and images, not to paragraphs, and styling to the
    // lines' inlines alone. The nodes inside a table (6 to 9) have no overlay entry at all.
    const Expected expected[] = {
        {0, true, true, true},    {1, true, true, true},    {2, true, false, false},  {3, true, true, true},
        {4, true, false, false},  {5, true, true, false},   {6, false, false, false}, {7, false, false, false},
        {8, false, false, false}, {9, false, false, false}, {10, true, true, false},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.id);
        const std::uint64_t* page_index = presentation.page_assignments.get(e.id);
        EXPECT_EQ(page_index != nullptr, e.page);
        // The check above doesn't end the test, so the pointer is tested again before it is read.
        if (page_index) {
            EXPECT_EQ(*page_index, 3u);
        }
        EXPECT_EQ(presentation.geometry.get(e.id) != nullptr, e.geometry);
        EXPECT_EQ(presentation.text_styling.get(e.id) != nullptr, e.styling);
    }
    EXPECT_EQ(*presentation.geometry.get(5), (core::BoundingBox{50, 400, 500, 500}));
    EXPECT_EQ(*presentation.geometry.get(10), (core::BoundingBox{10, 20, 110, 70}));

    // Must be fatal, because the next line reads the second asset.
    ASSERT_EQ(document.images.size(), 2u);
    EXPECT_EQ(document.images[1], (core::ImageAsset{{0xFF, 0xD8, 0xFF}, core::ImageFormat::Jpeg, 40, 30, 8}));
    EXPECT_EQ(std::get<core::ImageBlock>(document.content[3].value).alt_text, "a chart");
    ASSERT_EQ(presentation.image_placements.size(), 1u);
    // The index counts the document's assets, not the page's images: the earlier asset holds 0, so
    // this page's first image is 1.
    EXPECT_EQ(presentation.image_placements[0].asset_index, 1u);
    EXPECT_EQ(presentation.image_placements[0].page_index, 3u);
}

TEST(AppendPageBlocks, WithoutPresentationOnlyIdentifiersAndAssets) {
    core::Document document = core::new_document();
    PageNodeContext context{document, nullptr, nullptr, 0};
    PageBlockInput page;
    page.lines = {text_at("a", 700)};
    page.tables = {table_with("cell", core::BoundingBox{0, 0, 10, 10})};
    page.images = {image_with(core::BoundingBox{0, 0, 10, 10})};
    ASSERT_TRUE(append_page_blocks(std::move(page), context).ok());
    EXPECT_EQ(document.content.size(), 3u);
    EXPECT_EQ(document.images.size(), 1u);
    // Two for the line, five for the table and one for the image, so the numbering is the same
    // with or without a presentation.
    EXPECT_EQ(document.next_node_id.load(), 8u);
    EXPECT_FALSE(document.presentation.has_value());
}

TEST(AppendPageBlocks, BlocksWithoutABoxScoreZero) {
    core::Presentation presentation;
    PageBlockInput page;
    page.page_rect = letter_page;
    // The tops are 100 + 12 = 112 and -50 + 12 = -38, so a score of zero falls between the two
    // lines. The table goes before the image there because tables win ties.
    page.lines = {text_at("above", 100), text_at("below", -50)};
    page.images = {image_with(std::nullopt, "no box")};
    page.tables = {table_with("no box", std::nullopt)};
    EXPECT_EQ(convert(std::move(page), &presentation),
              (std::vector<std::string>{"p above", "table no box", "image 0", "p below"}));
    // Without a box: a page entry but no geometry, and no placement.
    EXPECT_EQ(presentation.geometry.count(), 2u);  // the two lines' inlines
    // An inline and a paragraph for each of the two lines, plus the table and the image.
    EXPECT_EQ(presentation.page_assignments.count(), 6u);
    EXPECT_TRUE(presentation.image_placements.empty());
}

// A one-pixel image stretched over a box is a painted rule: its asset and
// its placement stay, for the renderer and the image list, but it makes
// no block.
TEST(AppendPageBlocks, OnePixelImagesAreDrawnButMakeNoBlock) {
    core::Presentation presentation;
    PageBlockInput page;
    page.page_rect = letter_page;
    page.lines = {text_at("above", 100)};
    core::PageImage rule = image_with(core::BoundingBox{72, 50, 540, 51});
    // What counts is the pixel size, not the box: this image is painted 468 points wide.
    rule.width = 1;
    rule.height = 1;
    page.images = {rule, image_with(core::BoundingBox{72, 10, 112, 40})};
    // The rule still holds asset 0, so the image that does make a block is number 1.
    EXPECT_EQ(convert(std::move(page), &presentation), (std::vector<std::string>{"p above", "image 1"}));
    EXPECT_EQ(presentation.image_placements.size(), 2u);
}

TEST(AppendPageBlocks, PageFillingImagesComeLast) {
    struct Case {
        const char* name;
        core::BoundingBox page_rect;
        core::BoundingBox image_box;
        std::vector<std::string> order;
    };
    // The image's top is at 100 and the upper line's at 80 + 10 = 90, so by height alone the image
    // leads. It moves to the end only when it covers more than 80% of the page. A reversed box or
    // a page without area never reaches that share.
    const std::vector<std::string> first{"image 0", "p top", "p bottom"};
    const std::vector<std::string> last{"p top", "p bottom", "image 0"};
    const Case cases[] = {
        {"81% of the page", {0, 0, 100, 100}, {0, 0, 81, 100}, last},
        {"exactly 80%", {0, 0, 100, 100}, {0, 0, 80, 100}, first},
        {"a box given right to left", {0, 0, 100, 100}, {100, 0, 0, 100}, first},
        {"a page without area", {0, 0, 0, 0}, {0, 0, 81, 100}, first},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PageBlockInput page;
        page.page_rect = c.page_rect;
        page.lines = {text_at("top", 80, 10), text_at("bottom", 10, 10)};
        page.images = {image_with(c.image_box)};
        EXPECT_EQ(convert(std::move(page)), c.order);
    }
}

TEST(AppendPageBlocks, TwoColumnsKeepTheirReadingOrder) {
    PageBlockInput page;
    page.page_rect = letter_page;
    // Read column by column; a table sits in the left column below its second line.
    page.lines = {text_at("left 1", 700), text_at("left 2", 680), text_at("left 3", 600),
                  text_at("right 1", 700), text_at("right 2", 680), text_at("right 3", 660)};
    page.tables = {table_with("left table", core::BoundingBox{72, 620, 290, 670})};
    EXPECT_EQ(convert(std::move(page)), (std::vector<std::string>{"p left 1", "p left 2", "table left table", "p left 3",
                                                                  "p right 1", "p right 2", "p right 3"}));
}

TEST(AppendPageBlocks, UnorderableScoresWaitForTheEnd) {
    PageBlockInput page;
    page.page_rect = {0, 0, 100, 100};
    // A NaN top is ignored, so the second line scores minus infinity and the
    // zero-scored table goes before it; the NaN-scored table ends the page,
    // after the page-filling image.
    page.lines = {text_at("top", 50), text_at("nowhere", nan)};
    page.tables = {table_with("nan", core::BoundingBox{0, 0, 10, nan}), table_with("zero", std::nullopt)};
    page.images = {image_with(core::BoundingBox{0, 0, 100, 100})};
    // "nowhere" and the page-filling image both score minus infinity, and the line goes first
    // because lines precede images on equal scores.
    EXPECT_EQ(convert(std::move(page)),
              (std::vector<std::string>{"p top", "table zero", "p nowhere", "image 0", "table nan"}));
}

// On lines that already run top down, placing tables and images among them
// gives what one stable sort of all records by score (lines, then tables, then
// images on equal scores) gives.
TEST(AppendPageBlocks, TopDownLinesOrderAsAStableSortWould) {
    // The fixed seed makes every run repeat the same 400 pages. The standard fixes the output of
    // mt19937 but not that of its distributions, so pick takes a plain remainder.
    std::mt19937 random(20240611);
    auto pick = [&](int count) { return int(random() % unsigned(count)); };
    // With only six heights ties are frequent, and 0 also ties with tables and images that have no
    // box.
    const double heights[] = {0, 10, 20, 30, 40, 50};
    for (int round = 0; round < 400; ++round) {
        SCOPED_TRACE(round);
        PageBlockInput page;
        page.page_rect = {0, 0, 100, 100};
        std::vector<double> scores;  // in collection order
        std::vector<double> line_tops;
        for (int i = pick(7); i > 0; --i)
            line_tops.push_back(heights[pick(6)]);
        // The comparison with a stable sort holds only for lines that run top down, as the
        // two-column case shows, so the tops are put in that order first.
        std::sort(line_tops.begin(), line_tops.end(), std::greater<>());
        for (double top : line_tops) {
            // Subtracting the size of 10 makes the line's top come out at exactly the recorded
            // score.
            page.lines.push_back(text_at("line", top - 10, 10));
            scores.push_back(top);
        }
        for (int i = pick(4); i > 0; --i) {
            if (pick(4) == 0) {
                page.tables.push_back(table_with("t", std::nullopt));
                scores.push_back(0);
                continue;
            }
            double top = heights[pick(6)];
            page.tables.push_back(table_with("t", core::BoundingBox{0, top - 5, 10, top}));
            scores.push_back(top);
        }
        // Images must be generated after the tables, because scores has to follow the collection
        // order of lines, tables, images.
        for (int i = pick(4); i > 0; --i) {
            switch (pick(4)) {
            case 0:
                page.images.push_back(image_with(std::nullopt));
                scores.push_back(0);
                break;
            case 1:
                // This box covers the whole page, so the image is expected behind everything else,
                // which minus infinity expresses.
                page.images.push_back(image_with(core::BoundingBox{0, 0, 100, 100}));
                scores.push_back(-infinity);
                break;
            default: {
                double top = heights[pick(6)];
                page.images.push_back(image_with(core::BoundingBox{0, top - 5, 10, top}));
                scores.push_back(top);
            }
            }
        }

        std::vector<std::size_t> expected(scores.size());
        for (std::size_t i = 0; i < expected.size(); ++i)
            expected[i] = i;
        // Higher scores come first and equal ones keep their collection order. No score is NaN, so
        // the comparison is a valid ordering for the sort.
        std::stable_sort(expected.begin(), expected.end(),
                         [&](std::size_t a, std::size_t b) { return scores[a] > scores[b]; });

        core::Document document = core::new_document();
        PageNodeContext context{document, nullptr, nullptr, 0};
        ASSERT_TRUE(append_page_blocks(std::move(page), context).ok());
        // Block identifiers rise in collection order, so the rank of a
        // block's identifier among all of them is its collection position.
        std::vector<core::NodeId> ids;
        for (const core::Block& block : document.content)
            ids.push_back(core::block_id(block));
        std::vector<core::NodeId> ascending = ids;
        std::sort(ascending.begin(), ascending.end());
        std::vector<std::size_t> actual;
        // Turns identifiers into positions. With two lines and a table the block identifiers are
        // 1, 3 and 4; if the table lands between the lines, the document reads 1, 4, 3 and the
        // ranks are 0, 2, 1.
        for (core::NodeId id : ids)
            actual.push_back(std::size_t(std::lower_bound(ascending.begin(), ascending.end(), id) - ascending.begin()));
        EXPECT_EQ(actual, expected);
    }
}

TEST(AppendPageBlocks, FailsWhenIdentifiersRunOut) {
    struct Case {
        const char* name;
        std::uint64_t left;  // identifiers still free
    };
    // The page needs 2 (line), then 5 (table with one cell), then 1 (image).
    const Case cases[] = {{"in a line's inlines", 0}, {"at a line's block", 1}, {"at the table", 2},
                          {"in the table's rows", 4}, {"at the image", 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        core::Document document = core::new_document();
        // Sets the counter so that exactly c.left more identifiers can be given out. The page
        // needs eight, so even seven fail, at the image.
        document.next_node_id = core::limits::max_node_ids - c.left;
        PageNodeContext context{document, nullptr, nullptr, 0};
        PageBlockInput page;
        page.lines = {text_at("a", 10)};
        page.tables = {table_with("cell", std::nullopt)};
        page.images = {image_with(std::nullopt)};
        auto appended = append_page_blocks(std::move(page), context);
        ASSERT_FALSE(appended.ok());
        EXPECT_EQ(appended.error().text(), "NodeId allocation limit exceeded");
        // Blocks made before the failure must not stay behind: with seven left the line and the
        // table were already numbered, yet the document has no content.
        EXPECT_TRUE(document.content.empty());
    }
}

}  // namespace pdf_page_blocks_test
}  // namespace zarn::app
