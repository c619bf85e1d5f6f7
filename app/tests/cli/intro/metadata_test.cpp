/*
 * Compares the text and JSON reports of document metadata with exact expected output, first for
 * metadata built in memory, then for two real files whose reports are held in golden files. The
 * in-memory cases start from a page count and set only the fields they are about. Text leaves an
 * absent field out while JSON writes it as null, and both list the properties in the same order.
 */
#include "app/src/cli/intro/metadata.h"

#include "app/src/cli/intro/report_output.h"
#include "app/tests/output/golden.h"

#include <gtest/gtest.h>

#include <string>

namespace zarn::app {
namespace metadata_test {

core::DocumentMetadata bare(std::uint64_t pages) {
    core::DocumentMetadata metadata;
    metadata.page_count = pages;
    return metadata;
}

TEST(MetadataReport, TextLinesFollowWhatIsPresent) {
    core::DocumentMetadata empty_title = bare(2);
    // An empty string still counts as present: it gives the line "Title: ", while an unset title
    // gives no line at all.
    empty_title.title = "";
    empty_title.modification_date = "D:20240102";

    core::DocumentMetadata with_properties = bare(1);
    with_properties.author = "Ann";
    // By byte value 'B' (0x42) comes before 'a' (0x61), so the expected order is Beta, alpha, zeta
    // and not the dictionary's alpha, Beta, zeta.
    with_properties.properties = {{"zeta", "3"}, {"alpha", "1"}, {"Beta", "2"}};

    struct Case {
        const char* name;
        core::DocumentMetadata metadata;
        std::string text;
    };
    const Case cases[] = {
        {"nothing but pages", bare(0), "File: a.pdf\nPages: 0\n"},
        {"empty title still printed, dates as stored", empty_title,
         "File: a.pdf\nTitle: \nModified: D:20240102\nPages: 2\n"},
        {"properties by key bytes", with_properties,
         "File: a.pdf\nAuthor: Ann\nPages: 1\nProperties:\n  Beta: 2\n  alpha: 1\n  zeta: 3\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(metadata_report_text("a.pdf", c.metadata), c.text);
    }
}

TEST(MetadataReport, JsonKeepsEveryKeyWithNullsForAbsentValues) {
    EXPECT_EQ(metadata_report_json("a.md", bare(3)),
              "{\n"
              "  \"file\": \"a.md\",\n"
              "  \"metadata\": {\n"
              "    \"title\": null,\n"
              "    \"author\": null,\n"
              "    \"subject\": null,\n"
              "    \"creator\": null,\n"
              "    \"producer\": null,\n"
              "    \"creation_date\": null,\n"
              "    \"modification_date\": null,\n"
              "    \"page_count\": 3,\n"
              "    \"properties\": {}\n"
              "  }\n"
              "}");
}

TEST(MetadataReport, JsonPropertiesInTheSameOrderAsText) {
    core::DocumentMetadata metadata = bare(1);
    metadata.properties = {{"zeta", "3"}, {"alpha", "1"}, {"Beta", "2"}};
    const std::string json = metadata_report_json("a.pdf", metadata);
    // The pattern ends after zeta without a comma, so it also fixes zeta as the last entry.
    EXPECT_NE(json.find("\"properties\": {\n      \"Beta\": \"2\",\n      \"alpha\": \"1\",\n      \"zeta\": \"3\"\n"),
              std::string::npos)
        << json;
}

// Real files through the readers: a LibreOffice PDF export with title, author
// and subject, and a DOCX whose core properties add a further property.
TEST(MetadataReport, GoldenReportsOfRealFiles) {
    struct Case {
        std::string file;
        std::string golden;
    };
    const Case cases[] = {
        {"app/tests/data/intro/titled.pdf", "metadata_titled_pdf"},
        {"containers/tests/data/text.docx", "metadata_text_docx"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // The file is opened by its full path, but the reports below get the relative c.file, so
        // the golden files do not depend on where the source tree lies.
        auto document = open_document_for_report(std::string(ZARN_SOURCE_DIR) + "/" + c.file);
        ASSERT_TRUE(document.ok()) << document.error();
        const core::DocumentMetadata& metadata = document.value().metadata;
        testing::expect_golden(c.golden + ".json", metadata_report_json(c.file, metadata));
        testing::expect_golden(c.golden + ".txt", metadata_report_text(c.file, metadata));
    }
}

}  // namespace metadata_test
}  // namespace zarn::app
