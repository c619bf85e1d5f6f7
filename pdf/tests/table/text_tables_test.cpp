#include "pdf/src/table/text_tables.h"

#include "pdf/src/table/column_ends.h"
#include "pdf/src/text/numeric.h"
#include "pdf/tests/support/recording_sink.h"
#include "pdf/tests/table/table_builders.h"
#include "pdf/tests/text/span_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace zarn::pdf {
namespace text_tables_test {

using testing::RecordingSink;
using testing::span;

const TableBox letter{0, 0, 612, 792};

// `rows` rows 12 apart from `top` down, a span at each of `lefts` per row,
// 40 wide (varied a little so right edges do not line up).
void add_rows(std::vector<PdfTextSpan>& spans, std::size_t rows, double top, std::vector<double> lefts,
              double size = 10) {
    for (std::size_t r = 0; r < rows; ++r)
        for (double left : lefts)
            spans.push_back(span("cell").at(left, top - 12.0 * double(r)).width(40 + double(r % 3)).size(size));
}

std::vector<std::string> messages(const RecordingSink& sink) {
    return testing::warning_messages(sink, PdfWarningKind::ReadingOrder);
}

TEST(IsDotLeader, MostlyDots) {
    struct Case {
        const char* text;
        bool leader;
    };
    const Case cases[] = {
        {"....", true},       {"...", false},         {"a....", true},  {"ab...", false},  // 6 of 10 is not more
        {"\u00B7\u00B7", false},  // 4 bytes, 2 characters
        {"\u00B7\u00B7\u00B7\u00B7", true}, {". . . .", false}, {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(is_dot_leader(span(c.text)), c.leader);
    }
}

TEST(DetectTextTables, TwoColumnTable) {
    std::vector<PdfTextSpan> spans;
    for (std::size_t r = 0; r < 4; ++r) {
        double y = 700 - 12.0 * double(r);
        spans.push_back(span("name").at(72.3, y).width(40));
        spans.push_back(span("value").at(200.8, y).width(40 + double(r)));
    }
    RecordingSink sink;
    auto tables = detect_text_tables(spans, letter, sink);
    EXPECT_TRUE(sink.records.empty());
    ASSERT_EQ(tables.size(), 1u);
    // Columns start at the floored edges 72 and 200; the first ends at its
    // items' right edge, its cells run halfway from there to the next start,
    // where the next column's cells begin; the last reaches its widest item.
    // Cells are 1.5 sizes tall.
    PdfTable expected;
    expected.kind = PdfTableKind::TextAlignment;
    expected.num_columns = 2;
    expected.column_boundaries = {72.0, 200.0};
    const double first_end = 72.3 + 40;
    const double last_end = 200.8 + 43;
    for (std::size_t r = 0; r < 4; ++r) {
        double y = 700 - 12.0 * double(r);
        expected.rows.push_back(testing::table_row({testing::table_cell(72, y - 7.5, (first_end + 200) / 2, y + 7.5),
                                                    testing::table_cell((first_end + 200) / 2, y - 7.5, last_end, y + 7.5)}));
    }
    expected.bbox = TableBox{72, 664 - 7.5, last_end, 700 + 7.5};
    EXPECT_EQ(tables[0], expected);
}

// Rows are grouped from the top whatever order the items come in: spans
// handed over top to bottom (as the prepared spans are), bottom to top or
// shuffled give one table. The values sit half a unit below their names,
// and a row's reference is its topmost baseline.
TEST(DetectTextTables, ItemsInAnyOrderGiveTheSameRows) {
    std::vector<PdfTextSpan> top_first;
    for (std::size_t r = 0; r < 5; ++r) {
        double y = 700 - 12.0 * double(r);
        top_first.push_back(span("name").at(72.3, y).width(40));
        top_first.push_back(span("value").at(200.8, y - 0.5).width(40 + double(r)));
    }
    RecordingSink sink;
    const std::vector<PdfTable> expected = detect_text_tables(top_first, letter, sink);
    ASSERT_EQ(expected.size(), 1u);
    EXPECT_EQ(expected[0].rows.size(), 5u);
    EXPECT_EQ(expected[0].rows[0].cells[0].bbox.y1, 700 + 7.5);

    std::vector<PdfTextSpan> bottom_first(top_first.rbegin(), top_first.rend());
    std::vector<PdfTextSpan> shuffled = top_first;
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(20261217));
    for (const auto& spans : {bottom_first, shuffled})
        EXPECT_EQ(detect_text_tables(spans, letter, sink), expected);
}

// A block four fifths of whose bytes are set in a typewriter face is code,
// wherever in it the other faces stand. Rows of "name" and "values" (40
// bytes in all); the listed spans, counted row by row, are set in "Times".
TEST(DetectTextTables, TypewriterBlocksAreNoTable) {
    struct Case {
        const char* name;
        std::vector<std::size_t> plain;  // span numbers, 0 to 7
        bool table;
    };
    const Case cases[] = {
        {"no typewriter face", {0, 1, 2, 3, 4, 5, 6, 7}, true},
        {"all typewriter", {}, false},
        {"one plain name first", {0}, false},  // 4 of 40 bytes plain
        {"one plain name last", {6}, false},
        {"two plain names", {0, 6}, false},  // 8 of 40: just four fifths typewriter
        {"two plain names at the end", {4, 6}, false},
        {"three plain names", {0, 2, 4}, true},  // 12 of 40
        {"a plain value", {7}, false},           // 6 of 40
        {"name and value", {6, 7}, true},        // 10 of 40
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<PdfTextSpan> spans;
        for (std::size_t r = 0; r < 4; ++r) {
            double y = 700 - 12.0 * double(r);
            spans.push_back(span("name").at(72.3, y).width(40).font("cmtt10"));
            spans.push_back(span("values").at(200.8, y).width(40 + double(r)).font("cmtt10"));
        }
        for (std::size_t i : c.plain)
            spans[i] = span(spans[i].text).at(spans[i].x, spans[i].y).width(spans[i].width).font("Times");
        RecordingSink sink;
        EXPECT_EQ(detect_text_tables(spans, letter, sink).size(), c.table ? 1u : 0u);
    }
}

// Two columns of running text align like a table; they are one only when
// some column holds short entries. Words are counted over every item that
// starts in a column, whether a line is one span or one span per word.
TEST(DetectTextTables, ColumnsOfProseAreNoTable) {
    struct Case {
        const char* name;
        std::vector<const char*> left;   // items of each row's left column
        std::vector<const char*> right;  // and of its right column
        bool table;
    };
    const Case cases[] = {
        {"lines of prose", {"Lorem ipsum dolor sit amet elit"}, {"vestibulum ut nibh quis purus"}, false},
        {"prose word by word", {"Lorem", "ipsum", "dolor", "sit"}, {"vestibulum", "ut", "nibh", "quis"}, false},
        {"three words a line", {"Lorem ipsum dolor"}, {"vestibulum ut nibh quis purus"}, true},
        {"labels and numbers", {"Cash and cash equivalents"}, {"1,250.00"}, true},
        // Tabs and line ends part words as spaces do; no other byte does.
        {"words parted by tabs", {"Lorem\tipsum\tdolor\tsit"}, {"vestibulum ut nibh quis purus"}, false},
        {"words parted by line ends", {"Lorem\nipsum\rdolor\nsit"}, {"vestibulum ut nibh quis purus"}, false},
        {"backquotes", {"Lorem`ipsum`dolor`sit"}, {"vestibulum ut nibh quis purus"}, true},
        {"vertical tabs and form feeds", {"Lorem\vipsum\fdolor\vsit"}, {"vestibulum ut nibh quis purus"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<PdfTextSpan> spans;
        for (std::size_t r = 0; r < 6; ++r) {
            double y = 700 - 12.0 * double(r);
            // Justified lines space their words apart differently, so only
            // the first word of each column lines up.
            double gap = 3.0 + 1.7 * double(r);
            double x = 72;
            for (const char* text : c.left) {
                spans.push_back(span(text).at(x, y).width(4.0 * double(std::string(text).size())));
                x += 4.0 * double(std::string(text).size()) + gap;
            }
            x = 320;
            for (const char* text : c.right) {
                spans.push_back(span(text).at(x, y).width(4.0 * double(std::string(text).size())));
                x += 4.0 * double(std::string(text).size()) + gap;
            }
        }
        RecordingSink sink;
        EXPECT_EQ(detect_text_tables(spans, letter, sink).size(), c.table ? 1u : 0u);
    }
}

// Prose set a word at a time can line up by chance (lines that begin alike,
// words of one length): what parts its "columns" is a word space. A block
// needs two rows with a gap of six tenths of an em (the median size, 10),
// and rows of five items or more need a gap of an em in at least half of
// them, to be a table.
TEST(DetectTextTables, AlignedWordsOfProseAreNoTable) {
    struct Case {
        const char* name;
        std::size_t words;
        double gap;
        std::size_t wide_rows;  // rows whose third gap is 12 instead
        bool table;
        bool wide_last = false;  // the wide rows are the last, not the first
    };
    const Case cases[] = {
        {"justified prose", 8, 3, 0, false},
        {"a third of the rows parted", 8, 3, 2, false},
        {"half the rows parted", 8, 3, 3, true},
        {"a third of the rows parted, the last ones", 8, 3, 2, false, true},
        {"half the rows parted, the last ones", 8, 3, 3, true, true},
        {"columns an em and a half apart", 8, 15, 0, true},
        {"four items a row parted by word spaces", 4, 3, 0, false},
        {"four items a row parted by six tenths of an em", 4, 6, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<PdfTextSpan> spans;
        for (std::size_t r = 0; r < 6; ++r) {
            const double y = 700 - 12.0 * double(r);
            double x = 72;
            for (std::size_t w = 0; w < c.words; ++w) {
                spans.push_back(span("word").at(x, y).width(30));
                const bool wide = c.wide_last ? r + c.wide_rows >= 6 : r < c.wide_rows;
                x += 30 + (w == 2 && wide ? 12 : c.gap);
            }
        }
        RecordingSink sink;
        EXPECT_EQ(detect_text_tables(spans, letter, sink).size(), c.table ? 1u : 0u);
    }
}

// Fewer than four usable items give nothing; turned, vertical and blank
// spans are no items.
TEST(DetectTextTables, NeedsFourItems) {
    std::vector<PdfTextSpan> spans = {span("a").at(72, 700), span("b").at(200, 700), span("c").at(72, 688)};
    spans.push_back(span("d").at(200, 688).rotation(1.5));
    spans.push_back(span("e").at(200, 688).vertical());
    spans.push_back(span(" \t").at(200, 688));
    RecordingSink sink;
    EXPECT_TRUE(detect_text_tables(spans, letter, sink).empty());
    spans.push_back(span("f").at(200, 688).rotation(1.0));
    EXPECT_EQ(detect_text_tables(spans, letter, sink).size(), 1u);
}

TEST(DetectTextTables, RowLimit) {
    struct Case {
        std::size_t rows;
        std::vector<std::string> warnings;
    };
    const Case cases[] = {
        {200, {}},
        {201, {"text-alignment table detection: 201 rows exceeds limit 200, truncating"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows);
        std::vector<PdfTextSpan> spans;
        add_rows(spans, c.rows, 3000, {72});
        RecordingSink sink;
        EXPECT_TRUE(detect_text_tables(spans, letter, sink).empty());
        EXPECT_EQ(messages(sink), c.warnings);
    }
    // The rows below the 200th are not looked at: a table there is lost.
    std::vector<PdfTextSpan> spans;
    add_rows(spans, 200, 3000, {72});
    add_rows(spans, 4, 300, {72, 200});
    RecordingSink sink;
    EXPECT_TRUE(detect_text_tables(spans, letter, sink).empty());
}

// Rows of one baseline lie within 0.3 of the median size; blocks break
// where neighbouring rows lie more than twice the median size apart.
TEST(DetectTextTables, RowsAndBlocks) {
    struct Case {
        const char* name;
        double second_column_drop;
        double block_gap;
        std::size_t tables;
    };
    const Case cases[] = {
        {"one baseline", 3.0, 12, 1},
        {"two baselines", 3.0625, 12, 0},
        {"one block", 0, 20, 1},
        {"two blocks", 0, 20.0625, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<PdfTextSpan> spans;
        for (std::size_t r = 0; r < 8; ++r) {
            double y = 700 - 12.0 * double(r) - (r >= 4 ? c.block_gap - 12 : 0);
            spans.push_back(span("key").at(72, y).width(40));
            spans.push_back(span("value").at(200, y - c.second_column_drop).width(40 + double(r % 3)));
        }
        RecordingSink sink;
        EXPECT_EQ(detect_text_tables(spans, letter, sink).size(), c.tables);
    }
}

// A block of 10 rows of which some have text in two columns. The others
// either hold text inside the first column only (further lines of wrapped
// cells, which speak neither for a table nor against it) or cross both
// columns (lines of prose, which leave a table only when two in five rows
// qualify).
TEST(DetectTextTables, QualifyingRowShare) {
    struct Case {
        const char* name;
        std::size_t two_column_rows;
        bool others_cross;
        std::size_t table_rows;  // 0: no table
    };
    const Case cases[] = {
        {"3 of 10 among prose", 3, true, 0},
        {"4 of 10 among prose", 4, true, 4},
        {"3 of 10 among wrapped lines", 3, false, 3},
        {"2 of 10 among wrapped lines", 2, false, 0},
        {"10 of 10", 10, false, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<PdfTextSpan> spans;
        for (std::size_t r = 0; r < 10; ++r) {
            double y = 700 - 12.0 * double(r);
            if (r < c.two_column_rows) {
                spans.push_back(span("key").at(72, y).width(30 + double(r)));
                spans.push_back(span("value").at(200, y).width(30 + double(r)));
            } else if (c.others_cross) {
                spans.push_back(span("a line of prose across both columns").at(72, y).width(250 + double(r)));
            } else {
                spans.push_back(span("key").at(72, y).width(30 + double(r)));
            }
        }
        RecordingSink sink;
        auto tables = detect_text_tables(spans, letter, sink);
        ASSERT_EQ(tables.size(), c.table_rows > 0 ? 1u : 0u);
        if (c.table_rows > 0) {
            EXPECT_EQ(tables[0].rows.size(), c.table_rows);
        }
    }
}

// A contents page: title, a leader of dots starting near the title, the
// page number. The dots do not carry the title column towards the numbers.
TEST(DetectTextTables, DotLeadersDoNotWidenColumns) {
    struct Case {
        const char* leader;
        double first_cell_right;
    };
    // Positions 72 and 400 (the titles cross the leaders' left edge 74);
    // the title ends at 172, the cap halfway between the positions is 236.
    const Case cases[] = {{"..........", (172.0 + 400) / 2}, {"abcdefghij", (236.0 + 400) / 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.leader);
        std::vector<PdfTextSpan> spans;
        for (std::size_t r = 0; r < 4; ++r) {
            double y = 700 - 12.0 * double(r);
            spans.push_back(span("Title").at(72, y).width(100).font("A"));
            spans.push_back(span(c.leader).at(74, y).width(300).font("B"));
            spans.push_back(span("12").at(400, y).width(10 + double(r)).font("C"));
        }
        RecordingSink sink;
        auto tables = detect_text_tables(spans, letter, sink);
        ASSERT_EQ(tables.size(), 1u);
        EXPECT_EQ(tables[0].column_boundaries, (std::vector<double>{72.0, 400.0}));
        EXPECT_EQ(tables[0].rows[0].cells[0].bbox.x1, c.first_cell_right);
    }
}

// Columns found from clusters of left edges (three rows are too few for
// aligned positions) stay apart however narrow the gap between them: only
// intervals less than 1.0 apart are one column. Whether a narrow gap parts
// two columns is the table's gutters' to say. A third column far to the
// right makes each row's wide gap.
TEST(DetectTextTables, OnlyTouchingColumnsMerge) {
    struct Case {
        double gap;
        std::uint64_t columns;
    };
    const Case cases[] = {{0.9, 2}, {1.1, 3}, {3.0, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gap);
        std::vector<PdfTextSpan> spans;
        for (std::size_t r = 0; r < 3; ++r) {
            double y = 700 - 12.0 * double(r);
            spans.push_back(span("a").at(72, y).width(50 - c.gap - double(r)));
            spans.push_back(span("b").at(122, y).width(20 + double(r)));
            spans.push_back(span("c").at(300, y).width(20 + double(r)));
        }
        RecordingSink sink;
        auto tables = detect_text_tables(spans, letter, sink);
        ASSERT_EQ(tables.size(), 1u);
        EXPECT_EQ(tables[0].num_columns, c.columns);
    }
}
TEST(DetectTextTables, ColumnLimitSkipsOnlyThatBlock) {
    struct Case {
        std::size_t columns;
        std::size_t tables;
        std::vector<std::string> warnings;
    };
    const Case cases[] = {
        {50, 2, {}},
        {51, 1, {"text-alignment table detection: 51 columns exceeds limit 50, skipping"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.columns);
        std::vector<double> lefts;
        for (std::size_t j = 0; j < c.columns; ++j)
            lefts.push_back(10.0 + 20.0 * double(j));
        std::vector<PdfTextSpan> spans;
        for (std::size_t r = 0; r < 4; ++r)
            for (double left : lefts)
                spans.push_back(span("n").at(left, 700 - 12.0 * double(r)).width(5 + 0.5 * double(r)));
        add_rows(spans, 4, 400, {72, 200});
        RecordingSink sink;
        const TableBox wide{0, 0, 1200, 792};
        EXPECT_EQ(detect_text_tables(spans, wide, sink).size(), c.tables);
        EXPECT_EQ(messages(sink), c.warnings);
    }
}

TEST(DetectTextTables, TableLimit) {
    struct Case {
        std::size_t blocks;
        std::vector<std::string> warnings;
    };
    const Case cases[] = {
        {5, {}},
        {6, {"text-alignment table detection: 5 tables limit reached, skipping remaining"}},
        {7, {"text-alignment table detection: 5 tables limit reached, skipping remaining"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.blocks);
        std::vector<PdfTextSpan> spans;
        for (std::size_t b = 0; b < c.blocks; ++b)
            add_rows(spans, 4, 750 - 100.0 * double(b), {72, 200});
        RecordingSink sink;
        auto tables = detect_text_tables(spans, letter, sink);
        EXPECT_EQ(tables.size(), 5u);
        EXPECT_EQ(messages(sink), c.warnings);
        ASSERT_FALSE(tables.empty());
        // Top of the page first.
        EXPECT_EQ(tables[0].rows[0].cells[0].bbox.y1, 750 + 7.5);
    }
}

// The last column's cells reach its widest item, but at least 10.0 past its
// start and never past the page; the table's box reaches the column's end.
TEST(DetectTextTables, LastColumnCells) {
    struct Case {
        double page_right;
        double last_width;
        double cell_right;
        double bbox_right;
    };
    const Case cases[] = {
        {612, 40, 240, 240},
        {612, 4, 210, 204},
        {230, 40, 230, 240},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.page_right << " " << c.last_width);
        std::vector<PdfTextSpan> spans;
        for (std::size_t r = 0; r < 2; ++r) {
            double y = 700 - 12.0 * double(r);
            spans.push_back(span("a").at(72, y).width(40));
            spans.push_back(span("b").at(200, y).width(c.last_width));
        }
        RecordingSink sink;
        auto tables = detect_text_tables(spans, TableBox{0, 0, c.page_right, 792}, sink);
        ASSERT_EQ(tables.size(), 1u);
        EXPECT_EQ(tables[0].rows[1].cells[1].bbox.x1, c.cell_right);
        EXPECT_EQ(tables[0].bbox.x1, c.bbox_right);
    }
}

// The median size of an even count is the mean of the two middle sizes;
// cells are 1.5 of it tall.
TEST(DetectTextTables, MedianSizeSetsCellHeight) {
    struct Case {
        std::vector<double> sizes;  // of the four items
        double half_height;
    };
    const Case cases[] = {{{10, 12, 10, 12}, 8.25}, {{10, 10, 10, 12}, 7.5}, {{12, 12, 10, 14}, 9.0}};
    for (const Case& c : cases) {
        std::vector<PdfTextSpan> spans;
        for (std::size_t i = 0; i < 4; ++i)
            spans.push_back(span("x").at(i % 2 ? 200 : 72, 700 - 12.0 * double(i / 2)).width(30).size(c.sizes[i]));
        RecordingSink sink;
        auto tables = detect_text_tables(spans, letter, sink);
        ASSERT_EQ(tables.size(), 1u);
        const TableBox& cell = tables[0].rows[0].cells[0].bbox;
        EXPECT_EQ(cell.y1 - 700, c.half_height);
        EXPECT_EQ(700 - cell.y0, c.half_height);
    }
}

// The furthest reach of a column, as a scan over the items in order would
// fold it.
double scanned_column_end(const std::vector<ItemExtent>& items, double position, std::optional<double> cap) {
    double end = position;
    for (const ItemExtent& item : items) {
        if (!(std::fabs(item.x0 - position) < column_start_reach))
            continue;
        end = fold_max(end, cap ? fold_min(item.x1, *cap) : item.x1);
    }
    return end;
}

TEST(ColumnEndIndex, AgreesWithScan) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const double special[] = {nan, -nan, inf, -inf, 0.0, -0.0, 100.0, 105.0, 95.0, 104.999999, 95.000001};
    std::mt19937 random(30105);
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        std::size_t count = random() % 40;
        std::vector<ItemExtent> items(count);
        auto value = [&]() {
            switch (random() % 4) {
            case 0: return special[random() % std::size(special)];
            case 1: return double(90 + random() % 21);  // whole numbers, often 5.0 apart
            default: return 80.0 + double(random() % 4000) / 100.0;
            }
        };
        for (ItemExtent& item : items)
            item = {value(), value()};
        ColumnEndIndex index(items);
        for (int query = 0; query < 20; ++query) {
            double position = random() % 5 == 0 ? special[random() % std::size(special)] : double(90 + random() % 21);
            std::optional<double> cap;
            if (random() % 2)
                cap = value();
            double fast = index.column_end(position, cap);
            double slow = scanned_column_end(items, position, cap);
            // Bit for bit, so +0.0 and -0.0 must agree too.
            EXPECT_EQ(total_order_key(fast), total_order_key(slow)) << position << " " << fast << " " << slow;
        }
        // An index told the positions it will be asked about leaves out the
        // items near none of them, and answers those positions alike.
        std::vector<double> positions;
        for (std::size_t k = random() % 5; k > 0; --k) {
            double p = random() % 4 == 0 ? special[1 + random() % (std::size(special) - 1)] : double(90 + random() % 21);
            if (!std::isnan(p))
                positions.push_back(p);
        }
        std::sort(positions.begin(), positions.end());
        ColumnEndIndex near(items, positions);
        for (double position : positions) {
            std::optional<double> cap;
            if (random() % 2)
                cap = value();
            double fast = near.column_end(position, cap);
            double slow = scanned_column_end(items, position, cap);
            EXPECT_EQ(total_order_key(fast), total_order_key(slow)) << position << " " << fast << " " << slow;
        }
    }
}

// An item starts near a position strictly within the reach on either side;
// the positions' run is searched from the right one whatever their number.
TEST(ColumnEndIndex, StartsNearAPosition) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double x0;
        std::vector<double> positions;
        bool near;
    };
    const Case cases[] = {
        {100, {}, false},
        {104.999, {100}, true},
        {105, {100}, false},
        {95.001, {100}, true},
        {95, {100}, false},
        {150, {100, 200}, false},
        {196, {100, 200}, true},
        {104, {100, 200, 300}, true},
        {299, {100, 200, 300}, true},
        {nan, {100, 200}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x0);
        EXPECT_EQ(starts_near_a_position(c.x0, c.positions), c.near);
    }
}

}  // namespace text_tables_test
}  // namespace zarn::pdf
