// Error codes and exit statuses end to end: each source of failure, run
// through the real program, gets the code of what went wrong, whatever its
// message or the path it names happens to say.
#include "app/tests/e2e/run_zarn.h"
#include "app/tests/format/temp_dir.h"
#include "pdf/tests/support/mini_pdf.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace zarn::app::testing {
namespace error_codes_test {

std::string fixture(const std::string& name) { return std::string(ZARN_SOURCE_DIR) + "/pdf/tests/data/" + name; }

const std::string page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>";

// A file whose catalog names object 7, which the cross-reference table does
// not list.
std::string file_missing_its_page_tree() {
    pdf::testing::MiniPdf pdf;
    pdf.object("<< /Type /Catalog /Pages 7 0 R >>");
    pdf.object("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.object(page);
    pdf.xref_table();
    return pdf.bytes();
}

// A file whose object `held` (the catalog 1 or the page tree 2) lives in
// object stream 5, whose FlateDecode data is `damage`.
std::string file_with_broken_object_stream(std::uint32_t held, const std::string& damage) {
    pdf::testing::MiniPdf pdf;
    if (held != 1)
        pdf.object("<< /Type /Catalog /Pages 2 0 R >>", 1);
    if (held != 2)
        pdf.object("<< /Type /Pages /Kids [3 0 R] /Count 1 >>", 2);
    pdf.object(page, 3);
    pdf.object("<< /Type /ObjStm /N 1 /First 4 /Filter /FlateDecode /Length " + std::to_string(damage.size()) +
                   " >>\nstream\n" + damage + "\nendstream",
               5);
    pdf.compressed(held, 5, 0);
    pdf.xref_stream();
    return pdf.bytes();
}

// A catalog holding arrays nested deeper than the parser allows.
struct Expected {
    std::string code;
    int exit_status;
};

TEST(ErrorCodesE2e, EachSourceOfFailureGetsItsCode) {
    TempDir dir;
    std::filesystem::create_directories(dir.path("not found"));
    std::filesystem::create_directories(dir.path("a directory"));
    const std::string markdown = dir.write("not found/notes.md", "# Notes\n\nOne page of text.\n");
    const std::string encrypted = fixture("encrypted.pdf");
    // Raw DEFLATE whose first block has the reserved type 3, and one whose
    // stored block's length check fails: zlib words the two differently.
    const std::string bad_block_type = "\x07\x00\x00\x00 not deflate";
    const std::string bad_stored_length = std::string("\x00\x05\x00\x00\x00", 5) + "hello";
    struct Case {
        std::string name;
        std::vector<std::string> arguments;
        Expected expected;
    };
    const Case cases[] = {
        {"missing input", {dir.path("missing.md")}, {"E_FILE_NOT_FOUND", 3}},
        {"missing input of a forced format", {"--input-format", "pdf", dir.path("missing.pdf")},
         {"E_FILE_NOT_FOUND", 3}},
        {"unknown bytes in a folder named 'not found'", {dir.write("not found/blob.bin", "\x01\x02 not a document")},
         {"E_FORMAT_UNSUPPORTED", 2}},
        {"too large, in a folder named 'not found'", {"--max-file-size", "4", markdown}, {"E_EXTRACTION_FAILED", 1}},
        {"a directory", {dir.path("a directory")}, {"E_EXTRACTION_FAILED", 1}},
        {"an object the xref table does not list", {dir.write("pages.pdf", file_missing_its_page_tree())},
         {"E_PARSE_ERROR", 1}},
        {"a broken Flate block type in the catalog's object stream",
         {dir.write("flate-type.pdf", file_with_broken_object_stream(1, bad_block_type))}, {"E_PARSE_ERROR", 1}},
        {"a broken Flate stored length in the page tree's object stream",
         {dir.write("flate-stored.pdf", file_with_broken_object_stream(2, bad_stored_length))},
         {"E_PARSE_ERROR", 1}},
        {"encrypted without a password", {encrypted}, {"E_ENCRYPTION_REQUIRED", 1}},
        {"encrypted with a wrong password", {"--password", "not found", encrypted}, {"E_ENCRYPTION_REQUIRED", 1}},
        {"unknown forced format", {"--input-format", "md5", markdown}, {"E_FORMAT_UNSUPPORTED", 2}},
        {"undetectable standard input", {"-"}, {"E_FORMAT_UNSUPPORTED", 2}},
        {"a DOCX that is no package", {dir.write("report.docx", "not a package")}, {"E_PARSE_ERROR", 1}},
        {"a page range that does not parse", {"--pages", "0", markdown}, {"E_INVALID_ARGUMENT", 2}},
        {"a page range worded like a missing file", {"--pages", "not found", markdown}, {"E_INVALID_ARGUMENT", 2}},
        {"a page past the last", {"--pages", "5", markdown}, {"E_INVALID_ARGUMENT", 2}},
        {"an output file in a missing directory", {"-o", dir.path("gone/out.txt"), markdown},
         {"E_FILE_NOT_FOUND", 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> arguments = {"--errors", "json"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        RunOptions options;
        options.stdin_bytes = "\x01\x02\x03 no signature";
        RunOutput run = run_zarn(arguments, options);
        EXPECT_EQ(run.exit_status, c.expected.exit_status) << run.err;
        // The driver's own refusals and a document's failure alike print a
        // JSON line with the code.
        EXPECT_TRUE(run.err.starts_with("{\"code\":\"" + c.expected.code + "\"")) << run.err;
        EXPECT_EQ(run.out, "");
    }
}

TEST(ErrorCodesE2e, UnreadableInputIsPermissionDenied) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    TempDir dir;
    const std::string locked = dir.write("locked.md", "# Locked\n");
    ASSERT_EQ(::chmod(locked.c_str(), 0), 0);
    for (std::vector<std::string> arguments :
         {std::vector<std::string>{locked}, std::vector<std::string>{"--input-format", "md", locked}}) {
        arguments.insert(arguments.begin(), {"--errors", "json"});
        RunOutput run = run_zarn(arguments);
        EXPECT_EQ(run.exit_status, 3);
        EXPECT_TRUE(run.err.starts_with("{\"code\":\"E_PERMISSION_DENIED\"")) << run.err;
    }
}

// A batch ends with the status of its highest-priority failure, whichever
// runner ran it: encryption (status 1) outranks a format refusal (status 2),
// and a missing file outranks both.
TEST(ErrorCodesE2e, BatchStatusFollowsPriorityInEveryRunner) {
    TempDir dir;
    const std::string unsupported = dir.write("report.bin", "\x01\x02 no signature");
    const std::string encrypted = fixture("encrypted.pdf");
    const std::string good = dir.write("good.md", "# Good\n");
    struct Case {
        std::string name;
        std::vector<std::string> files;
        int exit_status;
    };
    const Case cases[] = {
        {"format refusal then encryption", {unsupported, good, encrypted}, 1},
        {"encryption then format refusal", {encrypted, good, unsupported}, 1},
        {"a missing file last", {unsupported, encrypted, good, dir.path("missing.md")}, 3},
        {"format refusals alone", {unsupported, good, unsupported}, 2},
    };
    const std::vector<std::vector<std::string>> runners = {
        {}, {"--jobs", "2"}, {"--processes", "2"}, {"--processes", "3"}};
    for (const auto& c : cases) {
        for (const auto& runner : runners) {
            SCOPED_TRACE(c.name + (runner.empty() ? " sequentially" : " with " + runner[0] + " " + runner[1]));
            std::vector<std::string> arguments = runner;
            arguments.push_back("-q");
            arguments.insert(arguments.end(), c.files.begin(), c.files.end());
            RunOutput run = run_zarn(arguments);
            EXPECT_EQ(run.exit_status, c.exit_status) << run.err;
            EXPECT_NE(run.out.find("Good"), std::string::npos) << run.out;
        }
    }
}

}  // namespace error_codes_test
}  // namespace zarn::app::testing
