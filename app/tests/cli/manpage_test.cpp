#include "app/src/cli/manpage.h"

#include "app/tests/cli/sample_definition.h"
#include "app/tests/cli/shell_command.h"
#include "app/tests/format/temp_dir.h"
#include "app/tests/output/golden.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace zarn::app::cli {
namespace {

using testing::CommandRun;
using testing::on_path;
using testing::run;
using testing::sample_definition;

CommandSpec tool(std::string about, std::string long_about = {}) {
    CommandSpec root;
    root.name = "tool";
    root.about = std::move(about);
    root.long_about = std::move(long_about);
    return root;
}

TEST(Manpage, MatchesGoldenFile) { testing::expect_golden("manpage_zarn.1", render_manpage(sample_definition())); }

TEST(Manpage, TitleLineNamesSectionOneAndTheVersion) {
    struct Case {
        std::string name;
        std::string version;
        std::string_view first_line;
    };
    const Case cases[] = {
        {"zarn", "0.1.0-alpha.1", ".TH \"zarn\" 1 \"\" \"zarn 0.1.0\\-alpha.1\" \"\"\n"},
        {"zarn", "", ".TH \"zarn\" 1 \"\" \"zarn\" \"\"\n"},
        {"say\"hi", "2", ".TH \"say\\(dqhi\" 1 \"\" \"say\\(dqhi 2\" \"\"\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + " " + c.version);
        CommandSpec root = tool("About");
        root.name = c.name;
        root.version = c.version;
        const std::string page = render_manpage(root);
        EXPECT_EQ(page.substr(0, page.find('\n') + 1), c.first_line);
        EXPECT_EQ(page.find(".SH VERSION") != std::string::npos, !c.version.empty());
    }
}

TEST(Manpage, EscapesWhatRoffWouldReadAsMarkup) {
    struct Case {
        std::string_view name;
        std::string long_about;
        std::string_view description;  // the DESCRIPTION section's body
    };
    const Case cases[] = {
        {"plain", "Reads documents", "Reads documents\n"},
        {"hyphens stay ASCII and unhyphenated", "Use --out json for 1-5, or -",
         "Use \\%\\-\\-out json for \\%1\\-5, or \\-\n"},
        {"backslash", "Kept in C:\\temp", "Kept in C:\\etemp\n"},
        {"quotes and grave accents", "It's `x` or \"y\"", "It\\(aqs \\(gax\\(ga or \\(dqy\\(dq\n"},
        {"leading dot is not a request", "First\n.SH not a section", "First\n\\&.SH not a section\n"},
        {"leading quote is not a request", "'t is so", "\\(aqt is so\n"},
        {"blank lines part paragraphs", "One.\n\n\nTwo.\n", "One.\n.PP\nTwo.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string page = render_manpage(tool("About", c.long_about));
        const std::size_t start = page.find(".SH DESCRIPTION\n");
        ASSERT_NE(start, std::string::npos) << page;
        const std::size_t body = start + std::string_view(".SH DESCRIPTION\n").size();
        const std::size_t end = page.find("\n.SH ", body) + 1;
        EXPECT_EQ(page.substr(body, end - body), c.description);
    }
}

TEST(Manpage, HiddenCommandsAndOptionsAreLeftOut) {
    const std::string page = render_manpage(sample_definition());
    for (std::string_view hidden : {"debug", "legacy", "raw\\-tree"})
        EXPECT_EQ(page.find(hidden), std::string::npos) << hidden;
}

TEST(Manpage, GroffRendersItWithoutWarnings) {
    if (!on_path("groff"))
        GTEST_SKIP() << "groff is not on PATH";
    testing::TempDir dir;
    const std::string path = dir.write("zarn.1", render_manpage(sample_definition()));

    const CommandRun checked = run("groff -man -Tutf8 -ww -z '" + path + "'");
    EXPECT_EQ(checked.status, 0);
    EXPECT_EQ(checked.output, "");

    // Plain text without overstriking, white space runs made single spaces,
    // so that rendered phrases can be found wherever the lines broke.
    const CommandRun rendered = run("groff -man -Tascii -P-c -P-b -P-u '" + path + "'");
    ASSERT_EQ(rendered.status, 0) << rendered.output;
    std::string text;
    for (char c : rendered.output) {
        const bool space = c == ' ' || c == '\n';
        if (!space)
            text += c;
        else if (!text.empty() && text.back() != ' ')
            text += ' ';
    }
    const std::string_view expected[] = {
        "zarn - Pull the text out of documents",
        "zarn [-O|--out MODE] [--chunk-size CHUNK_SIZE] [-p|--pages PAGES] [--hook HOOK]...",
        "[-v|--verbose]... [--jobs JOBS] [--processes PROCESSES] [-h|--help] [-V|--version] [FILES]... zarn COMMAND",
        "-O, --out MODE",
        "Default: 2000",
        "o md: Markdown",
        "zarn render -o|--output DIR [--dpi DPI] [-h|--help] FILE",
        "Show warnings on stderr. .Once for warnings, twice for progress too. A path like C:\\temp is kept as is.",
        "run as `sh -c '$HOOK'`",
    };
    for (std::string_view phrase : expected)
        EXPECT_NE(text.find(phrase), std::string::npos) << phrase << " not in\n" << rendered.output;
}

}  // namespace
}  // namespace zarn::app::cli
