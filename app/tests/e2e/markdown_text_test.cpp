// A Markdown file written as text is read a stretch of blocks at a time,
// never as a whole Document. Its output, warnings and failures must be those
// of the whole-Document path, which standard input still takes.
#include "app/tests/e2e/run_zarn.h"
#include "app/tests/format/temp_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zarn::app::testing {
namespace e2e_markdown_text_test {

// More top-level blocks than one stretch holds, with the kinds whose text
// depends on the block before, a warning, and a link whose definition comes
// last.
std::string many_blocks() {
    std::string text;
    for (int i = 0; i < 700; ++i) {
        const std::string n = std::to_string(i);
        switch (i % 5) {
        case 0: text += "para " + n + " [l][d] *e*\n\n"; break;
        case 1: text += "## head " + n + "\n\n"; break;
        case 2: text += "> q " + n + "\n> - item\n\n"; break;
        case 3: text += "| a | b |\n|---|---|\n| " + n + " |\n\n"; break;
        default: text += "line " + n + "\nsoft co\xC2\xADop\n\n"; break;
        }
    }
    return text + "[d]: http://example.org/d\n";
}

TEST(MarkdownTextE2e, StretchedFileWritesWhatTheWholeDocumentWrites) {
    TempDir dir;
    const std::string text = many_blocks();
    dir.write("doc.md", text);
    RunOptions options = bounded();
    options.working_directory = dir.path("");
    struct Case {
        std::string name;
        std::vector<std::string> extra;
    };
    const Case cases[] = {
        {"all", {}},
        {"first page", {"--pages", "1"}},
        {"verbose", {"-v"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> file_args = c.extra;
        file_args.push_back("doc.md");
        std::vector<std::string> stdin_args = c.extra;
        stdin_args.insert(stdin_args.end(), {"-F", "md", "-"});
        RunOptions piped = options;
        piped.stdin_bytes = text;
        const RunOutput from_file = run_zarn(file_args, options);
        const RunOutput whole = run_zarn(stdin_args, piped);
        EXPECT_EQ(from_file.exit_status, 0) << from_file.err;
        EXPECT_EQ(from_file.out, whole.out);
        EXPECT_NE(from_file.out.find("para 695 [l](http://example.org/d) *e*\n"), std::string::npos);
    }
}

TEST(MarkdownTextE2e, FailuresWriteNoTextEvenAfterManyBlocks) {
    TempDir dir;
    // Text enough for the writer to hand bytes on before the failure, were
    // it writing while the file is still being checked.
    std::string paragraphs;
    for (int i = 0; i < 700; ++i)
        paragraphs += "para " + std::to_string(i) + " " + std::string(120, 'w') + "\n\n";
    // 300 uses of a 1 MB link target copy more than the conversion allows.
    std::string bomb = paragraphs + "[d]: http://e.org/" + std::string(1 << 20, 'a') + "\n\n";
    for (int i = 0; i < 300; ++i)
        bomb += "[x][d] ";
    dir.write("bomb.md", bomb + "\n");
    dir.write("fine.md", paragraphs);
    RunOptions options = bounded();
    options.working_directory = dir.path("");
    struct Case {
        std::string name;
        std::vector<std::string> args;
        int exit_status;
        std::string error;
    };
    const Case cases[] = {
        {"link targets over the limit", {"bomb.md"}, 1, "zarn: bomb.md: link target allocation of"},
        {"page out of range", {"--pages", "2", "fine.md"}, 2, "zarn: fine.md: page 2 out of range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RunOutput run = run_zarn(c.args, options);
        EXPECT_EQ(run.exit_status, c.exit_status);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err.rfind(c.error, 0), 0u) << run.err;
    }
}

}  // namespace e2e_markdown_text_test
}  // namespace zarn::app::testing
