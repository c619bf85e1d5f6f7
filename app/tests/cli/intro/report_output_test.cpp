/*
 * Checks the helpers around a report: reading the format name, fitting text to a column, opening
 * the input, making its path printable and writing the result. The pure functions run over cases
 * held in memory, while the tests that touch the file system work in a temporary directory.
 * Failures are checked by their message, which names the value or path concerned.
 */
#include "app/src/cli/intro/report_output.h"

#include "app/src/driver/report_commands.h"
#include "app/tests/format/temp_dir.h"

#include <gtest/gtest.h>

#include <string>

namespace zarn::app {
namespace report_output_test {

using testing::read_file;
using testing::TempDir;

TEST(ReportFormatParse, CaseIgnoredAndUnknownValuesNamedLowerCased) {
    struct Case {
        std::string text;
        std::optional<ReportFormat> format;
        std::string error;
    };
    const Case cases[] = {
        {"json", ReportFormat::Json, ""},
        {"Json", ReportFormat::Json, ""},
        {"TXT", ReportFormat::Text, ""},
        {"text", ReportFormat::Text, ""},
        {"xml", std::nullopt, "unknown format 'xml', expected json|text"},
        {"XML", std::nullopt, "unknown format 'xml', expected json|text"},
        {"", std::nullopt, "unknown format '', expected json|text"},
        // Only ASCII letters are folded.
        {"\xC3\x89T", std::nullopt, "unknown format '\xC3\x89t', expected json|text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto parsed = parse_report_format(c.text);
        // A case with a format expects success and leaves its error text unused; one without
        // expects exactly that error.
        if (c.format) {
            ASSERT_TRUE(parsed.ok());
            EXPECT_EQ(parsed.value(), *c.format);
        } else {
            ASSERT_FALSE(parsed.ok());
            EXPECT_EQ(parsed.error(), c.error);
        }
    }
}

TEST(TruncateColumn, CountsCharactersNotBytes) {
    const std::string thirty(30, 'a');
    struct Case {
        std::string text;
        std::size_t width;
        std::string fitted;
    };
    // Text that is too long gives its last column to '_', so a width of n keeps n - 1 characters:
    // 31 characters in 30 become 29 and the mark, and "abc" in 1 is the mark alone.
    const Case cases[] = {
        {thirty, 30, thirty},
        {thirty + "b", 30, std::string(29, 'a') + "_"},
        {"", 12, ""},
        // Three two-byte characters fit in 3 but not in 2.
        {"\xC3\xA9\xC3\xA9\xC3\xA9", 3, "\xC3\xA9\xC3\xA9\xC3\xA9"},
        {"\xC3\xA9\xC3\xA9\xC3\xA9", 2, "\xC3\xA9_"},
        {"abc", 1, "_"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " in " + std::to_string(c.width));
        EXPECT_EQ(truncate_column(c.text, c.width), c.fitted);
    }
}

TEST(WriteReport, FileGetsExactlyTheTextAndReplacesOlderContent) {
    TempDir dir;
    // The old content is longer than the new, so a write that did not truncate the file would
    // leave its tail after "{}".
    const std::string path = dir.write("report.json", "an older and much longer report than the new one\n");
    ASSERT_TRUE(write_report("{}", path).ok());
    EXPECT_EQ(read_file(path), "{}");
}

TEST(WriteReport, UnwritablePathNamesThePathAsTyped) {
    TempDir dir;
    const std::string path = dir.path("missing/report.json");
    auto written = write_report("{}", path);
    ASSERT_FALSE(written.ok());
    EXPECT_EQ(written.error(), "writing report to '" + path + "': No such file or directory");
}

TEST(OpenDocumentForReport, FailureNamesThePath) {
    TempDir dir;
    const std::string path = dir.write("blob.bin", std::string("\x01\x02 no signature"));
    auto opened = open_document_for_report(path);
    ASSERT_FALSE(opened.ok());
    // Only the beginning is fixed; the reason after the path is left open and printed on a
    // mismatch.
    EXPECT_TRUE(opened.error().starts_with("extracting '" + path + "': ")) << opened.error();
}

TEST(FileLabel, IllFormedBytesBecomeReplacementCharacters) {
    // The lone byte E9 is no complete UTF-8 sequence, so each one becomes U+FFFD, the bytes EF BF
    // BD. The well-formed C3 A9 below passes unchanged.
    EXPECT_EQ(file_label("dir/r\xE9sum\xE9.pdf"), "dir/r\xEF\xBF\xBDsum\xEF\xBF\xBD.pdf");
    EXPECT_EQ(file_label("caf\xC3\xA9.pdf"), "caf\xC3\xA9.pdf");
}

}  // namespace report_output_test
}  // namespace zarn::app
