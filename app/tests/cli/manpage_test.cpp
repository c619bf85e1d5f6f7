/*
 * Checks the roff page rendered from a command definition, for a small tool, a sample definition
 * and zarn's own definition with its added sections. Several tests cut a section out of the page
 * by its .SH heading and compare the body, so the expected strings hold roff escapes just as they
 * stand in the page. Two tests reach further: one scans the source tree for getenv calls and
 * expects each variable it finds in ENVIRONMENT, the other runs groff, if it is on PATH, and looks
 * for phrases in the rendered text.
 */
#include "app/src/cli/manpage.h"

#include "app/src/cli/definition.h"
#include "app/src/cli/manual_sections.h"
#include "app/src/driver/error_report.h"
#include "app/tests/cli/sample_definition.h"
#include "app/tests/cli/shell_command.h"
#include "app/tests/format/temp_dir.h"
#include "app/tests/output/golden.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::app::cli {
namespace manpage_test {

using testing::CommandRun;
using testing::on_path;
using testing::run;
using testing::sample_definition;

// Has no version, so the page gets no VERSION section unless a test sets one on the returned spec.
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
    // A quote inside the name becomes \(dq, because a bare one would end the quoted .TH argument.
    // The hyphen of a version turns into \-, and an empty version leaves the name alone, without a
    // trailing space.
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
        // The + 1 keeps the line break, so the comparison also shows that nothing follows the last
        // argument.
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
    // Escapes in these cases: \- is a minus that stays ASCII, \% in front of a word forbids
    // hyphenating it, \e prints a backslash, and \(aq, \(ga and \(dq stand for the plain quote
    // characters. \& has no width and keeps a dot from opening the line, where roff would take it
    // as a request. A leading quote needs no \&, since its own escape already moves it off the
    // line start. The lone "-" gets no \%, unlike 1-5.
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
        // The + 1 keeps the body's last line break and drops the next heading. If no section
        // follows, npos + 1 wraps to 0 and end - body to a huge count, which substr cuts down to
        // the rest of the page.
        const std::size_t end = page.find("\n.SH ", body) + 1;
        EXPECT_EQ(page.substr(body, end - body), c.description);
    }
}

TEST(Manpage, HiddenCommandsAndOptionsAreLeftOut) {
    const std::string page = render_manpage(sample_definition());
    // raw-tree is searched for in its escaped form; the plain spelling would not match even if the
    // option were on the page, and the check would pass without testing anything.
    for (std::string_view hidden : {"debug", "legacy", "raw\\-tree"})
        EXPECT_EQ(page.find(hidden), std::string::npos) << hidden;
}

// The text of section `title` up to the next section, or nothing.
std::string section_of(const std::string& page, std::string_view title) {
    // Sections handed to render_manpage have quoted titles, as in .SH "EXIT STATUS", unlike
    // built-in ones such as .SH VERSION. This therefore finds added sections only.
    const std::string start = ".SH \"" + std::string(title) + "\"\n";
    const std::size_t from = page.find(start);
    if (from == std::string::npos)
        return {};
    const std::size_t body = from + start.size();
    const std::size_t end = page.find("\n.SH ", body);
    // The match begins at the line break before the next heading, and end + 1 keeps that break in
    // the body. The last section runs to the end of the page.
    return page.substr(body, end == std::string::npos ? std::string::npos : end + 1 - body);
}

