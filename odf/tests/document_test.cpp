/*
 * Opens ODF packages made up in the tests and checks which body gets read, what is reported on the
 * way, and which faults stop the opening. Tables of package entries go through open_entries, which
 * gives back both the result and the warnings, so a row can state the two together. A fault in
 * content.xml or in the ZIP container fails the opening, while an unreadable mimetype, meta.xml or
 * styles.xml lets the document open. Bytes that are no ZIP archive go to open_odf directly.
 */
#include "odf/src/document.h"

#include "odf/tests/odf_package.h"
#include "odf/tests/odf_xml.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zarn::odf {
namespace document_test {

using testing::build_package;
using testing::odp_type;
using testing::ods_type;
using testing::odt_type;
using testing::package_content_xml;
using testing::package_entry;
using testing::package_manifest_xml;
using testing::TestEntry;
using testing::unreadable_entry;
using testing::warning_kinds;

// Smallest content.xml for each body kind: one empty body element, so a row that uses it tests
// only the choice of body and not the reading of its contents.
const std::string text_body = package_content_xml("<office:text/>");
const std::string sheet_body = package_content_xml("<office:spreadsheet/>");
const std::string slide_body = package_content_xml("<office:presentation/>");

using Opened = testing::OpenedPackage;
using testing::open_entries;

// The kind comes from the mimetype, then the manifest, then content.xml;
// the body found in content.xml is what is read, and a package that says
// otherwise is reported.
TEST(OpenOdf, BodyKindAndDetection) {
    // Put in both the mimetype and the manifest, so that neither settles the kind and the row gets
    // as far as content.xml. The row expects no warning for that.
    const std::string odt_template = std::string(odt_type) + "-template";
    struct Case {
        const char* name;
        std::vector<TestEntry> entries;
        OdfKind kind;
        std::vector<std::string> warnings;
        std::string last_message;  // of the last warning, when there is one
    };
    const Case cases[] = {
        {"trimmed mimetype", {package_entry("mimetype", std::string(ods_type) + "\n"), package_entry("content.xml", sheet_body)},
         OdfKind::Spreadsheet, {}, ""},
        {"presentation mimetype", {package_entry("mimetype", odp_type), package_entry("content.xml", slide_body)},
         OdfKind::Presentation, {}, ""},
        {"template falls through to the content scan",
         {package_entry("mimetype", odt_template), package_entry("META-INF/manifest.xml", package_manifest_xml(odt_template)),
          package_entry("content.xml", text_body)},
         OdfKind::Text, {}, ""},
        {"content scan alone", {package_entry("content.xml", sheet_body)}, OdfKind::Spreadsheet, {}, ""},
        {"mimetype over a spreadsheet body", {package_entry("mimetype", odt_type), package_entry("content.xml", sheet_body)},
         OdfKind::Spreadsheet, {"OdfKindMismatch"},
         "package says text but content.xml holds a spreadsheet body; reading the spreadsheet body"},
        {"spreadsheet mimetype over a text body", {package_entry("mimetype", ods_type), package_entry("content.xml", text_body)},
         OdfKind::Text, {"OdfKindMismatch"},
         "package says spreadsheet but content.xml holds a text body; reading the text body"},
        {"unknown mimetype and no manifest scans content",
         {package_entry("mimetype", "application/zip"), package_entry("content.xml", slide_body)}, OdfKind::Presentation,
         {}, ""},
        // The scan stops at the first body element, whatever follows it.
        {"first body wins", {package_entry("content.xml", package_content_xml("<office:presentation/><office:text/>"))},
         OdfKind::Presentation, {}, ""},
        {"unreadable mimetype", {unreadable_entry("mimetype"), package_entry("content.xml", slide_body)},
         OdfKind::Presentation, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Opened opened = open_entries(c.entries);
        ASSERT_TRUE(opened.document.ok()) << opened.document.error().text();
        // On the two mismatch rows this must be the kind of the body in content.xml, not the one
        // the mimetype states.
        EXPECT_EQ(odf_kind(opened.document.value()), c.kind);
        std::vector<std::string> kinds = warning_kinds(opened.warnings);
        // Archive warnings (a bad CRC of the unreadable entry) are not ours.
        std::erase_if(kinds, [](const std::string& kind) { return kind.rfind("Odf", 0) != 0; });
        EXPECT_EQ(kinds, c.warnings);
        // The emptiness check keeps back() off an empty vector: EXPECT_EQ above does not stop the
        // test when an expected warning is missing. The message is taken from the unfiltered list,
        // so the Odf warning has to be the very last one reported.
        if (!c.last_message.empty() && !opened.warnings.empty()) {
            EXPECT_EQ(opened.warnings.back().message, c.last_message);
        }
    }
}

// UTF-16 of ASCII text, in either byte order, with a byte-order mark when asked.
std::string utf16_of(std::string_view ascii, bool big_endian, bool mark) {
    std::string out;
    if (mark)
        out += big_endian ? std::string("\xfe\xff", 2) : std::string("\xff\xfe", 2);
    // Every ASCII character becomes one two-byte unit, a zero byte plus the character: 'A' is 00
    // 41 in big-endian order and 41 00 in little-endian. This holds for ASCII only; the bytes of a
    // longer UTF-8 sequence would each turn into a character of their own.
    for (char c : ascii) {
        if (big_endian)
            out.push_back('\0');
        out.push_back(c);
        if (!big_endian)
            out.push_back('\0');
    }
    return out;
}

// Packages may write their XML parts in UTF-16; they read as their UTF-8 form.
TEST(OpenOdf, Utf16PartsAreRead) {
    std::string content = package_content_xml(
        "<office:spreadsheet><table:table table:name=\"Sheet A\"><table:table-row><table:table-cell/>"
        "</table:table-row></table:table></office:spreadsheet>");
    // The declaration is changed while the text still has one byte per character, since the search
    // would not find "UTF-8" once utf16_of has put zero bytes in between. The 5 is the length of
    // "UTF-8". Without a match, replace would throw on the npos position.
    content.replace(content.find("UTF-8"), 5, "UTF-16");
    const std::string meta = testing::odf_meta_part("<dc:title>Report</dc:title>");
    // The mark goes with the little-endian pass only, so big-endian content.xml has to be
    // recognised without one. The exceptions are meta.xml, which has a mark in both passes, and
    // the mimetype, which stays plain bytes.
    for (bool big_endian : {false, true}) {
        SCOPED_TRACE(big_endian ? "big-endian, declaration only" : "little-endian, byte-order mark");
        Opened opened = open_entries({package_entry("mimetype", ods_type),
                                      package_entry("META-INF/manifest.xml", utf16_of(package_manifest_xml(ods_type), big_endian, !big_endian)),
                                      package_entry("content.xml", utf16_of(content, big_endian, !big_endian)),
                                      package_entry("meta.xml", utf16_of(meta, big_endian, true))});
        ASSERT_TRUE(opened.document.ok()) << opened.document.error().text();
        const auto* sheets = std::get_if<std::vector<OdsSheet>>(&opened.document.value().body);
        ASSERT_NE(sheets, nullptr);
        ASSERT_EQ(sheets->size(), 1u);
        EXPECT_EQ(sheets->front().name, "Sheet A");
        EXPECT_EQ(opened.document.value().metadata.title, "Report");
        // Not filtered by prefix as in the tables of other tests, so an archive warning fails this
        // too.
        EXPECT_EQ(warning_kinds(opened.warnings), std::vector<std::string>{});
    }
}

// A body the reader does not know is neither a text document nor an empty
// success.
TEST(OpenOdf, Failures) {
    struct Case {
        const char* name;
        std::vector<TestEntry> entries;
        // Only the start of the error is compared, which lets a row stop at "ZIP error" and leave
        // out the detail after it.
        std::string text_prefix;
        std::vector<std::string> warnings;
    };
    // The detection warning belongs to the rows without a mimetype. Where a mimetype names the
    // kind, the opening fails with the error alone.
    const Case cases[] = {
        {"nothing to tell the kind by", {package_entry("meta.xml", "<x/>")}, "ODF archive missing content.xml",
         {"OdfTypeDetectionFailed"}},
        {"mimetype without content.xml", {package_entry("mimetype", odt_type)}, "ODF archive missing content.xml", {}},
        {"no known body", {package_entry("mimetype", odt_type), package_entry("content.xml", package_content_xml("<office:chart/>"))},
         "content.xml holds no text, spreadsheet or presentation body", {}},
        {"unknown body without mimetype", {package_entry("content.xml", package_content_xml(""))},
         "content.xml holds no text, spreadsheet or presentation body", {"OdfTypeDetectionFailed"}},
        {"content.xml that does not inflate", {package_entry("mimetype", ods_type), unreadable_entry("content.xml")},
         "reading content.xml: ZIP error", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Opened opened = open_entries(c.entries);
        ASSERT_FALSE(opened.document.ok());
        // substr cuts at the end of the text, so a message shorter than the prefix fails the
        // comparison instead of throwing.
        EXPECT_EQ(opened.document.error().text().substr(0, c.text_prefix.size()), c.text_prefix)
            << opened.document.error().text();
        EXPECT_EQ(warning_kinds(opened.warnings), c.warnings);
    }

    auto sink = std::make_shared<core::DiagnosticsCollector>();
    const std::vector<std::uint8_t> not_zip = {'n', 'o', 't', ' ', 'z', 'i', 'p'};
    auto opened = open_odf(not_zip, sink);
    ASSERT_FALSE(opened.ok());
    // rfind from position 0 can match only at the very start, so a result of 0 means "begins
    // with".
    EXPECT_EQ(opened.error().text().rfind("opening ODF ZIP archive: ", 0), 0u) << opened.error().text();
}

// Parts that cannot be read are reported and replaced; the document opens.
TEST(OpenOdf, UnreadablePartsWarnAndGoOn) {
    struct Case {
        const char* name;
        std::vector<TestEntry> entries;
        std::vector<std::string> warnings;
        std::string message_prefix;
    };
    // No row has a mimetype, so the kind comes from content.xml, and finding it there adds no
    // warning to the expected list.
    const Case cases[] = {
        {"meta.xml", {package_entry("content.xml", text_body), unreadable_entry("meta.xml")}, {"OdfMetaReadFailed"},
         "could not read meta.xml: ZIP error"},
        {"styles.xml of a text document", {package_entry("content.xml", text_body), unreadable_entry("styles.xml")},
         {"OdfStylesReadFailed"}, "could not read styles.xml: ZIP error"},
        // A spreadsheet reads the number styles of the part.
        {"styles.xml of a spreadsheet", {package_entry("content.xml", sheet_body), unreadable_entry("styles.xml")},
         {"OdfStylesReadFailed"}, "could not read styles.xml: ZIP error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Opened opened = open_entries(c.entries);
        ASSERT_TRUE(opened.document.ok()) << opened.document.error().text();
        std::vector<std::string> kinds = warning_kinds(opened.warnings);
        // The unreadable entry may also draw warnings from the archive reader; only those of the
        // Odf kinds are compared.
        std::erase_if(kinds, [](const std::string& kind) { return kind.rfind("Odf", 0) != 0; });
        EXPECT_EQ(kinds, c.warnings);
        // Checks the wording only: with no Odf warning the loop would pass, and it is the
        // comparison of kinds above that demands one.
        for (const core::Warning& warning : opened.warnings)
            if (warning.kind.custom_name.rfind("Odf", 0) == 0) {
                EXPECT_EQ(warning.message.rfind(c.message_prefix, 0), 0u) << warning.message;
            }
        // Holds for the styles.xml rows because they have no meta.xml, and for the meta.xml row
        // because a failed read leaves the defaults in place.
        EXPECT_EQ(opened.document.value().metadata, core::DocumentMetadata{});
    }
}

}  // namespace document_test
}  // namespace zarn::odf
