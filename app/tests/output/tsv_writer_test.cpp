/*
 * Checks the TSV export of a document's tables: which tables are found, how they are numbered, and
 * the exact bytes written for each. Small builder functions assemble documents from text, cells
 * and containers; most tests pass them through tsv_output, which runs write_tables_tsv into a
 * string, and compare the whole text. Others call collect_tables directly to look at the table
 * references behind that output. Pages come from an overlay that maps table identifiers to
 * zero-based page indexes, which the header prints one higher, or as "?" when unknown. The last
 * tests cover a sink that fails partway and a golden file.
 */
#include "app/src/output/tsv_writer.h"

#include "app/tests/output/failing_sink.h"
#include "app/tests/output/golden.h"
#include "core/src/document/block_text.h"
#include "core/src/document/builders.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zarn::app {
namespace tsv_writer_test {

// The builders below give nodes other than tables the identifier 0. Only table identifiers matter
// here, since the page overlay is looked up by them.
core::Inline text(std::string value) { return core::Inline{core::TextInline{0, std::move(value), {}}}; }
core::Block paragraph(std::string value) {
    return core::Block{core::ParagraphBlock{0, {text(std::move(value))}}};
}
// An empty cell must be written as cell(std::vector<core::Block>{}), because a bare cell({}) would
// be ambiguous with the string overload.
core::TableCell cell(std::vector<core::Block> content, std::uint64_t col_span = 1, std::uint64_t row_span = 1) {
    return core::TableCell{0, std::move(content), col_span, row_span, std::nullopt};
}
core::TableCell cell(std::string value) { return cell({paragraph(std::move(value))}); }
// The first header_rows rows are flagged as header rows, so the default of 0 flags none.
core::Block table(core::NodeId id, std::vector<std::vector<core::TableCell>> rows, std::size_t header_rows = 0) {
    std::vector<core::TableRow> table_rows;
    for (std::size_t i = 0; i < rows.size(); ++i)
        table_rows.push_back(core::TableRow{0, std::move(rows[i]), i < header_rows});
    return core::Block{core::TableBlock{id, core::new_table(std::move(table_rows))}};
}
core::Block section(std::vector<core::Block> children) {
    return core::Block{core::SectionBlock{0, std::nullopt, std::move(children)}};
}
core::Block shape(std::vector<core::Block> children) {
    return core::Block{core::ShapeBlock{0, {}, std::move(children), std::nullopt}};
}
// Each inner vector becomes one list item, so an item may hold several blocks, including tables or
// further lists.
core::Block bullets(std::vector<std::vector<core::Block>> items) {
    core::ListBlock list{0, {}, core::ListKind::Unordered, 1};
    for (auto& item : items)
        list.items.push_back(core::ListItem{0, std::move(item)});
    return core::Block{std::move(list)};
}

// Takes the blocks by value and moves them into a document that dies on return. The success check
// is EXPECT rather than ASSERT because ASSERT cannot be used in a function that returns a value;
// after a failure the caller still gets whatever text was written.
std::string tsv_output(std::vector<core::Block> blocks, const core::DenseOverlay<std::uint64_t>* pages) {
    core::Document document = core::new_document();
    document.content = std::move(blocks);
    std::string out;
    StringSink sink(out);
    EXPECT_TRUE(write_tables_tsv(document, sink, pages).ok());
    return out;
}

// An overlay holding the given page index for each identifier.
core::DenseOverlay<std::uint64_t> pages_of(std::vector<std::pair<core::NodeId, std::uint64_t>> entries) {
    core::DenseOverlay<std::uint64_t> overlay;
    for (const auto& [id, page] : entries)
        EXPECT_TRUE(overlay.set(id, page).ok());
    return overlay;
}

TEST(TsvWriter, HeaderLineThenOneLinePerRow) {
    auto pages = pages_of({{7, 0}});
    EXPECT_EQ(tsv_output({table(7, {{cell("a"), cell("b"), cell("c")}, {cell("d"), cell("e"), cell("f")}})}, &pages),
              "# Table 1 (page 1, 3 columns, 2 rows)\na\tb\tc\nd\te\tf\n");
}

TEST(TsvWriter, PageTextFromTheOverlay) {
    // The printed number is the index plus one, which for this value is 2^64 and does not fit in
    // 64 bits. Plain 64-bit addition would wrap and print 0.
    constexpr std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
    struct Case {
        std::string name;
        std::optional<core::DenseOverlay<std::uint64_t>> pages;
        std::string header;
    };
    // The table under test has identifier 5. The entries for 4 and 6 leave a gap at 5 inside the
    // overlay, while the entry for 2 ends before it; both must give "?", as must an overlay with
    // no entries.
    const Case cases[] = {
        {"no presentation layer", std::nullopt, "# Table 1 (page ?, 1 columns, 1 rows)\n"},
        {"entry for the table", pages_of({{5, 4}}), "# Table 1 (page 5, 1 columns, 1 rows)\n"},
        {"no entry for the table", pages_of({{4, 0}, {6, 0}}), "# Table 1 (page ?, 1 columns, 1 rows)\n"},
        {"overlay shorter than the identifier", pages_of({{2, 0}}), "# Table 1 (page ?, 1 columns, 1 rows)\n"},
        {"empty overlay", core::DenseOverlay<std::uint64_t>{}, "# Table 1 (page ?, 1 columns, 1 rows)\n"},
        {"largest page index", pages_of({{5, max}}), "# Table 1 (page 18446744073709551616, 1 columns, 1 rows)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The optional keeps two cases apart: no overlay at all, passed as a null pointer, and an
        // overlay that exists but is empty.
        const std::string out = tsv_output({table(5, {{cell("x")}})}, c.pages ? &*c.pages : nullptr);
        EXPECT_EQ(out, c.header + "x\n");
    }
}

// A named page (a sheet) puts its name after the page number; the name
// comes from the page definition of the table's page, and control
// characters in it become spaces so the header stays one line.
TEST(TsvWriter, NamedPagesInTheHeader) {
    struct Case {
        std::string name;
        std::vector<std::pair<std::uint64_t, std::optional<std::string>>> defs;  // index, name
        std::string header;
    };
    // In the control character case each character becomes one space, so \r\t gives two, while the
    // two-byte sequences C2 85 and C2 9F give one each. The literal is split after \x7f and \x85
    // because the following d or e would otherwise be read as another hex digit. C2 A0 lies just
    // past the C1 range and is kept.
    const Case cases[] = {
        {"a sheet", {{0, "Summary"}, {1, "Costs"}}, "# Table 1 (page 2: Costs, 1 columns, 1 rows)\n"},
        {"an unnamed page", {{1, std::nullopt}}, "# Table 1 (page 2, 1 columns, 1 rows)\n"},
        {"no definition of the page", {{0, "Summary"}}, "# Table 1 (page 2, 1 columns, 1 rows)\n"},
        {"an empty name", {{1, ""}}, "# Table 1 (page 2: , 1 columns, 1 rows)\n"},
        {"line breaks, tab, DEL and C1 controls",
         {{1, "a\nb\r\tc\x7f" "d\xc2\x85" "e\xc2\x9f"}},
         "# Table 1 (page 2: a b  c d e , 1 columns, 1 rows)\n"},
        {"other characters pass", {{1, "Kosten \xe2\x82\xac \xc2\xa0(2024)"}},
         "# Table 1 (page 2: Kosten \xe2\x82\xac \xc2\xa0(2024), 1 columns, 1 rows)\n"},
        {"a cut multi-byte sequence passes", {{1, "x\xc2"}}, "# Table 1 (page 2: x\xc2, 1 columns, 1 rows)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        core::Document document = core::new_document();
        document.content.push_back(table(5, {{cell("x")}}));
        core::Presentation& presentation = core::presentation_mut(document);
        for (const auto& [index, name] : c.defs) {
            core::PageDef page;
            page.index = index;
            page.name = name;
            presentation.pages.push_back(page);
        }
        // Puts table 5 on page index 1. Definitions are matched by their index member, not their
        // position: in the empty name case the definition for index 1 is the first in the list and
        // is still found.
        ASSERT_TRUE(presentation.page_assignments.set(5, 1).ok());
        std::string out;
        StringSink sink(out);
        ASSERT_TRUE(write_tables_tsv(document, sink, &presentation.page_assignments).ok());
        EXPECT_EQ(out, c.header + "x\n");
        // Without the overlay the page is unknown, named or not.
        out.clear();
        // The sink writes into out, so clearing the string is enough to use the same sink again.
        ASSERT_TRUE(write_tables_tsv(document, sink, nullptr).ok());
        EXPECT_EQ(out, "# Table 1 (page ?, 1 columns, 1 rows)\nx\n");
    }
}

TEST(TsvWriter, TablesAndRowsByShape) {
    struct Case {
        std::string name;
        std::vector<core::Block> blocks;
        std::string expected;
    };
    std::vector<Case> cases;
    cases.push_back({"no tables", {paragraph("text"), section({paragraph("more")})}, ""});
    cases.push_back({"empty content", {}, ""});
    // The blank line stands between tables, not before the first or after the last. The short row
    // "d" is padded to the table's two columns, which leaves a trailing tab.
    cases.push_back({"two tables",
                     {table(0, {{cell("a")}}), paragraph("between"), table(1, {{cell("b"), cell("c")}, {cell("d")}})},
                     "# Table 1 (page ?, 1 columns, 1 rows)\na\n"
                     "\n"
                     "# Table 2 (page ?, 2 columns, 2 rows)\nb\tc\nd\t\n"});
    // A table without rows still takes a number and gets its header line, so later tables keep
    // their place in the count.
    cases.push_back({"no rows", {table(0, {})}, "# Table 1 (page ?, 0 columns, 0 rows)\n"});
    cases.push_back({"no rows between tables",
                     {table(0, {{cell("a")}}), table(1, {}), table(2, {{cell("b")}})},
                     "# Table 1 (page ?, 1 columns, 1 rows)\na\n"
                     "\n# Table 2 (page ?, 0 columns, 0 rows)\n"
                     "\n# Table 3 (page ?, 1 columns, 1 rows)\nb\n"});
    // In a one-column table an empty row is an empty line, just like the separator between tables.
    // The row count in the header tells them apart.
    cases.push_back({"row without cells", {table(0, {{cell("a")}, {}, {cell("b")}})},
                     "# Table 1 (page ?, 1 columns, 3 rows)\na\n\nb\n"});
    // The rows are laid out on the grid: the block's other column and the
    // row below it are empty fields, and c and d stay in the third column.
    cases.push_back({"spans are laid out on the grid",
                     {table(0, {{cell({paragraph("wide")}, 2, 2), cell("c")}, {cell("d")}}, 1)},
                     "# Table 1 (page ?, 3 columns, 2 rows)\nwide\t\tc\n\t\td\n"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(tsv_output(c.blocks, nullptr), c.expected);
    }
}

TEST(TsvWriter, CellTextsStayOnOneLine) {
    struct Case {
        std::string name;
        core::TableCell cell;
        std::string field;
    };
    // Fields are neither quoted nor escaped; a tab or line feed becomes a space, and so does the
    // break between blocks. A carriage return stays in a cell, unlike in a page name, so "x\r\ny"
    // gives "x\r y".
    const Case cases[] = {
        {"tab and line feed in a paragraph", cell("x\ty\nz"), "x y z"},
        {"two paragraphs", cell({paragraph("x\ty"), paragraph("z")}), "x y z"},
        {"carriage return passes", cell("x\r\ny"), "x\r y"},
        {"quotes and backslashes pass", cell("\"a\\b\""), "\"a\\b\""},
        {"no blocks", cell(std::vector<core::Block>{}), ""},
        {"list without markers", cell({bullets({{paragraph("i")}, {paragraph("j")}})}), "i j"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The second cell shows where the field ends: even an empty field must be followed by its
        // tab.
        EXPECT_EQ(tsv_output({table(0, {{c.cell, cell("next")}})}, nullptr),
                  "# Table 1 (page ?, 2 columns, 1 rows)\n" + c.field + "\tnext\n");
    }
}

TEST(TsvWriter, TablesInContainersAreNumberedInDocumentOrder) {
    // This table sits inside a cell of table 3, so it is not collected or numbered and only adds
    // text to that cell. Its overlay entry, index 7, must appear nowhere in the output.
    const core::Block nested = table(9, {{cell("in"), cell("cell")}});
    std::vector<core::Block> blocks{
        bullets({{paragraph("p"), table(1, {{cell("list")}})}, {section({table(2, {{cell("list section")}})})}}),
        section({paragraph("s"), table(3, {{cell({nested}), cell("outer")}})}),
        shape({table(4, {{cell("shape")}})}),
        table(5, {{cell("top")}}),
    };
    // Tables 2 and 4 have no entry and must come out with an unknown page, even though table 2
    // sits in the same list as table 1, which has one.
    auto pages = pages_of({{1, 0}, {3, 1}, {9, 7}, {5, 2}});

    std::vector<TableRef> refs;
    collect_tables(blocks, &pages, refs);
    // Fatal on purpose: the loop below indexes expected, which has five entries, by position in
    // refs.
    ASSERT_EQ(refs.size(), 5u);
    struct Expected {
        std::optional<std::uint64_t> page;
        std::string first_cell;
    };
    const Expected expected[] = {
        {0, "list"}, {std::nullopt, "list section"}, {1, "in\tcell"}, {std::nullopt, "shape"}, {2, "top"},
    };
    for (std::size_t i = 0; i < refs.size(); ++i) {
        SCOPED_TRACE(i);
        // The page value is compared only when page_known is set; otherwise the reference counts
        // as having no page.
        EXPECT_EQ(refs[i].page_known ? std::optional(refs[i].page) : std::nullopt, expected[i].page);
        ASSERT_NE(refs[i].table, nullptr);
        ASSERT_FALSE(refs[i].table->rows.empty());
        // The plain block text keeps the tab between nested cells, "in\tcell". The writer turns it
        // into a space later, giving "in cell" in the output below.
        EXPECT_EQ(core::block_text(refs[i].table->rows[0].cells[0].content), expected[i].first_cell);
    }

    // The references point into blocks, so they must not be used once the blocks are moved away
    // here.
    EXPECT_EQ(tsv_output(std::move(blocks), &pages),
              "# Table 1 (page 1, 1 columns, 1 rows)\nlist\n"
              "\n# Table 2 (page ?, 1 columns, 1 rows)\nlist section\n"
              "\n# Table 3 (page 2, 2 columns, 1 rows)\nin cell\touter\n"
              "\n# Table 4 (page ?, 1 columns, 1 rows)\nshape\n"
              "\n# Table 5 (page 3, 1 columns, 1 rows)\ntop\n");
}

TEST(TsvWriter, CollectingAppendsToWhatIsThere) {
    std::vector<core::Block> blocks{table(0, {{cell("a")}})};
    // Starts with one default entry, so the collected table must land at index 1 rather than
    // replace it.
    std::vector<TableRef> refs(1);
    collect_tables(blocks, nullptr, refs);
    ASSERT_EQ(refs.size(), 2u);
    // Comparing addresses shows that a reference points at the table inside blocks and not at a
    // copy, so the blocks must outlive the references.
    EXPECT_EQ(refs[1].table, &std::get_if<core::TableBlock>(&blocks[0].value)->table);
    EXPECT_FALSE(refs[1].page_known);
}

TEST(TsvWriter, TablesBeyondTheNestingLimitAreNotCollected) {
    struct Case {
        std::uint32_t levels;
        std::size_t count;
    };
    // A table inside 256 nested sections is still found; one more level and it is left out, with
    // nothing added to refs.
    const Case cases[] = {{256, 1}, {257, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.levels);
        std::vector<core::Block> blocks{table(0, {{cell("a")}})};
        // Each pass wraps the previous result in one more section, leaving the table innermost.
        for (std::uint32_t i = 0; i < c.levels; ++i)
            blocks = {section(std::move(blocks))};
        std::vector<TableRef> refs;
        collect_tables(blocks, nullptr, refs);
        EXPECT_EQ(refs.size(), c.count);
    }
}

using testing::FailingSink;

TEST(TsvWriter, SinkFailureEndsTheOutput) {
    core::Document document = core::new_document();
    // Each table's row line is 1002 bytes, so the 300 tables come to over 300,000 bytes, meant to
    // fill the writer's buffer more than once.
    for (core::NodeId id = 0; id < 300; ++id)
        document.content.push_back(table(id, {{cell(std::string(500, 'a')), cell(std::string(500, 'b'))}}));
    std::string full;
    StringSink whole(full);
    // A complete run first, to give the text that the partial output is compared with.
    ASSERT_TRUE(write_tables_tsv(document, whole, nullptr).ok());

    // Room for the first buffer of output but not for the second.
    FailingSink sink(OutputWriter::default_capacity + 10);
    auto result = write_tables_tsv(document, sink, nullptr);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().text(), "disk full");
    EXPECT_FALSE(sink.accepted.empty());
    // Only the prefix is compared, so the test does not depend on where exactly the first buffer
    // was cut off.
    EXPECT_EQ(sink.accepted, full.substr(0, sink.accepted.size()));
    // The first call is accepted and the second refused; a third would mean the writer went on
    // after the error.
    EXPECT_EQ(sink.calls, 2);  // nothing is offered to the sink after it failed
}

// Every block and inline kind, with tables at the top level, in lists,
// sections and shapes, inside a cell, with spans and header rows.
TEST(TsvWriterGolden, EveryBlockKind) {
    core::TextStyle bold;
    bold.bold = true;
    core::Document document = core::new_document();
    auto& content = document.content;
    content.push_back(core::Block{core::HeadingBlock{0, 1, {text("Inventory")}}});
    content.push_back(core::Block{core::ParagraphBlock{
        1,
        {core::Inline{core::TextInline{0, "Counted ", bold}}, core::Inline{core::CodeInline{0, "daily"}},
         core::Inline{core::SoftBreak{0}}, core::Inline{core::LinkInline{0, "https://example.com", {text("site")}}},
         core::Inline{core::FootnoteRefInline{0, "1"}}, core::Inline{core::LineBreak{0}},
         core::Inline{core::InlineImage{0, {0}, "icon"}}}}});
    // "Nuts" covers the first column of the last two rows, so "spare", two columns wide, starts in
    // the second column. The tab and line feed in the note must not split its field or row.
    content.push_back(table(2,
                            {{cell("Item"), cell("Count"), cell("Note")},
                             {cell("Bolts"), cell("120"), cell("in\tbox 4\nshelf 2")},
                             {cell({paragraph("Nuts"), paragraph("(metric)")}, 1, 2), cell("80"), cell("")},
                             {cell({paragraph("spare")}, 2)}},
                            1));
    content.push_back(core::Block{core::CodeBlock{3, "count()\n", "py"}});
    content.push_back(core::Block{core::ImageBlock{4, {1}, "photo"}});
    content.push_back(core::Block{core::PageBreakBlock{5}});
    content.push_back(bullets({{paragraph("Shelf A"), table(6, {{cell("A1"), cell("A2")}})},
                               {bullets({{table(7, {{cell("deep")}})}})}}));
    // Table 10 lies in a cell of table 9, so it appears as text in that field and gets no header
    // of its own.
    content.push_back(section({core::Block{core::ThematicBreakBlock{8}},
                               table(9, {{cell({table(10, {{cell("x"), cell("y")}, {cell("z")}})}), cell("outer")}})}));
    content.push_back(shape({table(11, {})}));
    content.push_back(table(12, {{cell("a\r\nb"), cell("c")}, {}}));

    core::Presentation& presentation = core::presentation_mut(document);
    // Tables 7 and 11 are left without a page on purpose, so the golden text has both known and
    // unknown pages.
    for (const auto& [id, page] : std::vector<std::pair<core::NodeId, std::uint64_t>>{{2, 0}, {6, 1}, {9, 1}, {12, 2}})
        ASSERT_TRUE(presentation.page_assignments.set(id, page).ok());

    std::string out;
    StringSink sink(out);
    ASSERT_TRUE(write_tables_tsv(document, sink, &presentation.page_assignments).ok());
    // The golden text depends on every table built above and on the header format, so a change to
    // either means updating it as well.
    testing::expect_golden("tsv_every_kind.tsv", out);
}

}  // namespace tsv_writer_test
}  // namespace zarn::app