TEST(Manpage, AddedSectionsComeBetweenSubcommandsAndVersion) {
    // Each section is a title, an opening text and entries of a term with its text. A blank line
    // in the opening text becomes .PP, but inside an entry it becomes .IP, which keeps the second
    // paragraph indented under its term.
    const ManualSection sections[] = {
        {"EXIT STATUS", "Before the entries.\n\nA second paragraph.", {{"0", "Success."}, {"2", "Usage.\n\nMore."}}},
        {"EXAMPLES", "", {{"zarn --out json a.md", "JSON."}, {"ZARN_MAX_PAGES", "A variable's name."}}},
    };
    const std::string page = render_manpage(sample_definition(), sections);
    EXPECT_EQ(section_of(page, "EXIT STATUS"),
              "Before the entries.\n.PP\nA second paragraph.\n"
              ".TP\n\\fB0\\fR\nSuccess.\n"
              ".TP\n\\fB2\\fR\nUsage.\n.IP\nMore.\n");
    // Terms stay on one line and their names unhyphenated.
    EXPECT_EQ(section_of(page, "EXAMPLES"),
              ".TP\n\\fBzarn\\ \\%\\-\\-out\\ json\\ a.md\\fR\nJSON.\n"
              ".TP\n\\fB\\%ZARN_MAX_PAGES\\fR\nA variable\\(aqs name.\n");
    const std::size_t subcommands = page.find(".SH SUBCOMMANDS\n");
    const std::size_t exit_status = page.find(".SH \"EXIT STATUS\"\n");
    const std::size_t examples = page.find(".SH \"EXAMPLES\"\n");
    const std::size_t version = page.find(".SH VERSION\n");
    EXPECT_LT(subcommands, exit_status);
    EXPECT_LT(exit_status, examples);
    EXPECT_LT(examples, version);
    // npos is the largest size_t, so a missing VERSION would satisfy the last comparison above. A
    // missing earlier section already fails one of them.
    EXPECT_NE(version, std::string::npos);

    // Without added sections the page is the definition's alone.
    EXPECT_EQ(render_manpage(sample_definition(), {}), render_manpage(sample_definition()));
}

// zarn's own page: each exit status with the codes that lead to it, the
// environment variables the code reads, and examples; the output shortcuts
// are documented among the options.
TEST(Manpage, ZarnPageHasExitStatusEnvironmentAndExamples) {
    const std::string page = render_manpage(build_cli_command(), zarn_manual_sections());

    const std::string statuses = section_of(page, "EXIT STATUS");
    // section_of gives an empty string for a section it cannot find; stopping here prints the page
    // once instead of failing each search below.
    ASSERT_FALSE(statuses.empty()) << page;
    for (std::string_view status : {"0", "1", "2", "3"})
        EXPECT_NE(statuses.find(".TP\n\\fB" + std::string(status) + "\\fR\n"), std::string::npos) << status;
    // This list is kept by hand: a new ErrorCode is checked only once it is added here.
    const ErrorCode codes[] = {ErrorCode::FileNotFound,       ErrorCode::PermissionDenied, ErrorCode::FormatUnsupported,
                               ErrorCode::EncryptionRequired, ErrorCode::InvalidArgument,  ErrorCode::ParseError,
                               ErrorCode::ExtractionFailed};
    for (ErrorCode code : codes) {
        std::string name(error_code_name(code));
        SCOPED_TRACE(name);
        const std::size_t at = statuses.find(name);
        ASSERT_NE(at, std::string::npos);
        // The code sits in the entry of its own status.
        const std::size_t entry = statuses.rfind(".TP\n\\fB", at);
        ASSERT_NE(entry, std::string::npos);
        // The marker .TP, line break, \fB is seven characters long, so entry + 7 is the status
        // digit, and the second character taken is the backslash of the closing \fR. For status 1
        // the slice is "1\". A status of two digits would need a longer slice.
        EXPECT_EQ(statuses.substr(entry + 7, 2), std::to_string(error_exit_status(code)) + "\\");
    }

    const std::string environment = section_of(page, "ENVIRONMENT");
    for (std::string_view variable : {"ZARN_MAX_FILE_SIZE", "ZARN_MAX_PAGES"})
        EXPECT_NE(environment.find(variable), std::string::npos) << variable;

    const std::string examples = section_of(page, "EXAMPLES");
    EXPECT_NE(examples.find("\\fBzarn\\ \\%\\-\\-out\\ json\\ \\%\\-\\-pretty\\ notes.md\\fR"), std::string::npos)
        << examples;

    for (std::string_view shortcut : {"\\fB\\-j\\fR, \\%\\fB\\-\\-json\\fR", "\\fB\\-J\\fR, \\%\\fB\\-\\-jsonl\\fR"})
        EXPECT_NE(page.find(shortcut), std::string::npos) << shortcut;
}

