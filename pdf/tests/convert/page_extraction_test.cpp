/*
 * Checks what a run over one page collects, how the switches change it, and what happens when the
 * page is damaged or empty. Files built in memory or read from fixtures are opened, a page is
 * taken by index, and it goes either through run_page with chosen PageRunSwitches or through
 * single operations such as pdf_page_lines, whose results are then compared. Document and test
 * share a warning sink, so tests that count warnings clear it right before the measured call.
 * Published fonts collect in a registry held by the document, so a test of publishing needs a
 * freshly opened document for each case.
 */
#include "pdf/src/convert/page_extraction.h"

#include "pdf/tests/document/document_test_support.h"
#include "pdf/tests/support/poppler_oracles.h"
#include "pdf/tests/support/qpdf_tool.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

namespace zarn::pdf {
namespace page_extraction_test {

using testing::file_with_objects;
using testing::open_test_document;

// The spans are joined without a separator, so a space shows up only where a span's own text holds
// it.
std::string line_text(const PdfTextLine& line) {
    std::string text;
    for (const auto& span : line.spans)
        text += span.text;
    return text;
}

std::vector<std::string> line_texts(const std::vector<PdfTextLine>& lines) {
    std::vector<std::string> texts;
    for (const auto& line : lines)
        texts.push_back(line_text(line));
    return texts;
}

// /Length is taken from the unencoded `data`, so with a /Filter in `extra` the bytes must already
// be in the form that filter reads, or be meant to fail.
std::string stream(const std::string& data, const std::string& extra = "") {
    return "<< /Length " + std::to_string(data.size()) + " " + extra + " >>\nstream\n" + data + "\nendstream";
}

// Objects 2.. of a three-page file: a good page, a page whose /Resources
// chain loops, a page whose only content stream does not inflate, then a
// good page again. Objects: 2 pages, 3-6 the pages, 7 the font, 8 the text,
// 9-10 a reference loop, 11 broken flate data.
std::string damaged_file() {
    // The second Td moves from y 700 down to 680, which puts "World" on a line of its own.
    const std::string text = "BT /F1 12 Tf 72 700 Td (Hello) Tj 0 -20 Td (World) Tj ET";
    // The references are written by hand against the position of each string, starting at 2. A
    // body inserted anywhere but at the end shifts the numbers they rely on.
    return file_with_objects({
        "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R 6 0 R] /Count 4 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 7 0 R >> >> "
        "/Contents 8 0 R >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources 9 0 R /Contents 8 0 R >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 7 0 R >> >> "
        "/Contents 11 0 R >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 7 0 R >> >> "
        "/Contents 8 0 R >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
        stream(text),
        "10 0 R",
        "9 0 R",
        stream("this is not zlib data", "/Filter /FlateDecode"),
    });
}

// The damaged pages still return ok with no lines. Page 1 uses the same content stream as pages 0
// and 3, so its empty result comes from /Resources alone; page 2 has good resources, so its result
// comes from the stream alone. Page 3 repeats page 0 to show that the failures before it leave
// nothing behind in the document.
TEST(PageExtraction, ABadPageIsLeftEmptyWithOneWarningAndTheOthersAreRead) {
    auto opened = open_test_document(damaged_file());
    ASSERT_TRUE(opened.document.ok()) << opened.document.error().text();
    PdfDocument& document = opened.document.value();
    const std::vector<std::vector<std::string>> expected = {{"Hello", "World"}, {}, {}, {"Hello", "World"}};
    for (std::uint64_t index = 0; index < expected.size(); ++index) {
        SCOPED_TRACE(index);
        // Cleared for each page, so that the count below belongs to this index.
        opened.sink->records.clear();
        auto page = pdf_page_handle(document, index);
        ASSERT_TRUE(page.ok());
        auto lines = pdf_page_lines(page.value());
        ASSERT_TRUE(lines.ok()) << lines.error().text();
        EXPECT_EQ(line_texts(lines.value()), expected[index]);
        // Other warnings may be recorded along the way; just those with this prefix are counted.
        std::vector<std::string> emptied;
        for (const auto& record : opened.sink->records)
            if (record.message.starts_with("page left empty: ")) {
                EXPECT_EQ(record.page_index, index);
                EXPECT_EQ(record.level, core::WarningLevel::Warning);
                emptied.push_back(record.message);
            }
        // The message carries the chain of steps that led to the error, so the "while" line tells
        // which of the two damages emptied the page.
        if (index == 1) {
            ASSERT_EQ(emptied.size(), 1u);
            EXPECT_NE(emptied[0].find("\n  while resolving page /Resources"), std::string::npos) << emptied[0];
        } else if (index == 2) {
            ASSERT_EQ(emptied.size(), 1u);
            EXPECT_NE(emptied[0].find("\n  while reading page content stream"), std::string::npos) << emptied[0];
        } else {
            EXPECT_TRUE(emptied.empty());
        }
    }
}

// Everything collected, the spans kept with their glyphs.
PageRunSwitches every_switch() {
    // keep_spans, glyphs and line_glyphs stay at their defaults. The tests below show these to be
    // on: default switches return spans, and both these and the spans of the lines have glyph
    // lists.
    PageRunSwitches switches;
    switches.images = true;
    switches.paths = true;
    switches.paint = true;
    switches.tables = true;
    switches.lines = true;
    return switches;
}

std::size_t registered_fonts(PdfDocument& document) {
    // The registry is shared state behind its own mutex. The lock is held until the size has been
    // copied into the return value.
    std::lock_guard lock(document.font_asset_registry->mutex);
    return document.font_asset_registry->value.size();
}

TEST(PageExtraction, OnlyContentRunsPublishTheirFonts) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing. Each one starts
        // from default switches and changes only what its case is about.
        void (*set)(PageRunSwitches&);
        bool publishes;
    };
    // Keeping spans is not what decides: the lines and paths case drops them and still publishes,
    // while the paint case drops them and does not.
    const Case cases[] = {
        {"paint records only",
         [](PageRunSwitches& switches) {
             switches.paint = true;
             switches.keep_spans = false;
         },
         false},
        {"spans", [](PageRunSwitches&) {}, true},
        {"lines and paths",
         [](PageRunSwitches& switches) {
             switches.paths = true;
             switches.lines = true;
             switches.keep_spans = false;
         },
         true},
        {"tables", [](PageRunSwitches& switches) { switches.tables = true; }, true},
        {"everything", [](PageRunSwitches& switches) { switches = every_switch(); }, true},
    };
    // The fixture's fonts are embedded, so each has a record to publish.
    const std::string bytes = testing::read_file(testing::fixture_path("table.pdf"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Opened anew for each case. With one document for all, the fonts published by the "spans"
        // case would still be counted in the later ones and make them pass whatever they did.
        auto opened = open_test_document(bytes);
        ASSERT_TRUE(opened.document.ok());
        auto page = pdf_page_handle(opened.document.value(), 0);
        ASSERT_TRUE(page.ok());
        PageRunSwitches switches;
        c.set(switches);
        ASSERT_TRUE(run_page(page.value(), switches).ok());
        EXPECT_EQ(registered_fonts(opened.document.value()) > 0, c.publishes);
    }
}

TEST(PageExtraction, EmptyContentSkipsTheRun) {
    auto opened = open_test_document(file_with_objects({
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 4 0 R >> >> >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    }));
    ASSERT_TRUE(opened.document.ok());
    auto page = pdf_page_handle(opened.document.value(), 0);
    ASSERT_TRUE(page.ok());
    // The page names a font but has no /Contents. With each kind of output asked for, the empty
    // results come from the content and not from a switch left off.
    auto run = run_page(page.value(), every_switch());
    ASSERT_TRUE(run.ok());
    EXPECT_TRUE(run.value().lines.empty());
    EXPECT_TRUE(run.value().spans.empty());
    EXPECT_EQ(registered_fonts(opened.document.value()), 0u);
    auto text = pdf_page_text(page.value());
    ASSERT_TRUE(text.ok());
    // A page without content gives an empty text and no error.
    EXPECT_EQ(text.value(), "");
}

TEST(PageExtraction, JoinLineTexts) {
    // Takes the texts by value, so each string can be moved into its span.
    auto line = [](std::vector<std::string> texts) {
        PdfTextLine out;
        for (auto& text : texts) {
            out.spans.emplace_back();
            out.spans.back().text = std::move(text);
        }
        return out;
    };
    struct Case {
        std::vector<PdfTextLine> lines;
        std::string text;
    };
    // The newline stands between lines and not after the last: two lines give one newline, no
    // lines give "". An empty line still counts, so {"", "after an empty line"} starts with a
    // newline.
    const Case cases[] = {
        {{}, ""},
        {{line({"Two", " spans"}), line({"one"})}, "Two spans\none"},
        {{line({}), line({"after an empty line"})}, "\nafter an empty line"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(join_line_texts(c.lines), c.text);
}

TEST(PageExtraction, OneRunGivesWhatTheSeparateOperationsGive) {
    auto opened = open_test_document(testing::read_file(testing::fixture_path("table.pdf")));
    ASSERT_TRUE(opened.document.ok());
    auto page = pdf_page_handle(opened.document.value(), 0);
    ASSERT_TRUE(page.ok());
    auto all = run_page(page.value(), every_switch());
    auto lines = pdf_page_lines(page.value());
    auto spans = pdf_page_spans(page.value());
    auto paths = pdf_page_paths(page.value());
    auto graphics = pdf_page_graphics(page.value());
    auto tables = pdf_page_tables(page.value());
    // All six results are checked before the first value is read, since the comparisons below mix
    // them.
    ASSERT_TRUE(all.ok() && lines.ok() && spans.ok() && paths.ok() && graphics.ok() && tables.ok());
    // The run that finds the tables leaves out the lines the table holds;
    // the lines alone are every line of the page.
    EXPECT_EQ(line_texts(all.value().lines), (std::vector<std::string>{"Quarterly figures", "After the table."}));
    EXPECT_EQ(line_texts(lines.value()), (std::vector<std::string>{"Quarterly figures", "Region Q1 Q2", "North 12 15",
                                                                   "South 9 11", "After the table."}));
    // Unlike the lines, the spans lose nothing to the table: five lines shrink to two, but the
    // span lists match one for one. The sizes are asserted first because the loop indexes both.
    ASSERT_EQ(all.value().spans.size(), spans.value().size());
    for (std::size_t i = 0; i < spans.value().size(); ++i)
        EXPECT_EQ(all.value().spans[i].text, spans.value()[i].text);
    EXPECT_EQ(all.value().path_items, paths.value());
    EXPECT_EQ(all.value().paint_paths, graphics.value().paint_paths);
    EXPECT_EQ(all.value().tables, tables.value());
    // Two empty lists would also compare equal above, so this makes sure that the fixture has
    // paths to compare.
    EXPECT_FALSE(all.value().path_items.empty());
}

// Table detection reads the path items inside the run; they reach the
// result only when paths are asked for as well.
TEST(PageExtraction, TablesKeepPathItemsOnlyWhenPathsAreAsked) {
    auto opened = open_test_document(testing::read_file(testing::fixture_path("table.pdf")));
    ASSERT_TRUE(opened.document.ok());
    auto page = pdf_page_handle(opened.document.value(), 0);
    ASSERT_TRUE(page.ok());
    PageRunSwitches switches;
    switches.tables = true;
    auto tables_only = run_page(page.value(), switches);
    // The same switches are reused with one more set, so `paths` is the sole difference between
    // the two runs.
    switches.paths = true;
    auto with_paths = run_page(page.value(), switches);
    auto paths = pdf_page_paths(page.value());
    ASSERT_TRUE(tables_only.ok() && with_paths.ok() && paths.ok());
    EXPECT_TRUE(tables_only.value().path_items.empty());
    EXPECT_FALSE(tables_only.value().spans.empty());
    EXPECT_EQ(with_paths.value().path_items, paths.value());
    // Equal tables show that leaving the path items out of the result does not change what
    // detection found.
    EXPECT_EQ(tables_only.value().tables, with_paths.value().tables);
}

// The page box falls back to US Letter with a warning; a run that is given
// the box its caller looked up does not look again.
TEST(PageExtraction, TablesLookThePageBoxUpOnce) {
    // Compared with the whole message, so a change in its wording turns each count into 0 and
    // fails the test.
    const std::string fallback = "no valid /CropBox or /MediaBox, using US Letter fallback (612x792)";
    // Neither the page nor its parent has a /MediaBox, which a page could otherwise inherit, so
    // each lookup falls back and leaves one warning. That makes the warning a counter of lookups.
    auto opened = open_test_document(file_with_objects({
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /Resources << /Font << /F1 4 0 R >> >> /Contents 5 0 R >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
        stream("BT /F1 12 Tf 72 700 Td (Hello) Tj ET"),
    }));
    ASSERT_TRUE(opened.document.ok());
    auto page = pdf_page_handle(opened.document.value(), 0);
    ASSERT_TRUE(page.ok());
    // Returns the lookups since the last call and resets the sink, so it must be called once after
    // each operation.
    auto fallbacks = [&] {
        std::size_t count = 0;
        for (const auto& record : opened.sink->records)
            count += record.message == fallback ? 1 : 0;
        opened.sink->records.clear();
        return count;
    };
    opened.sink->records.clear();

    ASSERT_TRUE(pdf_page_tables(page.value()).ok());
    EXPECT_EQ(fallbacks(), 1u);
    ASSERT_TRUE(extract_page_full(page.value()).ok());
    EXPECT_EQ(fallbacks(), 1u);
    PageRunSwitches switches;
    switches.tables = true;
    // The one warning comes from page_box in the argument list. A run that ignored the given box
    // and looked again would raise the count to 2.
    ASSERT_TRUE(run_page(page.value(), switches, page_box(page.value())).ok());
    EXPECT_EQ(fallbacks(), 1u);
    // Without tables and without a box passed in, the run does no lookup at all.
    switches.tables = false;
    ASSERT_TRUE(run_page(page.value(), switches).ok());
    EXPECT_EQ(fallbacks(), 0u);
}

// The fixture's bordered 3 x 3 table comes
// out of every operation that finds tables, with its cell texts.
TEST(PageExtraction, BorderedTableOfTheFixture) {
    auto opened = open_test_document(testing::read_file(testing::fixture_path("table.pdf")));
    ASSERT_TRUE(opened.document.ok());
    auto page = pdf_page_handle(opened.document.value(), 0);
    ASSERT_TRUE(page.ok());
    auto tables = pdf_page_tables(page.value());
    auto records = pdf_extract_page(page.value());
    ASSERT_TRUE(tables.ok() && records.ok());
    ASSERT_EQ(tables.value().size(), 1u);
    const PdfTable& table = tables.value()[0];
    // The kind is checked as well as the texts, since the cell texts alone do not tell how the
    // table was found.
    EXPECT_EQ(table.kind, PdfTableKind::Ruled);
    const std::vector<std::vector<std::string>> expected{
        {"Region", "Q1", "Q2"}, {"North", "12", "15"}, {"South", "9", "11"}};
    std::vector<std::vector<std::string>> texts;
    for (const auto& row : table.rows) {
        texts.emplace_back();
        for (const auto& cell : row.cells)
            texts.back().push_back(cell.text);
    }
    EXPECT_EQ(texts, expected);
    // pdf_extract_page reports tables in its own record type, so the shape is checked there too: 3
    // columns, 3 rows.
    ASSERT_EQ(records.value().tables.size(), 1u);
    EXPECT_EQ(records.value().tables[0].num_columns, 3u);
    EXPECT_EQ(records.value().tables[0].rows.size(), 3u);
}

// Three runs of one page: glyph lists everywhere, then none in the lines, then none at all. The
// texts must agree throughout, so the switches affect what is returned and not how lines are
// formed.
TEST(PageExtraction, GlyphListsOnlyWhereTheCallerReadsThem) {
    auto opened = open_test_document(testing::read_file(testing::fixture_path("pdftex.pdf")));
    ASSERT_TRUE(opened.document.ok());
    auto page = pdf_page_handle(opened.document.value(), 0);
    ASSERT_TRUE(page.ok());
    PageRunSwitches switches;
    switches.lines = true;
    auto with_glyphs = run_page(page.value(), switches);
    switches.line_glyphs = false;
    auto without = run_page(page.value(), switches);
    ASSERT_TRUE(with_glyphs.ok() && without.ok());
    EXPECT_EQ(line_texts(with_glyphs.value().lines), line_texts(without.value().lines));
    ASSERT_FALSE(without.value().lines.empty());
    // With line_glyphs off, none of the three lists may remain on a span inside a line. The page's
    // own spans, checked next, must still have all three.
    for (const auto& line : without.value().lines)
        for (const auto& span : line.spans)
            EXPECT_FALSE(span.glyphs.char_advances() || span.glyphs.char_codes() || span.glyphs.glyph_bboxes());
    ASSERT_FALSE(without.value().spans.empty());
    for (const auto& span : without.value().spans)
        EXPECT_TRUE(span.glyphs.char_advances() && span.glyphs.char_codes() && span.glyphs.glyph_bboxes());
    // Reading lines[0] is in range: both runs gave equal line texts, and the other list was just
    // asserted to be non-empty.
    EXPECT_TRUE(with_glyphs.value().lines[0].spans[0].glyphs.char_advances().has_value());

    // line_glyphs is still off here, so this run returns no glyph lists in either place. Position
    // and width must survive without them.
    switches.glyphs = false;
    auto no_glyphs = run_page(page.value(), switches);
    ASSERT_TRUE(no_glyphs.ok());
    EXPECT_EQ(line_texts(no_glyphs.value().lines), line_texts(with_glyphs.value().lines));
    // Guards the index into with_glyphs in the loop.
    ASSERT_EQ(no_glyphs.value().spans.size(), with_glyphs.value().spans.size());
    for (std::size_t i = 0; i < no_glyphs.value().spans.size(); ++i) {
        const PdfTextSpan& span = no_glyphs.value().spans[i];
        EXPECT_EQ(span.text, with_glyphs.value().spans[i].text);
        EXPECT_EQ(span.x, with_glyphs.value().spans[i].x);
        EXPECT_EQ(span.width, with_glyphs.value().spans[i].width);
        EXPECT_TRUE(span.glyphs.empty());
    }
}

}  // namespace page_extraction_test
}  // namespace zarn::pdf
