// The README's account of what this build holds (the formats read and not
// yet, the commands built and not yet), its exit-status table and its example
// command lines are checked against the format table, the running program
// and the error codes, so the README cannot fall behind the program.
#include "app/src/driver/error_report.h"
#include "app/src/format/openers.h"
#include "app/tests/e2e/run_zarn.h"
#include "app/tests/format/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <sys/stat.h>

namespace zarn::app::testing {
namespace readme_test {

std::string readme() {
    std::ifstream file(std::string(ZARN_SOURCE_DIR) + "/README.md");
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The names after "{label}: " up to the next full stop, split at commas,
// with backquotes dropped and runs of spaces and line feeds read as one
// space: "- Formats read: PDF, RTF." gives {PDF, RTF}, and a name may have
// words ("fonts --audit"). The item may run over several lines.
std::set<std::string> listed(const std::string& text, const std::string& label) {
    const std::size_t start = text.find("- " + label + ": ");
    if (start == std::string::npos)
        return {};
    const std::size_t from = start + label.size() + 4;
    const std::size_t end = text.find('.', from);
    std::set<std::string> names;
    std::string name;
    bool space = false;
    for (char c : text.substr(from, end - from)) {
        if (c == ',') {
            names.insert(name);
            name.clear();
            space = false;
        } else if (c == ' ' || c == '\n') {
            space = !name.empty();
        } else if (c != '`') {
            if (space)
                name += ' ';
            name += c;
            space = false;
        }
    }
    if (!name.empty())
        names.insert(name);
    return names;
}

// "fonts --audit" as {"fonts", "--audit"}.
std::vector<std::string> words(const std::string& name) {
    std::vector<std::string> out;
    std::size_t from = 0;
    while (from <= name.size()) {
        const std::size_t space = std::min(name.find(' ', from), name.size());
        out.push_back(name.substr(from, space - from));
        from = space + 1;
    }
    return out;
}

TEST(Readme, FormatListsFollowTheFormatTable) {
    const std::string text = readme();
    std::set<std::string> read;
    std::set<std::string> not_built;
    for (const FormatRow& row : format_rows())
        (row.open ? read : not_built).insert(std::string(row.display_name));
    EXPECT_EQ(listed(text, "Formats read"), read);
    EXPECT_EQ(listed(text, "Formats not built yet"), not_built);
}

// Every command listed as not built answers that it is not available, and
// every command listed as built runs on a small document.
TEST(Readme, CommandListsFollowTheProgram) {
    const std::string text = readme();
    TempDir dir;
    const std::string doc = dir.write("a.md", "# Title\n\nText.\n");
    const std::set<std::string> built = listed(text, "Commands built");
    const std::set<std::string> not_built = listed(text, "Commands not built yet");
    EXPECT_EQ(built, (std::set<std::string>{"extract", "tables", "render", "fonts", "inspect", "images", "metadata",
                                            "features"}));
    for (const std::string& command : not_built) {
        SCOPED_TRACE(command);
        std::vector<std::string> arguments = words(command);
        if (command == "render")
            arguments.insert(arguments.end(), {doc, "-o", dir.path("pages")});
        else if (command != "features")
            arguments.push_back(doc);
        RunOutput run = run_zarn(arguments);
        EXPECT_EQ(run.exit_status, 1);
        EXPECT_TRUE(run.err.ends_with(" not available in this build\n")) << run.err;
    }
    for (const std::string& command : built) {
        SCOPED_TRACE(command);
        // Rendering needs pages with a layout: a PDF page.
        RunOutput run = command == "render"
                            ? run_zarn({command, source_file("pdf/tests/data/bilevel/g4_tiff2pdf.pdf"), "-o",
                                        dir.path("rendered"), "--dpi", "10"})
                            : command == "features" ? run_zarn({command})
                                                    : run_zarn({command, doc});
        EXPECT_EQ(run.exit_status, 0) << run.err;
        EXPECT_EQ(run.err.find("not available"), std::string::npos) << run.err;
    }
}

// Each error code appears in the exit-status table on the row of its status.
TEST(Readme, ExitStatusTableFollowsTheErrorCodes) {
    const std::string text = readme();
    const ErrorCode codes[] = {ErrorCode::FileNotFound, ErrorCode::PermissionDenied,  ErrorCode::FormatUnsupported,
                               ErrorCode::EncryptionRequired, ErrorCode::InvalidArgument, ErrorCode::ParseError,
                               ErrorCode::ExtractionFailed};
    for (ErrorCode code : codes) {
        const std::string name(error_code_name(code));
        SCOPED_TRACE(name);
        const std::size_t at = text.find("`" + name + "`");
        ASSERT_NE(at, std::string::npos);
        const std::size_t row = text.rfind("\n| ", at);
        ASSERT_NE(row, std::string::npos);
        EXPECT_EQ(text.substr(row + 3, 2), std::to_string(error_exit_status(code)) + " ");
    }
}

// The command lines of the README's shell examples that run zarn, with their
// comments dropped: "zarn paper.pdf   # text" gives "zarn paper.pdf".
std::vector<std::string> example_command_lines(const std::string& text) {
    std::vector<std::string> lines;
    bool in_shell = false;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        if (line.starts_with("```")) {
            in_shell = !in_shell && line == "```sh";
            continue;
        }
        if (!in_shell)
            continue;
        if (const std::size_t comment = line.find(" #"); comment != std::string::npos)
            line.erase(comment);
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        if (line.starts_with("zarn ") || line.find("| zarn ") != std::string::npos)
            lines.push_back(line);
    }
    return lines;
}

// Every example runs as written, through the shell, in a folder holding
// documents under the names the README gives them, and succeeds with output.
TEST(Readme, ExamplesRunAsWritten) {
    TempDir dir;
    const std::pair<const char*, const char*> documents[] = {
        {"notes.md", "examples/sample.md"},
        {"letter.rtf", "app/tests/data/report/report.rtf"},
        {"paper.pdf", "pdf/tests/data/columns-two.pdf"},
        {"book.xls", "app/tests/data/sheets/three_sheets.xls"},
        {"scan.pdf", "pdf/tests/data/bilevel/g4_tiff2pdf.pdf"},
        {"docs/a.md", "examples/sample.md"},
        {"docs/b.md", "examples/sample.md"},
    };
    ASSERT_EQ(::mkdir(dir.path("docs").c_str(), 0755), 0);
    for (const auto& [name, fixture] : documents)
        dir.write(name, read_source_file(fixture));
    const std::string binary = ZARN_BINARY;
    RunOptions options = bounded();
    options.program = "/bin/sh";
    options.working_directory = dir.path("");
    options.environment.push_back(
        {"PATH", binary.substr(0, binary.rfind('/')) + ":" + std::string(std::getenv("PATH") ? std::getenv("PATH") : "")});
    const std::vector<std::string> lines = example_command_lines(readme());
    ASSERT_GE(lines.size(), 5u);
    for (const std::string& line : lines) {
        SCOPED_TRACE(line);
        RunOutput run = run_zarn({"-c", line}, options);
        EXPECT_EQ(run.exit_status, 0) << run.err;
        const bool writes_files = line.find(" -o ") != std::string::npos || line.find('>') != std::string::npos;
        EXPECT_TRUE(writes_files || !run.out.empty());
    }
}

}  // namespace readme_test
}  // namespace zarn::app::testing
