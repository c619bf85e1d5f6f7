/*
 * Builds small workbooks in memory, opens each with xlsx_open and checks the XlsxDocument or the
 * error that comes back, together with the warnings collected on the way. A test shapes a MiniXlsx
 * by setting or removing parts and relationships, open() turns it into bytes and reads them, and
 * the checks then compare sheet bytes, relationships, pictures and properties by workbook
 * position. Together the tests draw the line between what stops an open, such as a broken workbook
 * part, and what costs a single part and a warning, such as a worksheet the package lacks.
 * Worksheet bytes are compared unparsed, since opening leaves them as they are.
 */
#include "xlsx/src/document.h"

#include "xlsx/tests/xlsx_builder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace zarn::xlsx {
namespace open_test {

using testing::MiniXlsx;
using testing::office_relationship;
using testing::relationship;
using testing::sheet_data_xml;
using testing::sst_xml;
using testing::to_bytes;
using testing::warning_texts;
using testing::workbook_xml;

// The outcome of one open: the result, good or failed, and the warnings as text in the order they
// were collected. Tests unpack it with a structured binding, so the order of the two fields
// matters.
struct Opened {
    core::Result<XlsxDocument> document;
    std::vector<std::string> warnings;
};

// Each call makes its own collector, so the warnings of one table case cannot show up in the next.
Opened open(const MiniXlsx& xlsx) {
    auto sink = std::make_shared<core::DiagnosticsCollector>();
    auto document = xlsx_open(xlsx.bytes(), sink);
    // The warnings are turned into text after xlsx_open has returned, so they cover the whole
    // open, including one that failed.
    return {std::move(document), warning_texts(*sink)};
}

// Gives assertions something to print. error() is reached when the result is not ok, so a
// successful result can be passed too and reads "opened".
std::string error_text(const core::Result<XlsxDocument>& document) {
    return document.ok() ? "opened" : document.error().text();
}

// Copies the stored bytes of one sheet into a string for comparison. The index is the zero-based
// place in the workbook, while MiniXlsx::sheet counts from 1: what sheet(2, ...) writes is read
// here with index 1. There is no range check, so a test must first know that the document opened
// with enough sheets.
std::string sheet_text(const XlsxDocument& document, std::size_t index) {
    const auto& bytes = document.sheet_data[index];
    return std::string(bytes.begin(), bytes.end());
}

TEST(XlsxOpen, MinimalWorkbook) {
    MiniXlsx xlsx = MiniXlsx::with_sheets(2);
    xlsx.sheet(2, sheet_data_xml("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"));
    auto [document, warnings] = open(xlsx);
    ASSERT_TRUE(document.ok()) << error_text(document);
    const XlsxDocument& workbook = document.value();
    // The expected entries list name, relationship id, sheet id and visibility, in workbook order.
    // A sheet without a state attribute counts as visible.
    EXPECT_EQ(workbook.sheets, (std::vector<SheetEntry>{{"Sheet1", "rId1", 1, SheetVisibility::Visible},
                                                        {"Sheet2", "rId2", 2, SheetVisibility::Visible}}));
    EXPECT_FALSE(workbook.date1904);
    // The part comes back byte for byte, which shows that opening copies worksheet XML and does
    // not rewrite it.
    EXPECT_EQ(sheet_text(workbook, 0), sheet_data_xml(""));
    EXPECT_EQ(sheet_text(workbook, 1), sheet_data_xml("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"));
    // Every sheet gets a relationship list even when it has none, so one index serves sheets,
    // sheet_data, sheet_rels and sheet_cache alike.
    EXPECT_EQ(workbook.sheet_rels, (std::vector<std::vector<containers::Relationship>>(2)));
    ASSERT_EQ(workbook.sheet_cache.size(), 2u);
    // The cache has a slot per sheet but both are empty: worksheets are parsed on loading, not on
    // opening.
    EXPECT_FALSE(workbook.sheet_cache[0] || workbook.sheet_cache[1]);
    // Without shared strings, styles or core properties: all empty, no warning.
    EXPECT_TRUE(workbook.shared_strings.strings.empty());
    EXPECT_TRUE(workbook.shared_string_texts.empty());
    EXPECT_TRUE(workbook.styles.xf_num_fmt_ids.empty() && workbook.styles.fonts.empty() &&
                workbook.styles.num_fmts.empty());
    // Without core properties the metadata holds nothing but the page count, and each sheet counts
    // as one page.
    EXPECT_EQ(workbook.metadata, core::metadata_with_page_count(2));
    EXPECT_EQ(xlsx_metadata(workbook), workbook.metadata);
    EXPECT_NE(workbook.diagnostics, nullptr);
    EXPECT_TRUE(warnings.empty());
}

TEST(XlsxOpen, SharedStringsAndTheirTexts) {
    MiniXlsx xlsx = MiniXlsx::with_sheets(1);
    // The second entry has two runs, "ri" and "ch", the latter bold. Its plain text must be the
    // joined "rich", with the formatting gone.
    xlsx.shared_strings(sst_xml("<si><t>plain</t></si><si><r><t>ri</t></r><r><rPr><b/></rPr><t>ch</t></r></si>"));
    auto [document, warnings] = open(xlsx);
    ASSERT_TRUE(document.ok()) << error_text(document);
    EXPECT_EQ(document.value().shared_strings.strings.size(), 2u);
    EXPECT_EQ(document.value().shared_string_texts, (std::vector<std::string_view>{"plain", "rich"}));
    // The texts view the table's store, which moves with the document.
    XlsxDocument moved = std::move(document).value();
    // A view into characters kept inside a moved object, as std::string does with short strings,
    // would dangle here. Comparing again after the move catches a store that changes the address
    // of its characters.
    EXPECT_EQ(moved.shared_string_texts, (std::vector<std::string_view>{"plain", "rich"}));
    EXPECT_TRUE(warnings.empty());
}

TEST(XlsxOpen, PartsFoundThroughTheirRelationships) {
    // A workbook outside xl/ with an absolute target, its sheets named by
    // relative, absolute and "../" targets, and the shared strings by a
    // strict relationship type.
    MiniXlsx xlsx;
    xlsx.workbook_part = "book/main.xml";
    // The leading slash makes the target count from the package root, so it names the part
    // book/main.xml.
    xlsx.package_rels.push_back(relationship("rId9", std::string(testing::strict_office_relationships) +
                                                         "officeDocument",
                                             "/book/main.xml"));
    // Relative targets start from the folder of the workbook part: "sheets/one.xml" becomes
    // book/sheets/one.xml, "../top.xml" becomes top.xml and "./strings.xml" becomes
    // book/strings.xml. The absolute "/elsewhere/two.xml" ignores that folder. A chartsheet is
    // found in the same way as a worksheet.
    xlsx.workbook_rels = {office_relationship("a", "worksheet", "sheets/one.xml"),
                          office_relationship("b", "chartsheet", "/elsewhere/two.xml"),
                          office_relationship("c", "worksheet", "../top.xml"),
                          relationship("s", std::string(testing::strict_office_relationships) + "sharedStrings",
                                       "./strings.xml")};
    xlsx.set("book/main.xml", workbook_xml("<sheets><sheet name=\"One\" r:id=\"a\"/><sheet name=\"Two\" r:id=\"b\"/>"
                                           "<sheet name=\"Top\" r:id=\"c\"/></sheets>"));
    // The bodies are plain words and not worksheet XML. That works because opening does not parse
    // them, and it shows at once which part ended up at which index.
    xlsx.set("book/sheets/one.xml", "one");
    xlsx.set("elsewhere/two.xml", "two");
    xlsx.set("top.xml", "top");
    xlsx.set("book/strings.xml", sst_xml("<si><t>s</t></si>"));
    auto [document, warnings] = open(xlsx);
    ASSERT_TRUE(document.ok()) << error_text(document);
    EXPECT_EQ(sheet_text(document.value(), 0), "one");
    EXPECT_EQ(sheet_text(document.value(), 1), "two");
    EXPECT_EQ(sheet_text(document.value(), 2), "top");
    EXPECT_EQ(document.value().shared_string_texts, std::vector<std::string_view>{"s"});
    EXPECT_TRUE(warnings.empty());
}

TEST(XlsxOpen, SheetRelationshipsAreCopied) {
    MiniXlsx xlsx = MiniXlsx::with_sheets(2);
    const std::string hyperlink = std::string(testing::office_relationships) + "hyperlink";
    const std::string drawing = std::string(testing::office_relationships) + "drawing";
    // The first target is written with "&amp;" and must come back as "&", since XML escapes are
    // decoded. Its "External" mode becomes the true flag in the expected entry. The drawing target
    // stays "../drawings/drawing1.xml": the list keeps targets as written and leaves resolving
    // them to the reader.
    xlsx.sheet_relationships(2, relationship("rId1", hyperlink, "https://example.com/?a=1&amp;b=2", "External") +
                                    relationship("rId2", drawing, "../drawings/drawing1.xml"));
    auto [document, warnings] = open(xlsx);
    ASSERT_TRUE(document.ok()) << error_text(document);
    const std::vector<containers::Relationship> expected = {
        {"rId1", hyperlink, "https://example.com/?a=1&b=2", true},
        {"rId2", drawing, "../drawings/drawing1.xml", false},
    };
    // The relationships were given to sheet number 2, so index 0 stays empty and index 1 holds
    // them in file order.
    EXPECT_TRUE(document.value().sheet_rels[0].empty());
    EXPECT_EQ(document.value().sheet_rels[1], expected);
}

// The image parts of each sheet's drawings, each part read once for the
// workbook; a part the package lacks is a warning and no picture.
TEST(XlsxOpen, DrawingPicturesPerSheet) {
    MiniXlsx xlsx = MiniXlsx::with_sheets(3);
    xlsx.sheet_relationships(1, office_relationship("rId1", "drawing", "../drawings/drawing1.xml"));
    // The second sheet names drawing2 twice, with a drawing that does not exist in between; the
    // third sheet gets no drawing at all.
    xlsx.sheet_relationships(2, office_relationship("rId1", "drawing", "../drawings/drawing2.xml") +
                                    office_relationship("rId2", "drawing", "../drawings/gone.xml") +
                                    office_relationship("rId3", "drawing", "../drawings/drawing2.xml"));
    xlsx.set("xl/drawings/drawing1.xml", "<xdr:wsDr/>");
    xlsx.set("xl/drawings/_rels/drawing1.xml.rels",
             testing::relationships_xml(office_relationship("rId1", "image", "../media/image1.png") +
                                        office_relationship("rId2", "image", "../media/image2.gif")));
    xlsx.set("xl/drawings/drawing2.xml", "<xdr:wsDr/>");
    // This drawing names a missing image first and then image1 twice, an image the first sheet
    // already uses.
    xlsx.set("xl/drawings/_rels/drawing2.xml.rels",
             testing::relationships_xml(office_relationship("rId1", "image", "../media/missing.png") +
                                        office_relationship("rId2", "image", "../media/image1.png") +
                                        office_relationship("rId3", "image", "../media/image1.png")));
    xlsx.set("xl/media/image1.png", "PNG1");
    xlsx.set("xl/media/image2.gif", "GIF2");
    auto [document, warnings] = open(xlsx);
    ASSERT_TRUE(document.ok()) << error_text(document);
    const XlsxPictures& pictures = document.value().pictures;
    // image1 is reached from both sheets and image2 from one, yet two images are stored: a part
    // already read is used again.
    ASSERT_EQ(pictures.images.size(), 2u);
    EXPECT_EQ(std::string(pictures.images[0].begin(), pictures.images[0].end()), "PNG1");
    EXPECT_EQ(std::string(pictures.images[1].begin(), pictures.images[1].end()), "GIF2");
    // Each inner list holds indexes into images. The first sheet shows image1 and image2, so {0,
    // 1}. The second reaches image1 through two relationships of a drawing that is itself named
    // twice, and still lists it once, so {0}. The third has no pictures but keeps its empty list,
    // so the outer index still matches the sheet.
    EXPECT_EQ(pictures.sheet_images, (std::vector<std::vector<std::size_t>>{{0, 1}, {0}, {}}));
    // Although drawing2 is named twice, its missing image is reported once. The order follows the
    // relationships of the second sheet: drawing2 comes before gone.xml.
    ASSERT_EQ(warnings.size(), 2u);
    // The text after the colon comes from the layer that reads parts, so the test fixes the
    // beginning alone.
    EXPECT_TRUE(warnings[0].starts_with("XlsxImageMissing: could not read image part /xl/media/missing.png: "))
        << warnings[0];
    EXPECT_EQ(warnings[1], "XlsxImageMissing: drawing part /xl/drawings/gone.xml not found");
}

TEST(XlsxOpen, SheetWithoutRelationshipIsKeptEmpty) {
    MiniXlsx xlsx = MiniXlsx::with_sheets(2);
    // Four sheets are listed while the builder made relationships for two, rId1 and rId2. "Lost"
    // refers to an id that does not exist and "NoId" has no id; "B" comes after both and must
    // still be found.
    xlsx.set("xl/workbook.xml",
             workbook_xml("<sheets><sheet name=\"A\" r:id=\"rId1\"/><sheet name=\"Lost\" r:id=\"rId7\"/>"
                          "<sheet name=\"NoId\"/><sheet name=\"B\" r:id=\"rId2\"/></sheets>"));
    xlsx.sheet_relationships(1, office_relationship("rId1", "hyperlink", "https://example.com/", "External"));
    auto [document, warnings] = open(xlsx);
    ASSERT_TRUE(document.ok()) << error_text(document);
    const XlsxDocument& workbook = document.value();
    // A sheet that cannot be found keeps its place. Were it skipped, "B" would move from index 3
    // to 1 and each later index would point at the wrong sheet.
    ASSERT_EQ(workbook.sheets.size(), 4u);
    // The page count follows the sheets listed in the workbook, including those left without data.
    EXPECT_EQ(workbook.metadata.page_count, 4u);
    EXPECT_EQ(workbook.sheet_cache.size(), 4u);
    EXPECT_EQ(workbook.sheet_data.size(), 4u);
    EXPECT_EQ(workbook.sheet_rels.size(), 4u);
    EXPECT_EQ(workbook.sheet_rels[0].size(), 1u);
    EXPECT_TRUE(workbook.sheet_data[1].empty() && workbook.sheet_rels[1].empty());
    EXPECT_TRUE(workbook.sheet_data[2].empty() && workbook.sheet_rels[2].empty());
    EXPECT_EQ(sheet_text(workbook, 3), sheet_data_xml(""));
    // A missing r:id is reported as an empty id, hence "(r:id=)". The warnings come in workbook
    // order.
    EXPECT_EQ(warnings, (std::vector<std::string>{
                            "XlsxMissingSheetRel: no relationship found for sheet 'Lost' (r:id=rId7)",
                            "XlsxMissingSheetRel: no relationship found for sheet 'NoId' (r:id=)",
                        }));
}

TEST(XlsxOpen, SheetFoundByIdWhateverItsType) {
    MiniXlsx xlsx = MiniXlsx::with_sheets(1);
    // Two relationships share the id rId1, and the first one points to the real sheet but has the
    // type of an image. The lookup takes the first match by id and ignores the type. Picking the
    // worksheet entry instead would lead to other.xml, which the test never adds, and the sheet
    // text would not match.
    xlsx.workbook_rels = {office_relationship("rId1", "image", "worksheets/sheet1.xml"),
                          office_relationship("rId1", "worksheet", "worksheets/other.xml")};
    auto [document, warnings] = open(xlsx);
    ASSERT_TRUE(document.ok()) << error_text(document);
    EXPECT_EQ(sheet_text(document.value(), 0), sheet_data_xml(""));
}

TEST(XlsxOpen, CoreProperties) {
    // One workbook with the title and the exact warnings expected from it; an empty warnings list
    // means that none may appear.
    struct Case {
        const char* name;
        MiniXlsx xlsx;
        std::optional<std::string> title;
        std::vector<std::string> warnings;
    };
    MiniXlsx with_core = MiniXlsx::with_sheets(3);
    with_core.core_properties(testing::core_properties_xml("Budget", "Ann"));
    MiniXlsx missing_part = MiniXlsx::with_sheets(3);
    // The first call adds the part together with its relationship, and remove then takes the part
    // alone away, which leaves a relationship that points nowhere.
    missing_part.core_properties("").remove("docProps/core.xml");
    MiniXlsx unreadable = MiniXlsx::with_sheets(3);
    // The XML stops inside the title. Unlike a broken workbook part this does not fail the open:
    // the title stays unset, with no warning.
    unreadable.core_properties("<cp:coreProperties><dc:title>x");
    const Case cases[] = {
        {"present", with_core, "Budget", {}},
        {"no relationship", MiniXlsx::with_sheets(3), std::nullopt, {}},
        {"relationship to a missing part", missing_part, std::nullopt,
         {"XlsxMetadataReadFailed: could not read docProps/core.xml: OPC error: part not found: docProps/core.xml, "
          "using defaults"}},
        {"malformed XML is not an error", unreadable, std::nullopt, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto [document, warnings] = open(c.xlsx);
        ASSERT_TRUE(document.ok()) << error_text(document);
        EXPECT_EQ(document.value().metadata.title, c.title);
        // The count of 3 must hold in every case, because it comes from the sheets and not from
        // the properties part.
        EXPECT_EQ(document.value().metadata.page_count, 3u);
        EXPECT_EQ(warnings, c.warnings);
    }
}

TEST(XlsxOpen, Date1904AndVisibilityFromTheWorkbook) {
    MiniXlsx xlsx = MiniXlsx::with_sheets(1);
    // The sheet is the first in the workbook but carries sheetId 4. The expected entry has 4, so
    // the id is read from the attribute and not counted from the position.
    xlsx.set("xl/workbook.xml",
             workbook_xml("<workbookPr date1904=\"true\"/><sheets>"
                          "<sheet name=\"H\" sheetId=\"4\" r:id=\"rId1\" state=\"veryHidden\"/></sheets>"));
    auto [document, warnings] = open(xlsx);
    ASSERT_TRUE(document.ok()) << error_text(document);
    EXPECT_TRUE(document.value().date1904);
    EXPECT_EQ(document.value().sheets,
              (std::vector<SheetEntry>{{"H", "rId1", 4, SheetVisibility::VeryHidden}}));
}

TEST(XlsxOpen, FailuresNameTheirStep) {
    // One failing workbook with the steps that must be named around the error, and the message
    // itself. An empty contexts list means that the error carries no step at all.
    struct Case {
        const char* name;
        MiniXlsx xlsx;
        std::vector<std::string> contexts;  // innermost first
        std::string message;                // exact, or its beginning when it ends in "..."
    };
    MiniXlsx no_workbook_rel = MiniXlsx::with_sheets(1);
    // The target is right but the type is "styles". The workbook is looked up by relationship
    // type, so it is not found and the open fails.
    no_workbook_rel.package_rels = {office_relationship("rId1", "styles", "xl/workbook.xml")};
    MiniXlsx no_workbook = MiniXlsx::with_sheets(1);
    // The relationship stays while the part goes. For a worksheet that is a warning, but nothing
    // can be opened without the workbook part, so here it is an error.
    no_workbook.remove("xl/workbook.xml");
    MiniXlsx bad_workbook = MiniXlsx::with_sheets(1);
    bad_workbook.set("xl/workbook.xml", "<workbook><sheets></workbook");
    MiniXlsx bad_utf8_workbook = MiniXlsx::with_sheets(1);
    // The byte 0xFF never occurs in valid UTF-8. It fails while the XML reader is being created,
    // one step before the tag errors of the previous workbook. In the literal the hex escape ends
    // at "<", which is not a hex digit.
    bad_utf8_workbook.set("xl/workbook.xml", "<workbook>\xff</workbook>");
    MiniXlsx bad_strings = MiniXlsx::with_sheets(1);
    // A shared strings part that is there but broken stops the open, whereas one that is missing
    // costs a warning.
    bad_strings.shared_strings("<sst><si><t>a</t></si");
    MiniXlsx bad_styles = MiniXlsx::with_sheets(1);
    bad_styles.styles("<styleSheet><numFmts>\xff</numFmts></styleSheet>");
    const Case cases[] = {
        {"no officeDocument relationship", no_workbook_rel, {}, "XLSX missing officeDocument relationship"},
        {"workbook part missing", no_workbook, {"reading workbook.xml"},
         "OPC error: part not found: xl/workbook.xml"},
        {"workbook malformed", bad_workbook, {"reading workbook XML", "parsing workbook.xml"}, "XML error: ..."},
        {"workbook not UTF-8", bad_utf8_workbook, {"creating XML reader for workbook", "parsing workbook.xml"},
         "XML error: ..."},
        {"shared strings malformed", bad_strings, {"reading shared strings XML", "parsing shared strings"},
         "XML error: ..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto [document, warnings] = open(c.xlsx);
        ASSERT_FALSE(document.ok());
        EXPECT_EQ(document.error().context(), c.contexts);
        // Three characters are cut from a message that ends in dots, so "XML error: ..." is
        // compared as the prefix "XML error: ". This keeps the XML library's own wording out of
        // the test.
        if (c.message.ends_with("..."))
            EXPECT_TRUE(document.error().message().starts_with(c.message.substr(0, c.message.size() - 3)))
                << document.error().message();
        else
            EXPECT_EQ(document.error().message(), c.message);
    }
    // Whatever the styles reader's own message, the step is named last.
    auto [document, warnings] = open(bad_styles);
    ASSERT_FALSE(document.ok());
    // This has to stop the test when the list is empty, because calling back() on an empty vector
    // is undefined.
    ASSERT_FALSE(document.error().context().empty());
    // Contexts run from the innermost outwards, so the last one is the outermost step.
    EXPECT_EQ(document.error().context().back(), "parsing styles.xml");
}

// A relationship to a part the package does not hold (writers leave them
// behind) costs that part alone: a warning, and every sheet that is there
// is read.
TEST(XlsxOpen, MissingPartsAreWarnings) {
    MiniXlsx xlsx = MiniXlsx::with_sheets(3);
    xlsx.sheet(1, sheet_data_xml("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>kept</t></is></c></row>"));
    // Adding the part and removing it again leaves its relationship in place, which is the state
    // under test; the styles and the second sheet are treated alike.
    xlsx.shared_strings("").remove("xl/sharedStrings.xml");
    xlsx.styles("").remove("xl/styles.xml");
    xlsx.remove("xl/worksheets/sheet2.xml");
    auto [document, warnings] = open(xlsx);
    ASSERT_TRUE(document.ok()) << error_text(document);
    const XlsxDocument& workbook = document.value();
    ASSERT_EQ(workbook.sheet_data.size(), 3u);
    EXPECT_EQ(sheet_text(workbook, 0),
              sheet_data_xml("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>kept</t></is></c></row>"));
    // The second sheet has a relationship but no part. It ends up as empty as a sheet without a
    // relationship, though the warning is of another kind.
    EXPECT_TRUE(workbook.sheet_data[1].empty() && workbook.sheet_rels[1].empty());
    EXPECT_EQ(sheet_text(workbook, 2), sheet_data_xml(""));
    EXPECT_TRUE(workbook.shared_strings.strings.empty());
    // The whole list is compared, so the order counts as well: shared strings, then styles, then
    // the sheets.
    EXPECT_EQ(warnings,
              (std::vector<std::string>{
                  "XlsxMissingPart: shared strings part /xl/sharedStrings.xml not found, string cells that refer to "
                  "it stay empty",
                  "XlsxMissingPart: styles part /xl/styles.xml not found, cells keep the default formats",
                  "XlsxMissingPart: part /xl/worksheets/sheet2.xml of sheet 'Sheet2' not found, sheet left empty",
              }));
}

TEST(XlsxOpen, NotAPackage) {
    auto sink = std::make_shared<core::DiagnosticsCollector>();
    // Empty input and input that is no archive must both fail with an error that names the same
    // step.
    for (std::string_view input : {"", "not a zip at all"}) {
        auto document = xlsx_open(to_bytes(input), sink);
        ASSERT_FALSE(document.ok());
        EXPECT_TRUE(document.error().text().starts_with("opening XLSX as OPC package: ")) << document.error().text();
    }
    // A ZIP without [Content_Types].xml is not a package either.
    const auto zip = containers::testing::build_zip({containers::testing::stored_entry("a.xml", "<a/>")});
    auto document = xlsx_open(zip, sink);
    ASSERT_FALSE(document.ok());
    EXPECT_TRUE(document.error().text().starts_with("opening XLSX as OPC package: OPC error: "))
        << document.error().text();
}

}  // namespace open_test
}  // namespace zarn::xlsx
