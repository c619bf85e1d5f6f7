/*
 * Feeds small worksheet fragments to xlsx_read_sheet and compares the cells, column widths, merge
 * regions, hyperlinks and warnings that come back. A test builds its XML with worksheet() or
 * sheet_data() and passes it to read(), which runs the reader with a fresh collector and flattens
 * the warnings to strings. Tables of cases cover the value and attribute rules, while the limit
 * tests generate input that just reaches or passes a cap. The failure test calls the reader
 * itself, because read() expects success.
 */
#include "xlsx/src/sheet.h"

#include "core/src/diagnostics.h"
#include "xlsx/src/limits.h"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::xlsx {
namespace sheet_test {

// The outcome of one read(). Shared string cells view the array given to read(), so that array
// must live as long as this does.
struct Parsed {
    XlsxWorksheet sheet;
    std::vector<std::string> warnings;  // "Kind: message", in order
};

// A view, not a copy: `xml` must stay alive while the reader runs.
std::span<const std::uint8_t> bytes_of(std::string_view xml) {
    return {reinterpret_cast<const std::uint8_t*>(xml.data()), xml.size()};
}

// Declares the r prefix so that a fragment can use r:id. The body goes in unescaped, which lets a
// case hold CDATA, entities or broken markup.
std::string worksheet(std::string_view body) {
    return "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
           "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">" +
           std::string(body) + "</worksheet>";
}

// One row of sheet data holding `cells`.
std::string sheet_data(std::string_view cells) {
    // The row number is fixed at 1, but a cell is placed by its own r attribute, so `cells` may
    // name other rows.
    return worksheet("<sheetData><row r=\"1\">" + std::string(cells) + "</row></sheetData>");
}

// A failed parse is reported without ending the test and gives a Parsed with an empty sheet.
// Callers therefore assert the number of cells before they index into them.
Parsed read(const std::string& xml, std::span<const std::string_view> shared = {}, XlsxSheetLimits caps = {}) {
    core::DiagnosticsCollector sink;
    XlsxSheetContext context{shared, nullptr, false};
    // `xml` is often a temporary that is gone once the caller's declaration ends, so the tests
    // rely on the sheet not viewing it.
    auto sheet = xlsx_read_sheet(bytes_of(xml), context, sink, caps);
    EXPECT_TRUE(sheet.ok()) << (sheet.ok() ? "" : sheet.error().text());
    Parsed parsed;
    // The cells are looked at after this move, so their text views have to survive moving the
    // sheet that holds the text.
    if (sheet.ok())
        parsed.sheet = std::move(sheet).value();
    // Kind and message are joined so that one comparison covers both, along with the order and
    // number of the warnings.
    for (const core::Warning& warning : sink.take_warnings())
        parsed.warnings.push_back(warning.kind.custom_name + ": " + warning.message);
    return parsed;
}

// The three entries are the "have 3" in the expected warnings; a change in their number changes
// those messages. They are static, so cells may view them at any time.
const std::string_view three_strings[] = {"zero", "one", "two"};

// Each case is a single cell element, checked for its text, kind, number, shared string index and
// warnings together, so a case also fixes what must stay at its default.
TEST(ReadSheet, CellTextAndValueByType) {
    struct Case {
        const char* cell;
        const char* text;
        XlsxValueKind kind;
        // Zero unless the cell is a number or a true boolean.
        double number;
        // The index as read, even when it is out of range: 5 stays 5 beside an empty text. An
        // index too large for 32 bits becomes none - 1, which keeps it distinct from a cell that
        // has no index.
        std::uint32_t sst_index;
        const char* warning;  // empty: none
    };
    constexpr auto Text = XlsxValueKind::Text;
    constexpr auto Number = XlsxValueKind::Number;
    constexpr auto Bool = XlsxValueKind::Bool;
    constexpr auto Empty = XlsxValueKind::Empty;
    constexpr std::uint32_t none = no_xlsx_index;
    const Case cases[] = {
        {R"(<c r="A1"/>)", "", Empty, 0, none, ""},
        // Untyped and "n": a number when v reads as one, else its text.
        {R"(<c r="A1"><v>42</v></c>)", "42", Number, 42, none, ""},
        {R"(<c r="A1" t="n"><v>1e3</v></c>)", "1000", Number, 1000, none, ""},
        {R"(<c r="A1"><v>-2.5</v></c>)", "-2.5", Number, -2.5, none, ""},
        {R"(<c r="A1"><v>abc</v></c>)", "abc", Text, 0, none, ""},
        {R"(<c r="A1"><v></v></c>)", "", Empty, 0, none, ""},
        // Formulas are not kept: the cached value is the cell.
        {R"(<c r="A1"><f>1+1</f><v>2</v></c>)", "2", Number, 2, none, ""},
        {R"(<c r="A1"><f>A2</f></c>)", "", Empty, 0, none, ""},
        // Shared strings: by index, faults leave the cell empty but stored.
        {R"(<c r="A1" t="s"><v>1</v></c>)", "one", Text, 0, 1, ""},
        {R"(<c r="A1" t="s"><v>+2</v></c>)", "two", Text, 0, 2, ""},
        {R"(<c r="A1" t="s"><v>5</v></c>)", "", Empty, 0, 5,
         "XlsxInvalidSstIndex: shared string index 5 out of range (have 3)"},
        {R"(<c r="A1" t="s"><v>99999999999</v></c>)", "", Empty, 0, none - 1,
         "XlsxInvalidSstIndex: shared string index 99999999999 out of range (have 3)"},
        {R"(<c r="A1" t="s"><v>x1</v></c>)", "", Empty, 0, none,
         "XlsxInvalidSstIndex: non-numeric shared string index: x1"},
        {R"(<c r="A1" t="s"><v>-1</v></c>)", "", Empty, 0, none,
         "XlsxInvalidSstIndex: non-numeric shared string index: -1"},
        {R"(<c r="A1" t="s"/>)", "", Empty, 0, none, "XlsxInvalidSstIndex: non-numeric shared string index: "},
        // Booleans: "1" or "true" in any case.
        {R"(<c r="A1" t="b"><v>TRUE</v></c>)", "TRUE", Bool, 1, none, ""},
        {R"(<c r="A1" t="b"><v>1</v></c>)", "TRUE", Bool, 1, none, ""},
        {R"(<c r="A1" t="b"><v>yes</v></c>)", "FALSE", Bool, 0, none, ""},
        {R"(<c r="A1" t="b"/>)", "FALSE", Bool, 0, none, ""},
        {R"(<c r="A1" t="e"><v>#DIV/0!</v></c>)", "#DIV/0!", XlsxValueKind::CellError, 0, none, ""},
        {R"(<c r="A1" t="str"><v>x</v></c>)", "x", Text, 0, none, ""},
        {R"(<c r="A1" t="str"/>)", "", Text, 0, none, ""},
        // Inline strings: every t inside is, at any depth, phonetic runs too.
        {R"(<c r="A1" t="inlineStr"><is><t>hi</t></is></c>)", "hi", Text, 0, none, ""},
        {R"(<c r="A1" t="inlineStr"><is><r><t>ab</t></r><r><rPr><b/></rPr><t>cd</t></r>)"
         R"(<rPh sb="0" eb="1"><t>x</t></rPh></is></c>)",
         "abcdx", Text, 0, none, ""},
        {R"(<c r="A1" t="inlineStr"><is><t xml:space="preserve">  </t></is></c>)", "  ", Text, 0, none, ""},
        {R"(<c r="A1" t="inlineStr"/>)", "", Text, 0, none, ""},
        // A t outside is collects nothing.
        {R"(<c r="A1" t="inlineStr"><t>no</t></c>)", "", Text, 0, none, ""},
        // Other types, the date type among them, show v as written.
        {R"(<c r="A1" t="d"><v>2024-01-01T00:00:00</v></c>)", "2024-01-01T00:00:00", Text, 0, none, ""},
        {R"(<c r="A1" t="d"/>)", "", Empty, 0, none, ""},
        {R"(<c r="A1" t=""><v>5</v></c>)", "5", Text, 0, none, ""},
        // Text arrives decoded, in pieces, or as CDATA.
        {R"(<c r="A1" t="str"><v>a&amp;b</v></c>)", "a&b", Text, 0, none, ""},
        {R"(<c r="A1" t="str"><v>x<![CDATA[<y>]]>z</v></c>)", "x<y>z", Text, 0, none, ""},
        {R"(<c r="A1" t="inlineStr"><is><t><![CDATA[a&b]]></t></is></c>)", "a&b", Text, 0, none, ""},
        // Names are matched without their namespace.
        {R"(<x:c xmlns:x="urn:any" r="A1" t="str"><x:v>p</x:v></x:c>)", "p", Text, 0, none, ""},
    };
    for (const Case& c : cases) {
        Parsed parsed = read(sheet_data(c.cell), three_strings);
        // Cells with a bad shared string index have to be stored too, so one cell is expected
        // throughout the table.
        ASSERT_EQ(parsed.sheet.cells.size(), 1u) << c.cell;
        const XlsxCell& cell = parsed.sheet.cells[0];
        EXPECT_EQ(cell.text, c.text) << c.cell;
        EXPECT_EQ(cell.kind, c.kind) << c.cell;
        // Exact comparison works because the numbers in the table, such as -2.5 and 1000, have
        // exact double values.
        EXPECT_EQ(cell.number, c.number) << c.cell;
        EXPECT_EQ(cell.sst_index, c.sst_index) << c.cell;
        std::vector<std::string> expected;
        // With an empty string the expected list stays empty, so an unexpected warning fails the
        // case as well.
        if (*c.warning)
            expected.push_back(c.warning);
        EXPECT_EQ(parsed.warnings, expected) << c.cell;
    }
}

// Two cells with the same index must point at the very bytes of the shared string. Comparing
// addresses tells a view from an equal copy, and the zero byte count shows that nothing went into
// the sheet's own text storage.
TEST(ReadSheet, SharedStringCellsViewTheWorkbookText) {
    Parsed parsed = read(sheet_data(R"(<c r="A1" t="s"><v>2</v></c><c r="B1" t="s"><v>2</v></c>)"), three_strings);
    ASSERT_EQ(parsed.sheet.cells.size(), 2u);
    for (const XlsxCell& cell : parsed.sheet.cells)
        EXPECT_EQ(cell.text.data(), three_strings[2].data());
    EXPECT_EQ(parsed.sheet.texts.bytes(), 0u);
}

TEST(ReadSheet, StyleIndex) {
    struct Case {
        const char* s;
        std::uint32_t style;
    };
    // A plus sign is accepted. 4294967295 is the largest 32-bit value and 4294967296 the first
    // that does not fit; both end as no_xlsx_index, just like text that is no number.
    const Case cases[] = {{"7", 7},   {"+3", 3},   {"4294967295", no_xlsx_index}, {"4294967296", no_xlsx_index},
                          {"x", no_xlsx_index}, {"", no_xlsx_index}, {"-1", no_xlsx_index}};
    for (const Case& c : cases) {
        Parsed parsed = read(sheet_data("<c r=\"A1\" s=\"" + std::string(c.s) + "\"><v>1</v></c>"));
        ASSERT_EQ(parsed.sheet.cells.size(), 1u) << c.s;
        EXPECT_EQ(parsed.sheet.cells[0].style, c.style) << c.s;
    }
    Parsed unstyled = read(sheet_data(R"(<c r="A1"/>)"));
    ASSERT_EQ(unstyled.sheet.cells.size(), 1u);
    // A missing s attribute shows as nullopt through style_index(), so callers of it need not know
    // the marker value.
    EXPECT_EQ(unstyled.sheet.cells[0].style_index(), std::nullopt);
}

// A cell that cannot be placed is dropped with one warning and leaves the extent unset, so it does
// not stretch the sheet.
TEST(ReadSheet, CellsWithoutAValidReferenceAreDropped) {
    struct Case {
        const char* cell;
        const char* warning;
    };
    // Rows count from 1, so A0 names none; absolute references with $ are refused; XFE is one
    // column past XFD, the last one.
    const Case cases[] = {
        {R"(<c t="str"><v>x</v></c>)", "XlsxMissingCellRef: cell element missing 'r' attribute, skipping"},
        {R"(<c r="A0"><v>1</v></c>)", "XlsxInvalidCellRef: invalid cell reference: A0"},
        {R"(<c r="$A$1"/>)", "XlsxInvalidCellRef: invalid cell reference: $A$1"},
        {R"(<c r="XFE1"/>)", "XlsxInvalidCellRef: invalid cell reference: XFE1"},
        {R"(<c r=""/>)", "XlsxInvalidCellRef: invalid cell reference: "},
        // The reference is judged before the shared string.
        {R"(<c r="1A" t="s"><v>9</v></c>)", "XlsxInvalidCellRef: invalid cell reference: 1A"},
    };
    for (const Case& c : cases) {
        Parsed parsed = read(sheet_data(c.cell), three_strings);
        EXPECT_TRUE(parsed.sheet.cells.empty()) << c.cell;
        EXPECT_EQ(parsed.warnings, std::vector<std::string>{c.warning}) << c.cell;
        EXPECT_EQ(parsed.sheet.max_row, std::nullopt) << c.cell;
    }
}

TEST(ReadSheet, CellsAreSortedStablyAndBoundTheSheet) {
    // Out of order, a repeated reference, a cell outside any row and a bad
    // reference between valid ones.
    std::string xml = worksheet(R"(<sheetData>)"
                                R"(<row r="3"><c r="C3" t="str"><v>c3</v></c><c r="A3" t="str"><v>a3</v></c></row>)"
                                R"(<row r="1"><c r="B1" t="str"><v>first</v></c><c r="Q" t="str"><v>bad</v></c>)"
                                R"(<c r="B1" t="str"><v>second</v></c></row>)"
                                R"(</sheetData><c r="XFD2" t="str"><v>loose</v></c>)");
    Parsed parsed = read(xml);
    std::vector<std::string> texts;
    for (const XlsxCell& cell : parsed.sheet.cells)
        texts.emplace_back(cell.text);
    // Row comes first, then column. The two B1 cells keep their document order, and the loose XFD2
    // falls between rows 1 and 3 although it was written last.
    EXPECT_EQ(texts, (std::vector<std::string>{"first", "second", "loose", "a3", "c3"}));
    ASSERT_EQ(parsed.sheet.cells.size(), 5u);
    EXPECT_EQ(parsed.sheet.cells[2].row, 1u);
    // XFD is 24 * 676 + 6 * 26 + 4 = 16384 counted from one, so 16383 counted from zero.
    EXPECT_EQ(parsed.sheet.cells[2].col, 16383u);
    // The extent holds the largest zero-based indexes, not counts: row 3 gives 2. The column comes
    // from the loose cell, which therefore counts like the others.
    EXPECT_EQ(parsed.sheet.max_row, 2u);
    EXPECT_EQ(parsed.sheet.max_col, 16383u);
    EXPECT_EQ(parsed.warnings, std::vector<std::string>{"XlsxInvalidCellRef: invalid cell reference: Q"});

    Parsed empty = read(worksheet("<sheetData/>"));
    EXPECT_TRUE(empty.sheet.cells.empty());
    // An empty sheet has no extent at all; a zero here would mean that the first row is in use.
    EXPECT_EQ(empty.sheet.max_row, std::nullopt);
    EXPECT_EQ(empty.sheet.max_col, std::nullopt);
}

TEST(ReadSheet, RepeatedReferencesKeepDocumentOrderThroughALargeSort) {
    // Rows written backwards, each reference three times: the sort must move
    // every cell and still keep the three of a coordinate in document order.
    std::string cells;
    // 200 rows of three copies give 600 cells. A short list could pass by luck, since an unstable
    // sort may leave small ranges in order.
    for (int row = 200; row >= 1; --row)
        for (char copy : {'a', 'b', 'c'})
            cells += "<c r=\"C" + std::to_string(row) + "\" t=\"str\"><v>" + copy + "</v></c>";
    Parsed parsed = read(sheet_data(cells));
    ASSERT_EQ(parsed.sheet.cells.size(), 600u);
    for (std::size_t i = 0; i < parsed.sheet.cells.size(); ++i) {
        const XlsxCell& cell = parsed.sheet.cells[i];
        // Three cells share a row, so cell 4 must be in row 4 / 3 = 1 and hold copy 4 % 3 = 1,
        // which is "b".
        EXPECT_EQ(cell.row, i / 3) << i;
        EXPECT_EQ(cell.text, std::string(1, char('a' + i % 3))) << i;
    }
}

// The one-based min and max become zero-based, and the width is multiplied by 7.5: 2.5 gives
// 18.75. A range that runs past the last column is clamped to 16383, and one that starts beyond it
// is left out silently, as is one without a width.
TEST(ReadSheet, ColumnSpecs) {
    struct Case {
        const char* col;
        // First column, last column (inclusive) and scaled width; empty when the element is
        // refused or ignored.
        std::vector<XlsxColSpec> specs;
        const char* warning;
    };
    const Case cases[] = {
        {R"(<col min="3" max="20000" width="10"/>)", {{2, 16383, 75}}, ""},
        {R"(<col min="1" max="1" width="2.5" customWidth="1"/>)", {{0, 0, 18.75}}, ""},
        {R"(<col min="16384" max="16384" width="1"/>)", {{16383, 16383, 7.5}}, ""},
        {R"(<col min="16385" max="16390" width="1"/>)", {}, ""},
        {R"(<col min="1" max="2"/>)", {}, ""},
        {R"(<col min="0" max="5" width="1"/>)", {},
         "XlsxInvalidColSpec: invalid <col> attributes: min=0, max=5, width=1"},
        {R"(<col min="5" max="4" width="1"/>)", {},
         "XlsxInvalidColSpec: invalid <col> attributes: min=5, max=4, width=1"},
        {R"(<col min="1" max="2" width="wide"/>)", {},
         "XlsxInvalidColSpec: invalid <col> attributes: min=1, max=2, width=wide"},
        {R"(<col min="-1" max="2" width="1"/>)", {},
         "XlsxInvalidColSpec: invalid <col> attributes: min=-1, max=2, width=1"},
        // Widths that are no finite number would reach the output as none.
        {R"(<col min="1" max="2" width="NaN"/>)", {},
         "XlsxInvalidColSpec: invalid <col> attributes: min=1, max=2, width=NaN"},
        {R"(<col min="1" max="2" width="1e308"/>)", {},
         "XlsxInvalidColSpec: invalid <col> attributes: min=1, max=2, width=1e308"},
    };
    for (const Case& c : cases) {
        Parsed parsed = read(worksheet("<cols>" + std::string(c.col) + "</cols>"));
        EXPECT_EQ(parsed.sheet.cols, c.specs) << c.col;
        std::vector<std::string> expected;
        if (*c.warning)
            expected.push_back(c.warning);
        EXPECT_EQ(parsed.warnings, expected) << c.col;
    }
    // Only inside cols, and in document order.
    Parsed parsed = read(worksheet(R"(<col min="1" max="1" width="1"/><cols><col min="4" max="4" width="2"/>)"
                                   R"(<col min="2" max="2" width="1"/></cols><col min="9" max="9" width="1"/>)"));
    // Column 4 stays ahead of column 2, so code that uses the specs cannot assume they are sorted.
    EXPECT_EQ(parsed.sheet.cols, (std::vector<XlsxColSpec>{{3, 3, 15}, {1, 1, 7.5}}));
}

TEST(ReadSheet, MergeCells) {
    Parsed parsed = read(worksheet(R"(<mergeCell ref="D1:E1"/><mergeCells count="4"><mergeCell ref="A1:B2"/>)"
                                   R"(<mergeCell/><mergeCell ref="B2:C3"/><mergeCell ref="Z9"/></mergeCells>)"
                                   R"(<mergeCell ref="D5:E5"/>)"));
    // A region is first row, first column, last row, last column. B2:C3 shares B2 with A1:B2 and
    // is still kept, with a warning. The element without a ref is skipped silently, and those
    // outside mergeCells are ignored.
    EXPECT_EQ(parsed.sheet.merges, (std::vector<XlsxMergeRegion>{{0, 0, 1, 1}, {1, 1, 2, 2}}));
    EXPECT_EQ(parsed.warnings, (std::vector<std::string>{"XlsxOverlappingMerge: overlapping merge region: B2:C3",
                                                         "XlsxInvalidMergeRef: invalid merge cell reference: Z9"}));
}

TEST(ReadSheet, MergeReferencesStopAtTheirLimit) {
    std::string refs;
    // Each region has a row to itself, so no overlap warnings mix with the limit's. Two entries
    // too many show that the limit warns once: a second warning would add a repeat count to the
    // message.
    for (std::size_t i = 0; i < limits::max_merge_refs + 2; ++i)
        refs += "<mergeCell ref=\"A" + std::to_string(i + 1) + ":B" + std::to_string(i + 1) + "\"/>";
    Parsed parsed = read(worksheet("<mergeCells>" + refs + "</mergeCells>"));
    EXPECT_EQ(parsed.sheet.merges.size(), limits::max_merge_refs);
    // The last one kept is A10000:B10000, so the earliest entries win.
    EXPECT_EQ(parsed.sheet.merges.back(), (XlsxMergeRegion{9999, 0, 9999, 1}));
    EXPECT_EQ(parsed.warnings, std::vector<std::string>{"XlsxMergeRefsLimits: more than 10000 merge cell refs, "
                                                        "ignoring additional entries"});
}

TEST(ReadSheet, Hyperlinks) {
    Parsed parsed = read(worksheet(R"(<hyperlink ref="A1" r:id="rIdOut"/><hyperlinks>)"
                                   R"(<hyperlink ref="B2:C4" r:id="rId1" display="x"/>)"
                                   R"(<hyperlink ref="A5" location="Sheet2!A1"/>)"
                                   R"(<hyperlink r:id="rId2"/>)"
                                   R"(<hyperlink ref="5A" r:id="rId3"/>)"
                                   R"(<hyperlink ref="D7" id="rId4"/>)"
                                   R"(<hyperlink ref="xfd3:A1" r:id="rId5"/>)"
                                   R"(</hyperlinks>)"));
    // A link needs both a readable ref and an r:id; a plain id or a location does not count, and
    // the others are skipped without a warning. A range is reduced to the corner written first,
    // not the top left one: xfd3:A1 gives row 2, column 16383. Lower case letters are accepted.
    EXPECT_EQ(parsed.sheet.hyperlinks, (std::vector<XlsxHyperlink>{{"rId1", 1, 1}, {"rId5", 2, 16383}}));
    EXPECT_TRUE(parsed.warnings.empty());
}

TEST(ReadSheet, HyperlinksWarnForEveryOneBeyondTheLimit) {
    std::string links;
    // Links to the same cell are not merged, so one repeated element is enough to reach the limit.
    for (std::size_t i = 0; i < limits::max_sheet_hyperlinks + 2; ++i)
        links += R"(<hyperlink ref="A1" r:id="r"/>)";
    Parsed parsed = read(worksheet("<hyperlinks>" + links + "</hyperlinks>"));
    EXPECT_EQ(parsed.sheet.hyperlinks.size(), limits::max_sheet_hyperlinks);
    // The collector folds the two warnings into one with a repeat count.
    EXPECT_EQ(parsed.warnings, std::vector<std::string>{"XlsxHyperlinkLimit: more than 50000 hyperlinks per sheet, "
                                                        "ignoring additional entries (repeated 2 times)"});
}

TEST(ReadSheet, LongTextsAreCutOncePerSheet) {
    const std::size_t cap = limits::max_cell_value_bytes;
    // Twice the cap, in one-byte characters, so that the cut lands exactly on the cap.
    const std::string long_text(2 * cap, 'a');
    // Value first: the inline string that follows is cut without a warning.
    Parsed parsed = read(sheet_data("<c r=\"A1\" t=\"str\"><v>" + long_text + "</v></c>" +
                                    "<c r=\"B1\" t=\"str\"><v>" + long_text + "</v></c>" +
                                    "<c r=\"C1\" t=\"inlineStr\"><is><t>" + long_text + "</t></is></c>"));
    ASSERT_EQ(parsed.sheet.cells.size(), 3u);
    for (const XlsxCell& cell : parsed.sheet.cells)
        EXPECT_EQ(cell.text.size(), cap);
    // All three cells are cut but only the first cut is reported, so the wording depends on which
    // kind of text came first.
    EXPECT_EQ(parsed.warnings,
              std::vector<std::string>{"XlsxCellValueTruncated: cell value exceeds 1048576 bytes, truncating"});

    Parsed inline_first = read(sheet_data("<c r=\"A1\" t=\"inlineStr\"><is><t>" + long_text + "</t></is></c>"));
    EXPECT_EQ(inline_first.warnings,
              std::vector<std::string>{"XlsxCellValueTruncated: inline string exceeds 1048576 bytes, truncating"});

    // Exactly the cap, in two pieces, is kept whole and warns nothing.
    Parsed exact = read(sheet_data("<c r=\"A1\" t=\"str\"><v>" + std::string(cap - 1, 'a') + "<![CDATA[b]]></v></c>"));
    ASSERT_EQ(exact.sheet.cells.size(), 1u);
    EXPECT_EQ(exact.sheet.cells[0].text.size(), cap);
    EXPECT_EQ(exact.sheet.cells[0].text.back(), 'b');
    EXPECT_TRUE(exact.warnings.empty());
}

TEST(ReadSheet, CutFallsOnACharacterBoundary) {
    const std::size_t cap = limits::max_cell_value_bytes;
    struct Case {
        std::size_t ascii;       // bytes of "a" before the character
        const char* character;   // then this, then more text
        // Bytes left after the cut. With cap - 3 letters a four-byte character would end at cap +
        // 1, so the cut moves back to cap - 3; with cap - 2 letters a two-byte one ends at cap and
        // is kept.
        std::size_t kept;
    };
    const Case cases[] = {
        {cap - 1, "\xC3\xA9", cap - 1},         // a two-byte character across the cap
        {cap - 2, "\xE2\x82\xAC", cap - 2},     // three bytes, two of them past it
        {cap - 3, "\xF0\x9F\x98\x80", cap - 3}, // four bytes
        {cap - 2, "\xC3\xA9", cap},             // ends exactly at the cap
    };
    for (const Case& c : cases) {
        // The tail takes the text over the cap even when the character itself fits.
        std::string text = std::string(c.ascii, 'a') + c.character + "tail";
        // The text arrives in a later event than a first empty piece, and a
        // piece after the cut adds nothing.
        Parsed parsed =
            read(sheet_data("<c r=\"A1\" t=\"str\"><v><![CDATA[]]>" + text + "<![CDATA[more]]></v></c>"));
        ASSERT_EQ(parsed.sheet.cells.size(), 1u);
        // Compared as a truth value: a failure should not print a megabyte.
        std::string_view kept = parsed.sheet.cells[0].text;
        // Where the cut moved back there is room for a byte or more under the cap, and the later
        // piece must still not fill it.
        EXPECT_EQ(kept.size(), c.kept) << c.ascii;
        EXPECT_TRUE(kept == std::string_view(text).substr(0, c.kept)) << c.ascii;
    }
}

TEST(ReadSheet, RowElementsStopCellsPastTheirLimit) {
    std::string rows;
    rows.reserve(8 * limits::max_sheet_rows);
    // Starts at 1, so this writes one row fewer than the limit and the row holding "last" is the
    // final one allowed. The limit counts row elements, so even empty ones use it up.
    for (std::uint64_t i = 1; i < limits::max_sheet_rows; ++i)
        rows += "<row/>";
    rows += R"(<row><c r="A1000000" t="str"><v>last</v></c></row>)";
    rows += R"(<row><c r="A1000001" t="str"><v>over</v></c></row><row/>)";
    rows += R"(<c r="B1" t="str"><v>loose</v></c>)";
    Parsed parsed = read(worksheet("<sheetData>" + rows + "</sheetData>"));
    // The loose cell has no row of its own but comes after the limit was passed, so it is dropped
    // too.
    ASSERT_EQ(parsed.sheet.cells.size(), 1u);
    EXPECT_EQ(parsed.sheet.cells[0].text, "last");
    EXPECT_EQ(parsed.warnings,
              std::vector<std::string>{"XlsxRowLimit: sheet exceeds 1000000 rows, truncating cell data"});
}

// Cells that view one shared string of 1 MiB: 256 of them fill the budget
// exactly.
std::string shared_cells(std::size_t count) {
    // Index 0 is used throughout, so the caller's first shared string must be the big one. Each
    // cell counts its full length although they view the same bytes, which fills the budget with
    // only 1 MiB of real text.
    std::string cells;
    for (std::size_t i = 0; i < count; ++i)
        cells += "<c r=\"A" + std::to_string(i + 1) + "\" t=\"s\"><v>0</v></c>";
    return cells;
}

TEST(ReadSheet, TextBudget) {
    const std::string big(limits::max_cell_value_bytes, 'x');
    const std::string_view shared[] = {big, "y"};
    // 256 cells, given a budget of 256 MiB and strings of 1 MiB.
    const std::size_t fill = limits::max_sheet_text_bytes / big.size();
    const std::string warning = "XlsxTextBudgetExceeded: sheet cell text exceeds 256 MB, truncating";
    {
        // Full to the byte: no warning, and an empty cell still fits.
        Parsed parsed = read(sheet_data(shared_cells(fill) + R"(<c r="B1"/>)"), shared);
        EXPECT_EQ(parsed.sheet.cells.size(), fill + 1);
        EXPECT_TRUE(parsed.warnings.empty());
    }
    {
        // A shared string that would cross the line is dropped, and so is
        // every cell after it.
        Parsed parsed = read(sheet_data(shared_cells(fill + 1) + R"(<c r="B1" t="str"><v>z</v></c>)"), shared);
        EXPECT_EQ(parsed.sheet.cells.size(), fill);
        EXPECT_EQ(parsed.warnings, std::vector<std::string>{warning});
    }
    {
        // A stored text that crosses it stays; the cells after it do not.
        Parsed parsed = read(sheet_data(shared_cells(fill) + R"(<c r="A999" t="str"><v>z</v></c>)" +
                                        R"(<c r="C1" t="s"><v>1</v></c><c r="D1"/>)"),
                             shared);
        // The full budget plus one byte for "z" crosses the line, so that cell is the last one
        // stored. D1 is dropped although it has no text: once the budget is passed, length no
        // longer matters.
        ASSERT_EQ(parsed.sheet.cells.size(), fill + 1);
        // A999 sorts behind the filling cells in rows 1 to 256, so back() finds it.
        EXPECT_EQ(parsed.sheet.cells.back().row, 998u);
        // Compared as a truth value, since a wrong cell here could print 1 MiB of text.
        EXPECT_TRUE(parsed.sheet.cells.back().text == "z");
        EXPECT_EQ(parsed.warnings, std::vector<std::string>{warning});
    }
}

TEST(ReadSheet, StoredCellsStopAtTheirLimit) {
    // Cells without text count as much as any other.
    std::string cells = R"(<c r="A1"/><c r="B1" t="str"><v>b</v></c><c r="C1"/><c r="D1"/><c r="E1"/>)";
    // The low cap keeps the input short; the other limits are not named and keep their defaults.
    Parsed parsed = read(sheet_data(cells), {}, XlsxSheetLimits{3});
    ASSERT_EQ(parsed.sheet.cells.size(), 3u);
    EXPECT_EQ(parsed.sheet.cells[1].text, "b");
    // C1 is the last cell stored, so the dropped D1 and E1 do not widen the extent.
    EXPECT_EQ(parsed.sheet.max_col, 2u);
    EXPECT_EQ(parsed.warnings, std::vector<std::string>{"XlsxCellLimit: sheet has more than 3 cells, truncating"});

    // Reaching the cap is allowed; only a cell beyond it brings the warning.
    Parsed exact = read(sheet_data(R"(<c r="A1"/><c r="B1"/><c r="C1"/>)"), {}, XlsxSheetLimits{3});
    EXPECT_EQ(exact.sheet.cells.size(), 3u);
    EXPECT_TRUE(exact.warnings.empty());
}

// Broken XML gives an error instead of a sheet with the cells read so far, and the error's context
// names the stage that failed.
TEST(ReadSheet, XmlFailuresEndTheSheet) {
    struct Case {
        std::string xml;
        const char* context;
    };
    // The first case closes the row while its cell is still open, which is found while reading.
    // The byte 0xFF cannot occur in UTF-8, and that is refused earlier, when the XML reader is
    // created.
    const Case cases[] = {
        {worksheet("<sheetData><row><c r=\"A1\"></row>") + "<", "reading sheet XML"},
        {"<worksheet><c r=\"A1\" t=\"str\"><v>\xFF</v></c></worksheet>", "creating XML reader for sheet"},
    };
    for (const Case& c : cases) {
        core::DiagnosticsCollector sink;
        auto sheet = xlsx_read_sheet(bytes_of(c.xml), XlsxSheetContext{}, sink);
        // Has to end the test on failure, because the next line reads the error, which exists only
        // if the parse failed.
        ASSERT_FALSE(sheet.ok()) << c.context;
        EXPECT_EQ(sheet.error().context(), std::vector<std::string>{c.context});
    }
}

}  // namespace sheet_test
}  // namespace zarn::xlsx
