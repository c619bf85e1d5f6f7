/*
 * Runs parse_docx_table on small WordprocessingML fragments and checks the rows, cell texts,
 * links, comment ids, warnings and errors that come back. The string helpers p, tc, tr and tbl
 * nest to build a body, parse wraps it in a document, moves the reader to the first table and
 * collects the result together with the recorded warnings. The expected strings rely on the
 * joining rules shown by texts and by the nested table test.
 */
#include "docx/src/table.h"

#include "docx/src/docx_common.h"
#include "docx/src/limits.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

namespace zarn::docx {
namespace table_test {

// Keeps every warning, repeats included, as "Kind: message".
class RecordingSink final : public core::DiagnosticsSink {
public:
    // Nothing is merged or dropped here, which lets a test count how often the same warning was
    // raised.
    void warning(core::Warning record) override { records.push_back(record.kind.custom_name + ": " + record.message); }
    // Infos land in the same list, so a test that expects no warnings also fails on an info.
    void info(core::Warning record) override { warning(std::move(record)); }
    std::vector<std::string> records;
};

// The outcome of one parse. When no table was reached, the table holds a failure and the warnings
// are empty.
struct Parsed {
    core::Result<DocxTable> table;
    std::vector<std::string> warnings;
};

// Parses the first w:tbl of `body`, the content of a w:body in the
// transitional namespace (or `ns` when given).
Parsed parse(const std::string& body, std::string_view ns = wordml_transitional_uri) {
    // The reader is given a view of this string, so the string has to stay alive until the table
    // has been parsed.
    const std::string xml = "<w:document xmlns:w=\"" + std::string(ns) + "\"><w:body>" + body + "</w:body></w:document>";
    RecordingSink sink;
    // The one relationship a fragment can refer to; a hyperlink in a test has to use the id rId1.
    DocxHyperlinkTargets hyperlinks{{"rId1", "https://example.com/"}};
    DocxParseContext context{hyperlinks, sink};
    auto reader = containers::xml_reader_new(std::string_view(xml));
    if (!reader.ok())
        return {core::Failure{containers::container_error_to_error(std::move(reader).error())}, {}};
    // Elements before the table are skipped. The loop ends at the table, at the end of the
    // document or at a read error, and the last two both come back as "no table".
    while (true) {
        auto event = containers::next_element(reader.value());
        if (!event.ok() || std::holds_alternative<containers::XmlEof>(event.value().value))
            return {core::Failure{core::Error("no table")}, {}};
        const auto* start = std::get_if<containers::XmlStartElement>(&event.value().value);
        if (start && is_wordml_element(*start, "tbl")) {
            // The reader has already consumed the start tag of w:tbl, so parsing goes on with the
            // table's content.
            auto table = parse_docx_table(reader.value(), context);
            return {std::move(table), sink.records};
        }
    }
}

// The text goes in unescaped, so it must not contain markup characters.
std::string p(const std::string& text) { return "<w:p><w:r><w:t>" + text + "</w:t></w:r></w:p>"; }
// Without properties the w:tcPr element is left out altogether, not written empty. The content is
// raw XML, so it can hold several paragraphs or a whole nested table.
std::string tc(const std::string& content, const std::string& properties = "") {
    return "<w:tc>" + (properties.empty() ? "" : "<w:tcPr>" + properties + "</w:tcPr>") + content + "</w:tc>";
}
std::string tr(const std::string& cells, const std::string& properties = "") {
    return "<w:tr>" + (properties.empty() ? "" : "<w:trPr>" + properties + "</w:trPr>") + cells + "</w:tr>";
}
std::string tbl(const std::string& rows) { return "<w:tbl><w:tblPr/><w:tblGrid/>" + rows + "</w:tbl>"; }

// The cells' texts, a row per line, cells separated by "|".
std::string texts(const DocxTable& table) {
    std::string out;
    for (const auto& row : table.rows) {
        // Line breaks within a cell are kept: a cell with the paragraph A and an empty paragraph,
        // followed by B, reads "A", a line break, then "|B".
        for (std::size_t c = 0; c < row.cells.size(); ++c)
            out += (c ? "|" : "") + row.cells[c].text;
        out += "\n";
    }
    return out;
}

TEST(DocxTable, CellTextsSpansAndHeaders) {
    // The span is written as "+3" on purpose: a leading plus sign is accepted and gives 3.
    auto parsed = parse(tbl(tr(tc(p("Head")), "<w:tblHeader/>") +
                            tr(tc(p("A") + "<w:p/>", "<w:gridSpan w:val=\"+3\"/>") + tc(p("B"), "<w:vMerge w:val=\"restart\"/>")) +
                            tr(tc(p("C")) + tc("<w:p/>", "<w:vMerge/>"))));
    ASSERT_TRUE(parsed.table.ok()) << parsed.table.error().text();
    const DocxTable& table = parsed.table.value();
    EXPECT_EQ(texts(table), "Head\nA\n|B\nC|\n");
    EXPECT_TRUE(table.rows[0].is_header);
    EXPECT_FALSE(table.rows[1].is_header);
    EXPECT_EQ(table.rows[1].cells[0].grid_span, 3u);
    EXPECT_EQ(table.rows[1].cells[1].v_merge, DocxVMerge::Restart);
    // The merge starts at column 3 in row 2, and row 3's second cell starts
    // at column 1: nothing continues it, and that cell, continuing nothing,
    // stands as a plain cell.
    EXPECT_EQ(table.rows[1].cells[1].row_span, 1u);
    EXPECT_EQ(table.rows[2].cells[1].v_merge, DocxVMerge::NoMerge);
    EXPECT_TRUE(parsed.warnings.empty());
}

TEST(DocxTable, GridSpanValuesAndHeaderToggles) {
    struct Case {
        const char* name;
        std::string row_properties;
        std::string cell_properties;
        bool header;
        std::uint64_t span;
        std::vector<std::string> warnings;
    };
    // Of the spans, only 0 is reported. 20000 is cut to 10000 and the unreadable or negative
    // values become 1, all without a warning. For the header, the element's presence is enough,
    // and just "0" and "false" switch it off; "off" still counts as on.
    const Case cases[] = {
        {"no properties", "", "", false, 1, {}},
        {"a span of 3", "", "<w:gridSpan w:val=\"3\"/>", false, 3, {}},
        {"a span of 0", "", "<w:gridSpan w:val=\"0\"/>", false, 1,
         {"DocxInvalidGridSpan: gridSpan=0 is invalid, clamping to 1"}},
        {"a span past the cap", "", "<w:gridSpan w:val=\"20000\"/>", false, 10'000, {}},
        {"a negative span", "", "<w:gridSpan w:val=\"-1\"/>", false, 1, {}},
        {"a letter", "", "<w:gridSpan w:val=\"x\"/>", false, 1, {}},
        {"an empty value", "", "<w:gridSpan w:val=\"\"/>", false, 1, {}},
        {"a header without a value", "<w:tblHeader/>", "", true, 1, {}},
        {"a header of true", "<w:tblHeader w:val=\"true\"/>", "", true, 1, {}},
        {"a header of off", "<w:tblHeader w:val=\"off\"/>", "", true, 1, {}},
        {"a header of 0", "<w:tblHeader w:val=\"0\"/>", "", false, 1, {}},
        {"a header of false", "<w:tblHeader w:val=\"false\"/>", "", false, 1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto parsed = parse(tbl(tr(tc(p("x"), c.cell_properties), c.row_properties)));
        ASSERT_TRUE(parsed.table.ok());
        const auto& row = parsed.table.value().rows.at(0);
        EXPECT_EQ(row.is_header, c.header);
        EXPECT_EQ(row.cells.at(0).grid_span, c.span);
        EXPECT_EQ(parsed.warnings, c.warnings);
    }
}

TEST(DocxTable, NestedTablesAreFlattenedIntoTheirCell) {
    const std::string nested = tbl(tr(tc(p("a")) + tc(p("b"))) + tr(tc(p("c")) + tc(p("d"))));
    auto parsed = parse(tbl(tr(tc(p("Top") + nested))));
    ASSERT_TRUE(parsed.table.ok());
    // Cells of the nested table are joined by tabs and its rows by line breaks, and the result
    // starts on a new line after the cell's own paragraph.
    EXPECT_EQ(parsed.table.value().rows.at(0).cells.at(0).text, "Top\na\tb\nc\td");
    EXPECT_EQ(parsed.warnings, std::vector<std::string>{"DocxNestedTable: nested table flattened into parent cell text"});
}

// A cell names the comments of its paragraphs and of a table flattened
// into it; the comment is no part of the cell's text.
TEST(DocxTable, CellsNameTheCommentsOfTheirParagraphs) {
    // The id 3 occurs twice, at the range start and at the reference, but the cell is expected to
    // list it once.
    const std::string commented = "<w:p><w:commentRangeStart w:id=\"3\"/><w:r><w:t>x</w:t></w:r>"
                                  "<w:r><w:commentReference w:id=\"3\"/></w:r></w:p>";
    const std::string nested = tbl(tr(tc("<w:p><w:r><w:t>n</w:t><w:commentReference w:id=\"4\"/></w:r></w:p>")));
    auto parsed = parse(tbl(tr(tc(p("a") + commented) + tc(p("b") + nested) + tc(p("c")))));
    ASSERT_TRUE(parsed.table.ok());
    const DocxTableRow& row = parsed.table.value().rows.at(0);
    EXPECT_EQ(texts(parsed.table.value()), "a\nx|b\nn|c\n");
    EXPECT_EQ(row.cells.at(0).comment_ids, std::vector<std::string>{"3"});
    EXPECT_EQ(row.cells.at(1).comment_ids, std::vector<std::string>{"4"});
    EXPECT_TRUE(row.cells.at(2).comment_ids.empty());
}

TEST(DocxTable, WhatCountsAsContent) {
    struct Case {
        const char* name;
        std::string body;
        std::string texts;
    };
    // In the unterminated case parse still appends the end tags of body and document, so those
    // arrive while the cell, row and table are open. The table ends there without an error, and
    // the unfinished second row is kept with its text.
    const Case cases[] = {
        {"hidden runs are left out",
         tbl(tr(tc("<w:p><w:r><w:rPr><w:vanish/></w:rPr><w:t>x</w:t></w:r><w:r><w:t>y</w:t></w:r></w:p>"))), "y\n"},
        {"a row inside a content control",
         tbl("<w:sdt><w:sdtContent>" + tr(tc(p("in"))) + "</w:sdtContent></w:sdt>"), "in\n"},
        {"a paragraph inside the cell properties is not content",
         tbl(tr("<w:tc><w:tcPr><w:p><w:r><w:t>no</w:t></w:r></w:p></w:tcPr>" + p("yes") + "</w:tc>")), "yes\n"},
        {"elements of other namespaces are walked through",
         tbl(tr("<x:wrap xmlns:x=\"urn:x\">" + tc(p("kept")) + "</x:wrap>")), "kept\n"},
        {"an unterminated table keeps its rows", "<w:tbl>" + tr(tc(p("r1"))) + "<w:tr><w:tc>" + p("r2"), "r1\nr2\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto parsed = parse(c.body);
        ASSERT_TRUE(parsed.table.ok()) << parsed.table.error().text();
        EXPECT_EQ(texts(parsed.table.value()), c.texts);
    }
}

TEST(DocxTable, StrictNamespaceAndCellLinks) {
    // The relationship attribute uses the strict namespace too, matching the strict document
    // below.
    const std::string link = "<w:p><w:hyperlink r:id=\"rId1\" xmlns:r=\"" +
                             std::string("http://purl.oclc.org/ooxml/officeDocument/relationships") +
                             "\"><w:r><w:t>one</w:t></w:r><w:r><w:t>two</w:t></w:r></w:hyperlink></w:p>";
    auto parsed = parse(tbl(tr(tc(link))), wordml_strict_uri);
    ASSERT_TRUE(parsed.table.ok()) << parsed.table.error().text();
    const auto& cell = parsed.table.value().rows.at(0).cells.at(0);
    EXPECT_EQ(cell.text, "onetwo");
    // Each run within the link gives its own entry, so "one" and "two" are listed separately
    // although the cell text joins them.
    ASSERT_EQ(cell.hyperlinks.size(), 2u);
    EXPECT_EQ(cell.hyperlinks[1], (DocxCellHyperlink{"two", "https://example.com/"}));
}

TEST(DocxTable, MalformedXmlIsAnErrorOfItsLevel) {
    struct Case {
        const char* name;
        std::string body;
        const char* context;
    };
    // An attribute without a value breaks the XML at a chosen depth, and the error has to name the
    // level being read at that point. The check looks for a part of the text, so more may stand
    // around it.
    const Case cases[] = {
        {"in the table", "<w:tbl><w:tblPr x=></w:tbl>", "parsing w:tbl"},
        {"in a row", "<w:tbl><w:tr><w:trPr x=></w:tr></w:tbl>", "parsing w:tr"},
        {"in a cell", "<w:tbl><w:tr><w:tc><w:tcPr x=></w:tc></w:tr></w:tbl>", "parsing w:tc"},
        {"in a paragraph", "<w:tbl><w:tr><w:tc><w:p><w:r x=></w:p></w:tc></w:tr></w:tbl>",
         "parsing paragraph in table cell"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto parsed = parse(c.body);
        ASSERT_FALSE(parsed.table.ok());
        EXPECT_NE(parsed.table.error().text().find(c.context), std::string::npos) << parsed.table.error().text();
    }
}

TEST(DocxTable, RowLimitWarnsForEveryRowPastIt) {
    std::string rows;
    // Empty rows count towards the limit as well. With 5 more than allowed, the table stops
    // growing at the limit while parsing goes on and warns once for each extra row.
    for (std::size_t i = 0; i < limits::max_table_rows + 5; ++i)
        rows += "<w:tr/>";
    auto parsed = parse("<w:tbl>" + rows + "</w:tbl>");
    ASSERT_TRUE(parsed.table.ok());
    EXPECT_EQ(parsed.table.value().rows.size(), limits::max_table_rows);
    EXPECT_EQ(parsed.warnings.size(), 5u);
    // The message spells out the number, so a change to limits::max_table_rows needs a change here
    // too.
    EXPECT_EQ(parsed.warnings[0], "DocxMaxTableRows: table row limit (100000) exceeded, truncating");
}

}  // namespace table_test
}  // namespace zarn::docx
