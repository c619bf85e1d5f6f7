// `zarn inspect`: the sample of pages, the flags from the probes, the
// encrypted file it reports rather than refuses, and its failures.
#include "app/src/cli/intro/inspect.h"
#include "app/tests/e2e/run_zarn.h"
#include "app/tests/format/temp_dir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace zarn::app::testing {
namespace inspect_test {

using nlohmann::json;

// A sample is the first page, the middle page (pages / 2) with its two neighbours, and the last
// page, in ascending order without repeats. For 7 pages the middle is 3, giving 0, 2, 3, 4, 6; for
// 3 pages the picks overlap and collapse to 0, 1, 2. Zero pages give an empty sample, and the full
// flag lists every index.
TEST(InspectSample, FivePagesAtMostUnlessFull) {
    struct Case {
        std::uint64_t pages;
        bool full;
        std::vector<std::uint64_t> sample;
    };
    const Case cases[] = {
        {0, false, {}},
        {3, false, {0, 1, 2}},
        {5, false, {0, 1, 2, 3, 4}},
        {6, false, {0, 2, 3, 4, 5}},
        {7, false, {0, 2, 3, 4, 6}},
        {20000, false, {0, 9999, 10000, 10001, 19999}},
        {7, true, {0, 1, 2, 3, 4, 5, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pages);
        EXPECT_EQ(inspect_sample(c.pages, c.full), c.sample);
    }
}

// Order matters here, since the vectors are compared element by element: spreadsheets lead with
// tsv, the other formats checked with text.
TEST(InspectSample, OutputModesByFormat) {
    const std::vector<std::string> sheets{"tsv", "json", "text"};
    const std::vector<std::string> documents{"text", "json", "markdown", "chunks"};
    for (core::Format format : {core::Format::Xlsx, core::Format::Xls, core::Format::Ods})
        EXPECT_EQ(recommend_out_modes(format), sheets);
    for (core::Format format : {core::Format::Pdf, core::Format::Pptx, core::Format::Markdown, core::Format::Rtf})
        EXPECT_EQ(recommend_out_modes(format), documents);
    EXPECT_EQ(format_short_name(core::Format::Markdown), "md");
    EXPECT_EQ(format_short_name(core::Format::Odp), "odp");
}

// Runs a command that must succeed silently and returns its parsed report. The checks are
// non-fatal because gtest's ASSERT macros need a void function, so parsing is attempted even after
// a failed check, and malformed output then throws and fails the calling test.
json inspected(const std::vector<std::string>& arguments) {
    RunOutput run = run_zarn(arguments, bounded(60));
    EXPECT_EQ(run.exit_status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(run.out.ends_with("}\n"));
    return json::parse(run.out);
}

// A LibreOffice export holds text; a tiff2pdf scan only its image.
TEST(InspectE2e, BornDigitalAndScanned) {
    const std::string writer = source_file("app/tests/data/render_text/writer_scripts.pdf");
    const json digital = inspected({"inspect", writer});
    EXPECT_EQ(digital["format"], "pdf");
    EXPECT_EQ(digital["page_count"], 1);
    // Page indexes count from zero; the braces build the array [0], not the number 0.
    EXPECT_EQ(digital["sample_pages"], json({0}));
    EXPECT_EQ(digital["has_text"], true);
    EXPECT_EQ(digital["likely_scanned"], false);
    EXPECT_EQ(digital["has_encryption"], false);
    EXPECT_GT(digital["font_resolution"]["resolved"].get<std::uint64_t>(), 0u);
    EXPECT_EQ(digital["file_size_bytes"], std::filesystem::file_size(writer));
    // The one page is the whole document, yet without --full the report still says "sampled": the
    // word follows the flag, not the coverage.
    EXPECT_EQ(digital["confidence"], "sampled");

    const json scan = inspected({"inspect", "--full", source_file("pdf/tests/data/bilevel/g4_tiff2pdf.pdf")});
    EXPECT_EQ(scan["has_text"], false);
    EXPECT_EQ(scan["likely_scanned"], true);
    EXPECT_EQ(scan["sampled"], false);
    EXPECT_EQ(scan["confidence"], "complete");
}

// A file that needs a password is reported as encrypted, with nothing else
// known of it.
TEST(InspectE2e, EncryptedFileIsReported) {
    TempDir dir;
    const std::string plain = source_file("app/tests/data/render_text/writer_scripts.pdf");
    const std::string locked = dir.path("locked.pdf");
    // The user password is what makes the file unreadable without one. The single quotes keep a
    // path with spaces as one shell argument.
    const std::string command = "qpdf --encrypt user owner 256 -- '" + plain + "' '" + locked + "'";
    // Stops the test when qpdf is absent or fails, as there would be no locked file to inspect.
    ASSERT_EQ(std::system(command.c_str()), 0);
    const json report = inspected({"inspect", locked});
    EXPECT_EQ(report["has_encryption"], true);
    // Zero stands for unknown here: the source PDF has one page.
    EXPECT_EQ(report["page_count"], 0);
    EXPECT_EQ(report["sample_pages"], json::array());
    // Compares the whole object, so the three counters must be present as zeros and no other key
    // may join them.
    EXPECT_EQ(report["font_resolution"], json({{"resolved", 0}, {"substituted", 0}, {"missing", 0}}));
    // The size is still reported because it needs no decryption.
    EXPECT_EQ(report["file_size_bytes"], std::filesystem::file_size(locked));
}

// A path that names nothing exits 3, a format zarn does not read 2, as
// every command does.
TEST(InspectE2e, FailuresExitWithTheStatusOfTheirClass) {
    TempDir dir;
    // Only a path is made here; nothing is written, so the lookup itself fails.
    const std::string missing = dir.path("missing.pdf");
    const std::string unknown = dir.write("noise.bin", std::string("\x01\x02\x03\x04", 4));
    struct Case {
        std::string path;
        std::string err;
        int status;
    };
    const Case cases[] = {
        {missing, "zarn inspect: stat '" + missing + "': No such file or directory\n", 3},
        {unknown, "zarn inspect: unable to detect format for '" + unknown + "'\n", 2},
    };
    for (const Case& c : cases) {
        RunOutput run = run_zarn({"inspect", c.path}, bounded(60));
        EXPECT_EQ(run.exit_status, c.status);
        EXPECT_EQ(run.err, c.err);
        // A failure leaves standard output empty, so a caller parsing it never meets a partial
        // report.
        EXPECT_EQ(run.out, "");
    }
}

}  // namespace inspect_test
}  // namespace zarn::app::testing
