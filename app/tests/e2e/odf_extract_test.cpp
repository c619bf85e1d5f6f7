// OpenDocument extraction end to end: the real program on the packages of
// odf/tests/data (see its README for what each holds). Text documents give
// headings, styled runs, links, lists, tables and note sections; sheets give
// one table each with every value in its own column; slides give titles,
// subtitles, text and notes; the hostile packages end with their warning or
// error instead of exhausting time or memory.
#include "app/src/format/open.h"
#include "app/tests/e2e/run_zarn.h"
#include "core/src/open_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zarn::app::testing {
namespace odf_extract_test {

std::string fixture(const std::string& name) { return std::string(ZARN_SOURCE_DIR) + "/odf/tests/data/" + name; }

TEST(OdfExtractE2e, DocumentsInEveryMode) {
    const OutputCase cases[] = {
        // The table of contents is skipped whole; spaces, tab and line
        // break of a paragraph survive; the notes come after the body.
        {{fixture("libreoffice.odt")},
         {"Fixture Heading", "bold words", "project site", "Lists and tables", "Outer one", "Inner one",
          "Outer two", "Wide cell", "Right   cell", "two  spaces, a\ttab and a", "Footnote text here.",
          "Endnote text here."},
         {"Fixture Heading 1", "Lists and tables 1"}},
        {{"-j", fixture("libreoffice.odt")},
         {"\"type\":\"heading\"", "\"text\":\"Fixture Heading\"", "\"bold\":true", "\"url\":\"https://example.org/odt\"",
          "\"type\":\"list\"", "\"type\":\"table\"", "\"col_span\":2", "\"text\":\"Right   cell\"",
          "Footnote text here.", "Endnote text here.", "\"hyperlinks\":[\"https://example.org/odt\"]",
          "\"page_count\":1"},
         {}},
        {{"-m", fixture("libreoffice.odt")}, {"# ", "Fixture Heading", "**bold words**", "Wide cell"}, {}},
        {{"-O", "tsv", fixture("libreoffice.odt")}, {"Wide cell", "Top right", "Left\t\tRight   cell"}, {}},
        {{"-J", fixture("libreoffice.odt")}, {"\"format\":\"ODT\"", "Fixture Heading", "Endnote text here."}, {}},
        {{"-O", "chunks", "--chunk-by", "heading", fixture("libreoffice.odt")},
         {"Fixture Heading", "\"chunk_index\":0", "Lists and tables", "\"chunk_index\":1"},
         {}},
        {{fixture("pandoc.odt")},
         {"First heading", "emphasised", "strong", "Second heading", "apple", "nested berry", "cherry", "ant",
          "bee", "The footnote body."},
         {}},
        // Typed cells give their stored value as their data style shows it
        // (12.5% under 0.0%, 12:30:00 from PT12H30M00S). Every row has the
        // table's five fields: empty and covered cells keep their columns,
        // and the 2x2 block leaves its other column and the row below empty,
        // so "beside" and "under" stand in column C.
        {{"-t", fixture("libreoffice.ods")},
         {"# Table 1 (page 1: Values, 5 columns, ", "Float\tPercent\tDate\tTime\tBoolean\n3.5\t12.5%\t2024-01-31\t12:30:00\tTRUE\n",
          "rep\trep\trep\tFALSE\t\n", "twice\t-42\t\t\t\ntwice\t-42\t\t\t\n",
          "Span block\t\tbeside\t\t\n\t\tunder\t\t\n", "\t\tin C\t\t\n", "# Table 2", "hidden text"},
         {"# Table 3"}},
        // The repeated row and the spaces written as elements give the same
        // text as LibreOffice's own expanded file.
        {{"-t", fixture("repeats.ods")},
         {"twice\t-42\t\t\t\ntwice\t-42\t\t\t\n", "\t\tin C\t\t\n", "link B\ttwo  spaces second line\t\t\t\n"},
         {"linkB"}},
        {{"-j", fixture("libreoffice.ods")},
         {"\"type\":\"table\"", "\"text\":\"Span block\"", "\"col_span\":2,\"row_span\":2", "\"type\":\"page_break\"",
          "\"text\":\"hidden text\"", "\"page_count\":3"},
         {}},
        {{"-O", "chunks", "--chunk-by", "page", fixture("libreoffice.ods")},
         {"\"text\":\"Values\\nFloat", "in C", "\"chunk_index\":0", "\"text\":\"Empty\"", "\"chunk_index\":1",
          "\"text\":\"Hidden\\nhidden text\"", "\"chunk_index\":2"},
         {}},
        // A selection converts its sheets alone: the second is empty but
        // for its name.
        {{"-p", "2", "-j", fixture("libreoffice.ods")},
         {"\"text\":\"Empty\"", "\"index\":1,", "\"name\":\"Empty\"", "\"page_count\":3"},
         {"Float", "hidden text"}},
        {{fixture("libreoffice.odp")},
         {"# Deck Title", "## Deck subtitle", "Speaker note one\nSpeaker note two", "# Second Slide", "First point",
          "See link B here", "Line one\nline two", "Second note"},
         {"linkB"}},
        {{"-j", fixture("libreoffice.odp")},
         {"\"type\":\"heading\"", "\"text\":\"Deck Title\"", "\"type\":\"page_break\"",
          "\"text\":\"Second Slide\"", "\"text\":\"See link B here\"", "\"page_count\":2"},
         {}},
        {{"-J", fixture("libreoffice.odp")}, {"\"format\":\"ODP\"", "Deck Title", "Second Slide"}, {}},
        {{"--max-pages", "1", fixture("libreoffice.odp")}, {"# Deck Title"}, {"Second Slide"}},
        {{"-m", fixture("libreoffice.odp")}, {"# Deck Title", "# Second Slide"}, {}},
        // Templates: a business card with its logo, a deck of empty
        // placeholders, a styled sheet.
        // Its designer's name stands in a text box anchored to the page,
        // which the body does not read.
        {{"-j", fixture("template_businesscard.odt")}, {"profession", "\"page_count\":1"}, {"Laugasson"}},
        {{"-j", fixture("template_inspiration.odp")}, {"\"title\":\"Inspiration\"", "\"page_count\":1"}, {}},
        {{"-t", fixture("template_diner.ods")}, {"Heading", "Column Header", "Text (Card)\tInput\t\tResult"}, {}},
    };
    expect_outputs(cases);
}

// The business card's logo is its page's one image, read from the package
// with its size from the PNG header.
TEST(OdfExtractE2e, TheBusinessCardLogoIsAPageImage) {
    auto opened = open_document(fixture("template_businesscard.odt"), core::default_open_options());
    ASSERT_TRUE(opened.ok()) << opened.error().text();
    auto images = opened.value().backend->page_images(0);
    ASSERT_TRUE(images.ok()) << images.error().text();
    ASSERT_EQ(images.value().size(), 1u);
    EXPECT_EQ(images.value()[0].format, core::ImageFormat::Png);
    EXPECT_EQ(images.value()[0].width, 500u);
    EXPECT_EQ(images.value()[0].height, 160u);
}

TEST(OdfExtractE2e, HostilePackagesEndWithTheirWarningOrError) {
    struct Case {
        std::vector<std::string> arguments;
        int exit_status;
        std::vector<std::string> out;
        std::vector<std::string> err;
    };
    const Case cases[] = {
        // Eight sheets of 1,048,576 x 16,384 repeated cells: the budget of
        // the document, in proportion to its 5 KB, stops the expansion in
        // the first sheet's rows and reading goes on.
        {{"-v", "-p", "1", "-O", "tsv", fixture("cells_budget.ods")},
         0,
         {"# Table 1 (page 1: S1, 1 columns, 100000 rows)\nx\nx\n"},
         {"cell budget (100000 cells, 268435456 bytes of text) exceeded, stopping expansion"}},
        // A few hundred bytes whose second row repeats a billion times, with
        // one cell or a billion: the rows that fit the budget are kept.
        {{"-v", "-O", "tsv", fixture("rows_repeated_1e9.ods")},
         0,
         {"(page 1: S, 1 columns, 100000 rows)", "canary cell\nY\nY\n"},
         {"exceeded, stopping expansion"}},
        {{"-v", "-j", fixture("grid_repeated_1e18.ods")},
         0,
         {"canary cell", "\"page_count\":1"},
         {"exceeded, stopping expansion"}},
        {{"-v", "-p", "8", fixture("cells_budget.ods")}, 0, {"# S8\n"}, {"exceeded, stopping expansion"}},
        {{"-v", "-p", "10000", "-j", fixture("slides_10001.odp")},
         0,
         {"\"page_count\":10000"},
         {"slide limit (10000) exceeded, truncating"}},
        {{"-v", "--max-pages", "1", fixture("slides_10001.odp")}, 0, {"Slide 1"}, {}},
        {{"-v", fixture("styles_50001.odt")},
         0,
         {"First styled paragraph", "Paragraph of the last style"},
         {"style definition limit (50000) exceeded, truncating"}},
        {{"-v", fixture("zip_bomb.odt")}, 1, {}, {"compression ratio"}},
        // An ODT mimetype over a spreadsheet body: the spreadsheet is read,
        // with a warning.
        {{"-v", "-t", fixture("kind_mismatch.odt")}, 0, {"Float\tPercent", "\t\tin C"}, {"zarn: warning: "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        RunOutput run = run_zarn(c.arguments);
        EXPECT_EQ(run.exit_status, c.exit_status) << run.err;
        expect_in_order(run.out, c.out);
        expect_in_order(run.err, c.err);
    }
}

}  // namespace odf_extract_test
}  // namespace zarn::app::testing
