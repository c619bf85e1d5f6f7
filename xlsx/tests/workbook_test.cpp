/*
 * Reads workbook XML held in strings and checks the sheet entries, the date1904 flag and the
 * warnings that come out of xlsx_read_workbook. The tests that expect success go through read_ok,
 * mostly with workbook_xml supplying the root element, and then look at the collector they passed
 * in if warnings matter. Malformed input calls the reader directly to inspect its error. The last
 * test is separate: it checks how xlsx_hyperlink_rels indexes a relationship list by id.
 */
#include "xlsx/src/workbook.h"

#include "xlsx/tests/xlsx_builder.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace zarn::xlsx {
namespace workbook_test {

using testing::to_bytes;
using testing::warning_texts;
using testing::workbook_xml;

// Does not look at the warnings itself, so a test that cares must check its sink. After a failed
// read the caller gets a default workbook and goes on.
XlsxWorkbook read_ok(std::string_view xml, core::DiagnosticsCollector& sink) {
    auto workbook = xlsx_read_workbook(to_bytes(xml), sink);
    EXPECT_TRUE(workbook.ok()) << (workbook.ok() ? "" : workbook.error().text());
    return workbook.ok() ? std::move(workbook).value() : XlsxWorkbook{};
}

TEST(XlsxWorkbook, SheetEntries) {
    core::DiagnosticsCollector sink;
    auto workbook = read_ok(workbook_xml("<sheets>"
                                         "<sheet name=\"One\" sheetId=\"1\" r:id=\"rId1\"/>"
                                         "<sheet name=\"Two &amp; a\" sheetId=\"9\" r:id=\"rId7\" state=\"hidden\"/>"
                                         "<sheet name=\"\"/>"
                                         "</sheets>"),
                            sink);
    // The fields are name, relationship id, sheet id and visibility. The third sheet shows that an
    // empty name is still a name: the entry is kept, with an empty relationship id and sheet id 0
    // for the absent attributes.
    const std::vector<SheetEntry> expected = {{"One", "rId1", 1, SheetVisibility::Visible},
                                              {"Two & a", "rId7", 9, SheetVisibility::Hidden},
                                              {"", "", 0, SheetVisibility::Visible}};
    EXPECT_EQ(workbook.sheets, expected);
    EXPECT_FALSE(workbook.date1904);
    EXPECT_TRUE(warning_texts(sink).empty());
}

TEST(XlsxWorkbook, NamesAreMatchedByLocalNameOnly) {
    core::DiagnosticsCollector sink;
    // Any prefix and namespace, no enclosing sheets element; the first of two
    // attributes with one local name counts.
    auto workbook = read_ok("<x:workbook xmlns:x=\"urn:a\" xmlns:q=\"urn:b\" xmlns:s=\"urn:c\">"
                            "<x:workbookPr q:date1904=\"1\"/>"
                            "<x:sheet x:name=\"A\" q:id=\"rId3\" s:id=\"rId4\" sheetId=\"2\"/>"
                            "</x:workbook>",
                            sink);
    // Both q:id and s:id have the local name "id"; q:id is written first, so rId3 is kept and rId4
    // ignored.
    EXPECT_EQ(workbook.sheets, (std::vector<SheetEntry>{{"A", "rId3", 2, SheetVisibility::Visible}}));
    EXPECT_TRUE(workbook.date1904);
}

TEST(XlsxWorkbook, Date1904Values) {
    struct Case {
        // Placed directly inside the workbook root; the empty string stands for a workbook without
        // a workbookPr element.
        const char* workbook_pr;
        bool date1904;
    };
    // Only "1" and "true" in any case turn the flag on; other text such as "yes" reads as false
    // without failing the part.
    const Case cases[] = {
        {"<workbookPr date1904=\"1\"/>", true},
        {"<workbookPr date1904=\"true\"/>", true},
        {"<workbookPr date1904=\"TRUE\"/>", true},
        {"<workbookPr date1904=\"True\"/>", true},
        {"<workbookPr date1904=\"0\"/>", false},
        {"<workbookPr date1904=\"false\"/>", false},
        {"<workbookPr date1904=\"yes\"/>", false},
        {"<workbookPr date1904=\"\"/>", false},
        {"<workbookPr/>", false},
        {"", false},
        // A later workbookPr overrides; one without the attribute keeps the flag.
        {"<workbookPr date1904=\"1\"/><workbookPr date1904=\"0\"/>", false},
        {"<workbookPr date1904=\"1\"/><workbookPr/>", true},
        {"<workbookPr date1904=\"1\"/><workbookPr defaultThemeVersion=\"1\"/>", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.workbook_pr);
        core::DiagnosticsCollector sink;
        EXPECT_EQ(read_ok(workbook_xml(c.workbook_pr), sink).date1904, c.date1904);
    }
}

TEST(XlsxWorkbook, SheetAttributeForms) {
    struct Case {
        // Pasted in after name="S", because a sheet without a name would be skipped and leave
        // nothing to check.
        const char* attributes;
        std::uint32_t sheet_id;
        SheetVisibility visibility;
    };
    // The whole id must be a number that fits 32 bits, so "7a", a lone "+" and 4294967296 give 0.
    // The state is matched without regard to case but not trimmed, so " hidden" falls back to
    // Visible, as unknown words do.
    const Case cases[] = {
        {"sheetId=\"+7\"", 7, SheetVisibility::Visible},
        {"sheetId=\"4294967295\"", 4294967295u, SheetVisibility::Visible},
        {"sheetId=\"-1\"", 0, SheetVisibility::Visible},
        {"sheetId=\"7a\"", 0, SheetVisibility::Visible},
        {"sheetId=\"\"", 0, SheetVisibility::Visible},
        {"sheetId=\"+\"", 0, SheetVisibility::Visible},
        {"sheetId=\"4294967296\"", 0, SheetVisibility::Visible},
        {"state=\"hidden\"", 0, SheetVisibility::Hidden},
        {"state=\"HIDDEN\"", 0, SheetVisibility::Hidden},
        {"state=\"veryhidden\"", 0, SheetVisibility::VeryHidden},
        {"state=\"VeryHidden\"", 0, SheetVisibility::VeryHidden},
        {"state=\"visible\"", 0, SheetVisibility::Visible},
        {"state=\"other\"", 0, SheetVisibility::Visible},
        {"state=\" hidden\"", 0, SheetVisibility::Visible},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        core::DiagnosticsCollector sink;
        auto workbook = read_ok(workbook_xml(std::string("<sheets><sheet name=\"S\" ") + c.attributes + "/></sheets>"),
                                sink);
        ASSERT_EQ(workbook.sheets.size(), 1u);
        EXPECT_EQ(workbook.sheets[0].sheet_id, c.sheet_id);
        EXPECT_EQ(workbook.sheets[0].visibility, c.visibility);
    }
}

TEST(XlsxWorkbook, VisibilityNames) {
    EXPECT_EQ(sheet_visibility_name(SheetVisibility::Visible), "Visible");
    EXPECT_EQ(sheet_visibility_name(SheetVisibility::Hidden), "Hidden");
    EXPECT_EQ(sheet_visibility_name(SheetVisibility::VeryHidden), "VeryHidden");
}

// Skipping depends on the attribute being absent, not on its value being empty.
TEST(XlsxWorkbook, SheetWithoutNameIsSkipped) {
    core::DiagnosticsCollector sink;
    auto workbook = read_ok(workbook_xml("<sheets><sheet sheetId=\"1\" r:id=\"rId1\"/>"
                                         "<sheet name=\"B\" r:id=\"rId2\"/><sheet/></sheets>"),
                            sink);
    ASSERT_EQ(workbook.sheets.size(), 1u);
    EXPECT_EQ(workbook.sheets[0].name, "B");
    // Two of the three sheets lack a name. Their equal warnings come out as one text with a repeat
    // count, although a valid sheet stands between them.
    EXPECT_EQ(warning_texts(sink), std::vector<std::string>{"XlsxMalformedWorkbook: sheet element missing name "
                                                            "attribute, skipping (repeated 2 times)"});
}

// Numbering starts at S0, so the thousandth sheet is S999.
std::string many_sheets(int count) {
    std::string sheets;
    for (int i = 0; i < count; ++i)
        sheets += "<sheet name=\"S" + std::to_string(i) + "\"/>";
    return sheets;
}

// The workbookPr after the sheets acts as a probe: its flag changes only if the reader got that
// far. With 1001 sheets the reader stops at S1000, so a later date1904="1" is not seen and the
// three further sheets add no second warning. Unnamed sheets are skipped before the count, so one
// of them followed by 1000 named sheets stays within the limit.
TEST(XlsxWorkbook, SheetLimitStopsReading) {
    const std::string limit = "ResourceLimit: workbook has more than 1000 sheets, truncating";
    const std::string unnamed = "XlsxMalformedWorkbook: sheet element missing name attribute, skipping";
    struct Case {
        const char* name;
        std::string content;
        std::size_t sheets;
        bool date1904;
        // Compared in order: in the last row the unnamed sheet is met before the one that goes
        // over the limit.
        std::vector<std::string> warnings;
    };
    const Case cases[] = {
        {"1,000 sheets are all kept", many_sheets(1000) + "<workbookPr date1904=\"1\"/>", 1000, true, {}},
        {"the 1,001st stops the part", many_sheets(1001) + "<workbookPr date1904=\"1\"/>" + many_sheets(3), 1000,
         false, {limit}},
        {"the date system seen before the stop stays",
         "<workbookPr date1904=\"1\"/>" + many_sheets(1001) + "<workbookPr date1904=\"0\"/>", 1000, true, {limit}},
        {"unnamed sheets do not count", "<sheet/>" + many_sheets(1000) + "<workbookPr date1904=\"1\"/>", 1000, true,
         {unnamed}},
        {"an unnamed sheet past the limit is only skipped", many_sheets(1000) + "<sheet/>" + many_sheets(1), 1000,
         false, {unnamed, limit}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        core::DiagnosticsCollector sink;
        auto workbook = read_ok(workbook_xml(c.content), sink);
        EXPECT_EQ(workbook.sheets.size(), c.sheets);
        // Shows that the first 1000 sheets are the ones kept, which the size alone would not.
        EXPECT_EQ(workbook.sheets.back().name, "S999");
        EXPECT_EQ(workbook.date1904, c.date1904);
        EXPECT_EQ(warning_texts(sink), c.warnings);
    }
}

TEST(XlsxWorkbook, UnreadableXmlFailsWithItsStep) {
    struct Case {
        std::string xml;
        std::string prefix;
    };
    // The byte C3 starts a two-byte UTF-8 sequence that "<" cannot complete, so creating the
    // reader already fails. The other rows are valid text with broken markup, a cut closing tag
    // and an unquoted attribute value, and fail during reading.
    const Case cases[] = {
        {"<workbook>\xc3</workbook>", "creating XML reader for workbook: XML error: "},
        {"<workbook><sheets></workbook", "reading workbook XML: XML error: "},
        {"<workbook><sheet name=a/></workbook>", "reading workbook XML: XML error: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        core::DiagnosticsCollector sink;
        auto workbook = xlsx_read_workbook(to_bytes(c.xml), sink);
        ASSERT_FALSE(workbook.ok());
        EXPECT_TRUE(workbook.error().text().starts_with(c.prefix)) << workbook.error().text();
    }
}

TEST(XlsxHyperlinkRels, HyperlinksByIdLaterWins) {
    const std::string hyperlink = std::string(testing::office_relationships) + "hyperlink";
    const std::string strict_hyperlink = std::string(testing::strict_office_relationships) + "hyperlink";
    const std::string drawing = std::string(testing::office_relationships) + "drawing";
    const std::vector<containers::Relationship> rels = {
        {"rId1", hyperlink, "https://first.example/", true},
        {"rId2", drawing, "../drawings/drawing1.xml", false},
        {"rId1", hyperlink, "https://second.example/", true},
        {"rId3", strict_hyperlink, "https://strict.example/", true},
        {"rId4", hyperlink, "#Sheet2!A1", false},
    };
    // The map holds pointers into rels, so rels must stay alive and unchanged while links is used.
    const auto links = xlsx_hyperlink_rels(rels);
    // Five relationships give three links: the drawing is left out and the two rId1 entries share
    // one key.
    ASSERT_EQ(links.size(), 3u);
    // The address is compared, not just the target, and it must be the later rId1 entry at index
    // 2.
    EXPECT_EQ(links.at("rId1"), &rels[2]);
    EXPECT_EQ(links.at("rId3"), &rels[3]);
    // A target inside the workbook counts as well; being external is not required.
    EXPECT_EQ(links.at("rId4"), &rels[4]);
    EXPECT_FALSE(links.contains("rId2"));
    EXPECT_TRUE(xlsx_hyperlink_rels({}).empty());
}

}  // namespace workbook_test
}  // namespace zarn::xlsx
