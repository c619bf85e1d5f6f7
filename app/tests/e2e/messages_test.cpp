// What a person reads when an input cannot be read: one line that names the
// input once, says what went wrong and, where there is something to do, what
// it is. The same words come from extraction, its JSON error lines and the
// commands that open one document.
#include "app/tests/e2e/run_zarn.h"
#include "app/tests/format/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace zarn::app::testing {
namespace messages_test {

const std::string plain_pdf = source_file("pdf/tests/data/tables/writer_break.pdf");
// A document.xml nested one element deeper than the XML reader allows.
const std::string too_deep_docx = source_file("docx/tests/data/nesting_257.docx");
const std::string readable_formats = "pdf, docx, xlsx, pptx, doc, xls, ppt, odt, ods, odp, rtf, md";

std::string png_bytes() { return std::string("\x89PNG\r\n\x1a\n", 8) + std::string(24, '\0'); }

// The PDF above, encrypted with the user password "secret" by qpdf.
std::string encrypted_copy(const TempDir& dir) {
    const std::string locked = dir.path("locked.pdf");
    const std::string command = "qpdf --encrypt secret owner 256 -- '" + plain_pdf + "' '" + locked + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return locked;
}

struct MessageCase {
    std::string name;
    std::vector<std::string> arguments;
    std::string stdin_bytes;
    std::string line;  // the whole of standard error
    int exit_status;
};

void expect_lines(const std::vector<MessageCase>& cases) {
    for (const MessageCase& c : cases) {
        SCOPED_TRACE(c.name);
        RunOptions options = bounded();
        options.stdin_bytes = c.stdin_bytes;
        RunOutput run = run_zarn(c.arguments, options);
        EXPECT_EQ(run.err, c.line);
        EXPECT_EQ(run.exit_status, c.exit_status);
        EXPECT_EQ(run.out, "");
    }
}

TEST(MessagesE2e, InputsThatCannotBeReadNameThemselvesOnce) {
    TempDir dir;
    const std::string missing = dir.path("nosuch.pdf");
    const std::string directory = dir.path("folder");
    ASSERT_EQ(::mkdir(directory.c_str(), 0755), 0);
    const std::string empty_pdf = dir.write("empty.pdf", "");
    const std::string empty_unnamed = dir.write("empty", "");
    const std::string text = dir.write("notes.txt", "# Notes\n\nplain words\n");
    const std::string picture = dir.write("photo.png", png_bytes());
    const std::string unsupported_text = "unsupported format (it looks like plain text); zarn reads " +
                                         readable_formats + "; give -F FORMAT to read it as one of these";
    expect_lines({
        {"missing file", {missing}, "", "zarn: " + missing + ": no such file or directory\n", 3},
        {"missing file, format forced", {"-F", "pdf", missing}, "", "zarn: " + missing + ": no such file or directory\n",
         3},
        {"directory", {directory}, "", "zarn: " + directory + ": is a directory, not a file; give the files in it\n",
         1},
        // A reader that finds nothing in a file says it was empty, whatever
        // it missed; an empty file of no known kind is as unsupported as before.
        {"empty file of a known format", {empty_pdf}, "", "zarn: " + empty_pdf + ": the file is empty\n", 1},
        {"empty file of no format", {empty_unnamed}, "", "zarn: " + empty_unnamed + ": the file is empty\n", 2},
        // An unsupported file says what it looks like, what zarn reads and
        // how to force a format.
        {"text file", {text}, "", "zarn: " + text + ": " + unsupported_text + "\n", 2},
        {"picture",
         {picture},
         "",
         "zarn: " + picture + ": unsupported format (it looks like a PNG image); zarn reads " + readable_formats +
             "; give -F FORMAT to read it as one of these\n",
         2},
        // Standard input has no name to tell Markdown by.
        {"markdown on standard input",
         {"-"},
         "# Notes\n\nplain words\n",
         "zarn: standard input: unsupported format (it looks like plain text, and standard input has no file name to "
         "tell the format by); if it is Markdown, give -F md; give -F FORMAT, one of " +
             readable_formats + "\n",
         2},
        {"empty standard input", {"-"}, "", "zarn: standard input: the input is empty\n", 2},
        // Each layer that wrapped the XML reader's error adds its own words
        // and not its cause's again.
        {"error chain",
         {too_deep_docx},
         "",
         "zarn: " + too_deep_docx +
             ": opening DOCX: parsing DOCX document: parsing w:r: XML error: at offset 3478: element nesting depth "
             "exceeds limit of 256\n",
         1},
    });
    // With -F the text file reads as Markdown, as the message said.
    RunOutput forced = run_zarn({"-F", "md", text}, bounded());
    EXPECT_EQ(forced.exit_status, 0) << forced.err;
    EXPECT_NE(forced.out.find("plain words"), std::string::npos);
}

TEST(MessagesE2e, PermissionDeniedNamesTheFileOnce) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "the superuser reads every file";
    TempDir dir;
    const std::string locked = dir.write("locked.pdf", "%PDF-1.4\n");
    ASSERT_EQ(::chmod(locked.c_str(), 0), 0);
    expect_lines({{"unreadable file", {locked}, "", "zarn: " + locked + ": permission denied\n", 3}});
}

