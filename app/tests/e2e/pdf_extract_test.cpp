// PDF end to end: the real program on the fixtures of pdf/tests/data. Page
// content cannot be extracted yet, so these runs select no page (--max-pages
// 0) and read the document information and page count, or check the
// failures.
#include "app/tests/e2e/run_zarn.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace zarn::app::testing {
namespace {

std::string fixture(const std::string& name) { return std::string(ZARN_SOURCE_DIR) + "/pdf/tests/data/" + name; }

std::string read_fixture(const std::string& name) {
    std::ifstream in(fixture(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

const std::string pdftex_metadata =
    R"("metadata":{"title":"pdfTeX fixture","author":"Tex Writer","subject":"Two page sizes","creator":"TeX",)"
    R"("producer":"pdfTeX-1.40.24","creation_date":"D:20231114221320Z","modification_date":"D:20231114221320Z",)"
    R"("page_count":2,"properties":{}})";

TEST(PdfExtractE2e, MetadataAndPageCountAsJson) {
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::string stdin_bytes;
        std::vector<std::string> fragments;
    };
    const Case cases[] = {
        {"by path", {"--out", "json", "--max-pages", "0", fixture("pdftex.pdf")}, "", {pdftex_metadata}},
        {"from standard input", {"--out", "json", "--max-pages", "0", "-"}, read_fixture("pdftex.pdf"),
         {pdftex_metadata}},
        {"encrypted, with its password",
         {"--out", "json", "--max-pages", "0", "--password", "user-secret", fixture("encrypted.pdf")},
         "",
         {R"("title":"Fixture report","author":"Ann Writer")", R"("page_count":2)"}},
        {"in child processes, the password passed on",
         {"--processes", "2", "--out", "jsonl", "--max-pages", "0", "--password", "user-secret",
          fixture("encrypted.pdf"), fixture("ghostscript.pdf")},
         "",
         {R"("title":"Fixture report")", R"("title":"Ghostscript fixture")"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RunOptions options;
        options.stdin_bytes = c.stdin_bytes;
        RunOutput run = run_zarn(c.arguments, options);
        EXPECT_EQ(run.exit_status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        for (const std::string& fragment : c.fragments)
            EXPECT_NE(run.out.find(fragment), std::string::npos) << fragment << " in " << run.out;
    }
}

TEST(PdfExtractE2e, EncryptionAndContentFailures) {
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::string error;
    };
    const std::string encrypted = fixture("encrypted.pdf");
    const Case cases[] = {
        {"no password", {"--errors", "json", "--max-pages", "0", encrypted},
         R"({"code":"E_ENCRYPTION_REQUIRED","context":")" + encrypted + R"(","message":")" + encrypted +
             ": opening PDF '" + encrypted + "': encryption error: invalid password"},
        {"wrong password", {"--errors", "json", "--password", "nope", encrypted},
         R"({"code":"E_ENCRYPTION_REQUIRED")"},
        {"page content", {"--errors", "json", fixture("pdftex.pdf")},
         R"({"code":"E_EXTRACTION_FAILED")"},
        {"page content in human form", {fixture("pdftex.pdf")},
         "zarn: " + fixture("pdftex.pdf") +
             ": extracting content from page 0: PDF page content extraction not yet supported"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RunOutput run = run_zarn(c.arguments);
        EXPECT_EQ(run.exit_status, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_TRUE(run.err.starts_with(c.error)) << run.err;
    }
}

}  // namespace
}  // namespace zarn::app::testing
