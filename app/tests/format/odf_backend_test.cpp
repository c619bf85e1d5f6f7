/*
 * Checks the ODF backend on documents built in memory and, at the end, on small ZIP packages that
 * go through the real openers. The body a document holds, be it text, sheets or slides, decides
 * the page count and the wording of range errors, while the format is simply the one that was
 * asked for. with_body and two_sheets supply the documents. Conversion uses a backend up, so each
 * case makes its own.
 */
#include "app/src/format/adapters/odf_backend.h"

#include "app/src/format/open.h"
#include "containers/tests/zip/zip_builder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zarn::app {
namespace odf_backend_test {

// Each document gets the same three images, so a page that shows the package's whole list can be
// told from one that shows only its own pictures.
odf::OdfDocument with_body(odf::OdfBody body) {
    odf::OdfDocument document;
    document.body = std::move(body);
    core::PageImage image;
    image.data = {1, 2, 3};
    document.images = {image, image, image};
    return document;
}

odf::OdfDocument two_sheets() {
    odf::OdsSheet sheet;
    odf::OdsRow row;
    // The row is filled before it is added, because push_back stores a copy and later cells would
    // not reach the sheet.
    odf::ods_add_cell(sheet, row, odf::OdsCellContent{"x"}, 0, 1);
    sheet.rows.push_back(row);
    return with_body(std::vector<odf::OdsSheet>{sheet, sheet});
}

// The range check names pages by what the package holds, whatever format
// the backend answers; the text document's page shows the package's whole
// image list, a sheet or slide only the pictures it names (none here).
TEST(OdfBackend, PagesFollowTheBodyAndTheFormatTheRequest) {
    // page_images defaults to 0, so only the text case, whose page lists all three images, has to
    // set it.
    struct Case {
        const char* name;
        odf::OdfDocument document;
        core::Format format;
        std::uint64_t pages;
        std::string past;  // the failure for the first index past the end
        std::size_t page_images = 0;
    };
    // Two cases pair a body with a foreign format on purpose: three slides opened as ODT must
    // still fail with "slide index 3", not "page index 3". The list is not const because the loop
    // moves each document out.
    Case cases[] = {
        {"text opened as ODS", with_body(odf::OdtBody{}), core::Format::Ods, 1,
         "opening page 1: page index 1 out of range (document has 1 pages)", 3},
        {"sheets", two_sheets(), core::Format::Ods, 2,
         "opening sheet 2: sheet index 2 out of range (document has 2 sheets)"},
        {"slides opened as ODT", with_body(std::vector<odf::OdpSlide>(3)), core::Format::Odt, 3,
         "opening slide 3: slide index 3 out of range (document has 3 slides)"},
        {"no slides", with_body(std::vector<odf::OdpSlide>{}), core::Format::Odp, 0,
         "opening slide 0: slide index 0 out of range (document has 0 slides)"},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        OdfBackend backend(std::move(c.document), c.format);
        EXPECT_EQ(backend.format(), c.format);
        EXPECT_EQ(backend.page_count(), c.pages);
        EXPECT_EQ(backend.metadata().page_count, c.pages);
        EXPECT_FALSE(backend.is_encrypted());
        // Every valid index must answer. Without slides the loop does not run, and index 0 is
        // already the first one past the end.
        for (std::uint64_t page = 0; page < c.pages; ++page) {
            ASSERT_TRUE(backend.page_images(page).ok());
            EXPECT_EQ(backend.page_images(page).value().size(), c.page_images);
            EXPECT_TRUE(backend.page_text(page).ok());
        }
        // With indices from 0, the page count itself is the first bad index. All five operations
        // must give the same text, so they have to share one range check and wording.
        EXPECT_EQ(backend.page_text(c.pages).error().text(), c.past);
        EXPECT_EQ(backend.page_lines(c.pages).error().text(), c.past);
        EXPECT_EQ(backend.page_spans(c.pages).error().text(), c.past);
        EXPECT_EQ(backend.page_tables(c.pages).error().text(), c.past);
        EXPECT_EQ(backend.page_images(c.pages).error().text(), c.past);
    }
}

// Any selected sheet converts the whole workbook; a selection past every
// sheet gives the metadata alone.
TEST(OdfBackend, SelectionConvertsItsSheets) {
    struct Case {
        const char* name;
        std::vector<std::uint64_t> pages;
        std::size_t blocks;  // a table per sheet, page breaks between
    };
    // Two selected sheets give 3 blocks, table, page break, table, while one sheet gives its table
    // without a break. Indices past the end select nothing here and are not an error.
    const Case cases[] = {
        {"second sheet", {1}, 1},
        {"both sheets", {0, 1}, 3},
        {"past the last sheet", {2, 5}, 0},
        {"empty selection", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        core::OpenOptions options = core::default_open_options();
        options.pages = c.pages;
        // into_document can be called on an rvalue only, hence the temporary backend built anew
        // for each case.
        auto document = OdfBackend(two_sheets(), core::Format::Ods).into_document(options);
        ASSERT_TRUE(document.ok()) << document.error().text();
        EXPECT_EQ(document.value().content.size(), c.blocks);
        // The count is that of the workbook, so it stays 2 whatever was selected.
        EXPECT_EQ(document.value().metadata.page_count, 2u);
    }
}

// The options' flags strip the presentation layer and the relationships.
TEST(OdfBackend, PartFlags) {
    // A run with a link is what gives the document a relationship; without it the flag would make
    // no visible difference.
    odf::OdtRun linked;
    linked.text = "link";
    linked.link = "http://a";
    odf::OdtBody body;
    body.blocks.push_back(odf::OdtParagraph{{linked}, std::nullopt, 0});
    for (const bool keep : {true, false}) {
        SCOPED_TRACE(keep);
        core::OpenOptions options = core::default_open_options();
        options.relationships = keep;
        // The body is passed as a copy because both rounds of the loop need it.
        auto document = OdfBackend(with_body(body), core::Format::Odt).into_document(options);
        ASSERT_TRUE(document.ok()) << document.error().text();
        // When switched off, the relationships are absent altogether, not present and empty.
        EXPECT_EQ(document.value().relationships.has_value(), keep);
    }
}

// The three formats reach the one reader; its failure comes under the
// opener's context.
TEST(OdfBackend, OpenersReachTheReader) {
    // The mimetype entry says text while content.xml holds a spreadsheet. Opening succeeds for all
    // three formats, so neither the declared type nor the requested format has to match the body.
    const auto package = containers::testing::build_zip(
        {containers::testing::stored_entry("mimetype", "application/vnd.oasis.opendocument.text"),
         containers::testing::stored_entry(
             "content.xml", "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\">"
                            "<office:body><office:spreadsheet/></office:body></office:document-content>")});
    for (const core::Format format : {core::Format::Odt, core::Format::Ods, core::Format::Odp}) {
        auto opened = open_format_bytes(format, package, core::default_open_options());
        ASSERT_TRUE(opened.ok()) << opened.error().text();
        EXPECT_EQ(opened.value()->format(), format);
        EXPECT_EQ(opened.value()->page_count(), 0u);  // a spreadsheet without sheets
    }
    // A valid archive with no entries, so opening gets as far as looking for content.xml and fails
    // there.
    const std::vector<std::uint8_t> empty_zip = containers::testing::build_zip({});
    auto failed = open_format_bytes(core::Format::Odp, empty_zip, core::default_open_options());
    ASSERT_FALSE(failed.ok());
    // The part before the colon is the opener's context and names the requested format; the rest
    // is the reader's own message.
    EXPECT_EQ(failed.error().text(), "opening ODP: ODF archive missing content.xml");
}

}  // namespace odf_backend_test
}  // namespace zarn::app