TEST(MessagesE2e, EncryptedPdfAsksForThePasswordOption) {
    TempDir dir;
    const std::string locked = encrypted_copy(dir);
    const std::string ask = ": the document is encrypted; give its password with --password";
    const std::string wrong = ": the password does not open the document";
    expect_lines({
        {"no password", {locked}, "", "zarn: " + locked + ask + "\n", 1},
        {"wrong password", {"--password", "nope", locked}, "", "zarn: " + locked + wrong + "\n", 1},
        {"no password, JSON",
         {"--errors", "json", locked},
         "",
         R"({"code":"E_ENCRYPTION_REQUIRED","context":")" + locked + R"(","message":")" + locked + ask + "\"}\n",
         1},
    });
    RunOutput opened = run_zarn({"--password", "secret", locked}, bounded());
    EXPECT_EQ(opened.exit_status, 0) << opened.err;
}

// The JSON line carries the same message without the program's name; the
// path stays in it once, so it reads on its own.
TEST(MessagesE2e, JsonLinesCarryTheSameMessage) {
    TempDir dir;
    const std::string missing = dir.path("gone.md");
    expect_lines({
        {"missing file",
         {"--errors", "json", missing},
         "",
         R"({"code":"E_FILE_NOT_FOUND","context":")" + missing + R"(","message":")" + missing +
             ": no such file or directory\"}\n",
         3},
        {"standard input",
         {"--errors", "json", "-"},
         "",
         R"({"code":"E_FORMAT_UNSUPPORTED","context":"-","message":"standard input: the input is empty"})" "\n",
         2},
    });
}

// The commands that open one document report the same failure in the same
// words after their own name and the file they were extracting.
TEST(MessagesE2e, CommandsGiveTheSameWords) {
    TempDir dir;
    const std::string missing = dir.path("nosuch.pdf");
    const std::string locked = encrypted_copy(dir);
    const std::string render_dir = dir.path("pages");
    struct Case {
        std::vector<std::string> command;  // the file comes last
        std::string name;
    };
    const Case commands[] = {
        {{"render", "-o", render_dir}, "render"}, {{"tables"}, "tables"}, {{"metadata"}, "metadata"},
        {{"images"}, "images"},                   {{"fonts"}, "fonts"},
    };
    for (const Case& c : commands) {
        SCOPED_TRACE(c.name);
        struct Input {
            std::string path;
            std::string words;
        };
        for (const Input& input : {Input{missing, "no such file or directory"},
                                   Input{locked, "the document is encrypted; give its password with --password"}}) {
            std::vector<std::string> arguments = c.command;
            arguments.push_back(input.path);
            RunOutput run = run_zarn(arguments, bounded());
            EXPECT_NE(run.exit_status, 0);
            // One line, the path once, the same words as extraction.
            EXPECT_EQ(count_of(run.err, "\n"), 1u) << run.err;
            EXPECT_EQ(count_of(run.err, input.path), 1u) << run.err;
            EXPECT_TRUE(run.err.starts_with("zarn " + c.name + ": ")) << run.err;
            EXPECT_TRUE(run.err.ends_with(": " + input.words + "\n")) << run.err;
        }
    }
}

}  // namespace messages_test
}  // namespace zarn::app::testing
