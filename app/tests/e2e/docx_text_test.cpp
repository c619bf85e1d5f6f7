// A DOCX file written as text is read and converted a stretch of body
// elements at a time, never as a whole Document. Its output, warnings and
// failures must be those of the whole-Document path, which standard input
// still takes.
#include "app/tests/e2e/run_zarn.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zarn::app::testing {
namespace e2e_docx_text_test {

TEST(DocxTextE2e, FileWritesWhatTheWholeDocumentWrites) {
    struct Case {
        std::string name;
        std::vector<std::string> extra;
    };
    const Case cases[] = {
        {"all", {}},
        {"first page", {"--pages", "1"}},
        {"verbose", {"-v"}},
    };
    // Notes and comments, tables and lists, and a run past the run limit,
    // whose warning is shown without -v.
    for (const char* name : {"docx/tests/data/word_notes.docx", "docx/tests/data/comments.docx",
                             "docx/tests/data/pandoc.docx", "app/tests/data/hostile/docx/runs_120k.docx"}) {
        const std::string path = std::string(ZARN_SOURCE_DIR) + "/" + name;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(name) + ": " + c.name);
            std::vector<std::string> file_args = c.extra;
            file_args.push_back(path);
            std::vector<std::string> stdin_args = c.extra;
            stdin_args.insert(stdin_args.end(), {"-F", "docx", "-"});
            RunOptions piped = bounded();
            piped.stdin_bytes = read_source_file(name);
            const RunOutput from_file = run_zarn(file_args, bounded());
            const RunOutput whole = run_zarn(stdin_args, piped);
            EXPECT_EQ(from_file.exit_status, 0) << from_file.err;
            EXPECT_FALSE(from_file.out.empty());
            EXPECT_EQ(from_file.out, whole.out);
            EXPECT_EQ(from_file.err, whole.err);
        }
    }
}

TEST(DocxTextE2e, FailuresWriteNoText) {
    const std::string data = std::string(ZARN_SOURCE_DIR) + "/docx/tests/data/";
    const std::string hostile = std::string(ZARN_SOURCE_DIR) + "/app/tests/data/hostile/docx/";
    struct Case {
        std::string name;
        std::vector<std::string> args;
        int exit_status;
        std::string error;
    };
    const Case cases[] = {
        {"page out of range", {"--pages", "2", data + "pandoc.docx"}, 2, "page 2 out of range"},
        {"a body past the nesting limit after its first paragraphs",
         {data + "nesting_257.docx"},
         1,
         "nesting_257.docx: opening DOCX: parsing DOCX document: parsing w:r: XML error"},
        {"an empty file read as DOCX", {"-F", "docx", hostile + "empty.docx"}, 1, "the file is empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RunOutput run = run_zarn(c.args, bounded());
        EXPECT_EQ(run.exit_status, c.exit_status) << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find(c.error), std::string::npos) << run.err;
    }
}

}  // namespace e2e_docx_text_test
}  // namespace zarn::app::testing