// Every variable the program's sources read is explained in ENVIRONMENT, so
// a new one cannot go undocumented.
TEST(Manpage, ZarnPageNamesEveryVariableTheCodeReads) {
    const std::string environment =
        section_of(render_manpage(build_cli_command(), zarn_manual_sections()), "ENVIRONMENT");
    // Finds only a literal name written straight into the call, as in getenv("ZARN_MAX_PAGES"); a
    // name passed through a constant goes unseen. The raw string needs its delimiter re because
    // the pattern itself contains a parenthesis followed by a quote, which would end a plain one.
    const std::regex read(R"re(getenv\("([A-Za-z0-9_]+)"\))re");
    std::set<std::string> variables;
    // The library code of every component: its src directory.
    for (const auto& component : std::filesystem::directory_iterator(ZARN_SOURCE_DIR)) {
        const std::filesystem::path sources = component.path() / "src";
        // Directories without a src, and plain files in the source root, drop out here. Tests lie
        // outside src, so variables read only by them need no entry.
        if (!std::filesystem::is_directory(sources))
            continue;
        for (const auto& item : std::filesystem::recursive_directory_iterator(sources)) {
            const std::string path = item.path().string();
            if (!item.is_regular_file() || !(path.ends_with(".cpp") || path.ends_with(".h")))
                continue;
            std::ifstream file(path);
            std::stringstream text;
            text << file.rdbuf();
            // The regex iterators point into body, so it has to be a named string that outlives
            // the loop.
            const std::string body = text.str();
            for (auto match = std::sregex_iterator(body.begin(), body.end(), read); match != std::sregex_iterator();
                 ++match)
                variables.insert((*match)[1]);
        }
    }
    // Guards the scan itself: had it found nothing, the loop below would have nothing to check and
    // would pass.
    EXPECT_TRUE(variables.contains("ZARN_MAX_PAGES"));
    for (const std::string& variable : variables) {
        // A name with an underscore is marked unbreakable.
        const std::string mark = variable.find('_') == std::string::npos ? "" : "\\%";
        EXPECT_NE(environment.find(".TP\n\\fB" + mark + variable + "\\fR\n"), std::string::npos) << variable;
    }
}

TEST(Manpage, GroffRendersItWithoutWarnings) {
    if (!on_path("groff"))
        GTEST_SKIP() << "groff is not on PATH";
    testing::TempDir dir;
    const std::string path = dir.write("zarn.1", render_manpage(sample_definition()));

    // -z drops the formatted pages and -ww asks for all warnings, so what is left in the output is
    // diagnostics. The output is checked besides the status, because groff can warn and still exit
    // with 0.
    const CommandRun checked = run("groff -man -Tutf8 -ww -z '" + path + "'");
    EXPECT_EQ(checked.status, 0);
    EXPECT_EQ(checked.output, "");

    // Plain text without overstriking, white space runs made single spaces,
    // so that rendered phrases can be found wherever the lines broke.
    const CommandRun rendered = run("groff -man -Tascii -P-c -P-b -P-u '" + path + "'");
    ASSERT_EQ(rendered.status, 0) << rendered.output;
    std::string text;
    // A space is added only after a character that is not one, so the text never starts with a
    // space or holds two in a row. A phrase broken over two indented lines then reads the same as
    // on one line.
    for (char c : rendered.output) {
        const bool space = c == ' ' || c == '\n';
        if (!space)
            text += c;
        else if (!text.empty() && text.back() != ' ')
            text += ' ';
    }
    // These are phrases as a reader sees them, with the escapes resolved. C:\temp survives only
    // because its backslash is escaped: roff reads a bare \t as a tab. "[FILES]... zarn COMMAND"
    // spans two usage forms, joined by the loop above.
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

}  // namespace manpage_test
}  // namespace zarn::app::cli
