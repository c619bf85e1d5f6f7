// A DOC file written as text is converted a stretch of paragraphs at a
// time, never as a whole Document. Its output, warnings and failures must
// be those of the whole-Document path, which standard input still takes.
#include "app/tests/e2e/run_zarn.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zarn::app::testing {
namespace e2e_doc_text_test {

// Each sample goes through the program twice per option set, once by path and once over standard
// input, and the two standard outputs must match byte for byte.
TEST(DocTextE2e, FileWritesWhatTheWholeDocumentWrites) {
    struct Case {
        std::string name;
        // Options placed ahead of the input argument in both command lines, so the two runs differ
        // only in how the document arrives.
        std::vector<std::string> extra;
    };
    const Case cases[] = {
        {"all", {}},
        {"first page", {"--pages", "1"}},
        {"verbose", {"-v"}},
    };
    for (const char* name : {"features.doc", "story.doc", "structure.doc"}) {
        const std::string path = std::string(ZARN_SOURCE_DIR) + "/doc/tests/data/" + name;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(name) + ": " + c.name);
            std::vector<std::string> file_args = c.extra;
            file_args.push_back(path);
            std::vector<std::string> stdin_args = c.extra;
            // For "first page" this gives --pages 1 -F doc -, against --pages 1 and the path in
            // the other run.
            stdin_args.insert(stdin_args.end(), {"-F", "doc", "-"});
            RunOptions piped = bounded();
            piped.stdin_bytes = read_source_file(std::string("doc/tests/data/") + name);
            const RunOutput from_file = run_zarn(file_args, bounded());
            const RunOutput whole = run_zarn(stdin_args, piped);
            EXPECT_EQ(from_file.exit_status, 0) << from_file.err;
            // Two empty outputs would compare equal below, so this keeps the comparison from
            // passing on nothing.
            EXPECT_FALSE(from_file.out.empty());
            EXPECT_EQ(from_file.out, whole.out);
        }
    }
}

TEST(DocTextE2e, FailuresWriteNoText) {
    const std::string data = std::string(ZARN_SOURCE_DIR) + "/doc/tests/data/";
    struct Case {
        std::string name;
        std::vector<std::string> args;
        int exit_status;
        // Matched as a substring of standard error, so the wording around it may change without
        // failing the test.
        std::string error;
    };
    const Case cases[] = {
        {"page out of range", {"--pages", "2", data + "story.doc"}, 2, "page 2 out of range"},
        {"damaged file", {data + "piece_past_stream.doc"}, 1, "piece_past_stream.doc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RunOutput run = run_zarn(c.args, bounded());
        EXPECT_EQ(run.exit_status, c.exit_status) << run.err;
        // Output must be empty, not merely cut short: a stretch converted before the failure may
        // not reach standard output.
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find(c.error), std::string::npos) << run.err;
    }
}

}  // namespace e2e_doc_text_test
}  // namespace zarn::app::testing
