// The README's account of what this build holds (the formats read and not
// yet, the commands built and not yet) and its exit-status table are checked
// against the format table, the running program and the error codes, so the
// README cannot fall behind when a reader or a command arrives.
#include "app/src/driver/error_report.h"
#include "app/src/format/openers.h"
#include "app/tests/e2e/run_zarn.h"
#include "app/tests/format/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

namespace zarn::app::testing {
namespace {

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

}  // namespace
}  // namespace zarn::app::testing
