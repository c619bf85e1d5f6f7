// The shape of the command line end to end: options before a subcommand's
// name, the password and page selection of every command that opens a
// document, a mistyped subcommand, and one rule of exit statuses for every
// command (usage errors 2, missing inputs 3, unreadable documents 1), also
// as JSON error lines under --errors json.
#include "app/tests/e2e/run_zarn.h"
#include "app/tests/format/temp_dir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace zarn::app::testing {
namespace command_line_test {

const std::string workbook = source_file("containers/tests/data/sheet.xls");
// Two pages, one table on each.
const std::string two_tables = source_file("pdf/tests/data/tables/writer_break.pdf");
const std::string three_pages = source_file("app/tests/data/render/bit_depths.pdf");
const std::string one_jpeg = source_file("pdf/tests/data/images/img2pdf_jpeg.pdf");

std::set<std::string> names_in(const std::string& dir) {
    std::set<std::string> names;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ignored))
        names.insert(entry.path().filename().string());
    return names;
}

// Every occurrence of `from` in `text` replaced by `to`.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Options given before a subcommand's name are the subcommand's: the same
// run as with them after the name.
TEST(CommandLineE2e, OptionsBeforeTheSubcommandApplyToIt) {
    TempDir dir;
    struct Case {
        std::vector<std::string> before;
        std::vector<std::string> after;
    };
    const Case cases[] = {
        {{"--pages", "2", "tables", two_tables}, {"tables", two_tables, "--pages", "2"}},
        {{"-p", "1", "tables", two_tables}, {"tables", "-p", "1", two_tables}},
        {{"--format", "text", "metadata", three_pages}, {"metadata", three_pages, "--format", "text"}},
        {{"--pretty", "-j", "extract", workbook}, {"extract", "--pretty", "-j", workbook}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.before));
        RunOutput before = run_zarn(c.before);
        RunOutput after = run_zarn(c.after);
        EXPECT_EQ(before.exit_status, 0) << before.err;
        EXPECT_EQ(before.err, "");
        EXPECT_NE(before.out, "");
        EXPECT_EQ(before.out, after.out);
    }
    // The selection really applies: only the second page's table.
    RunOutput second = run_zarn({"--pages", "2", "tables", two_tables});
    EXPECT_EQ(count_of(second.out, "# Table "), 1u) << second.out;
    EXPECT_NE(second.out.find("(page 2,"), std::string::npos) << second.out;

    // An option only `render` knows, and -o naming the directory.
    const std::string out = dir.path("pages");
    RunOutput render = run_zarn({"--dpi", "20", "-o", out, "render", three_pages, "-p", "3"}, bounded());
    EXPECT_EQ(render.exit_status, 0) << render.err;
    EXPECT_EQ(names_in(out), std::set<std::string>{"page-2.png"});
}

// An option before the subcommand that the subcommand does not take is a
// usage error naming it; nothing runs.
TEST(CommandLineE2e, OptionTheSubcommandDoesNotTakeIsAUsageError) {
    TempDir dir;
    struct Case {
        std::vector<std::string> arguments;
        std::string named;
    };
    const Case cases[] = {
        {{"-v", "tables", workbook}, "'-v'"},
        {{"--pretty", "render", three_pages, "-o", dir.path("out")}, "'--pretty'"},
        {{"--no-tables", "images", one_jpeg}, "'--no-tables'"},
        {{"-p", "1", "tables", "-p", "2", two_tables}, "'--pages <PAGES>' cannot be used multiple times"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        RunOutput run = run_zarn(c.arguments);
        EXPECT_EQ(run.exit_status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_TRUE(run.err.starts_with("error: ")) << run.err;
        EXPECT_NE(run.err.find(c.named), std::string::npos) << run.err;
    }
    EXPECT_FALSE(std::filesystem::exists(dir.path("out")));
}

// Every command that opens a document opens an encrypted one with
// --password, as extraction does, and refuses it without.
TEST(CommandLineE2e, PasswordOpensEncryptedDocumentsInEveryCommand) {
    TempDir dir;
    auto encrypt = [&](const std::string& plain, const std::string& name) {
        const std::string locked = dir.path(name);
        const std::string command = "qpdf --encrypt secret owner 256 -- '" + plain + "' '" + locked + "'";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return locked;
    };
    const std::string tables_locked = encrypt(two_tables, "tables.pdf");
    const std::string image_locked = encrypt(one_jpeg, "image.pdf");
    struct Case {
        std::vector<std::string> arguments;  // the document comes last
        std::string plain;
        std::string locked;
    };
    const Case cases[] = {
        {{"tables"}, two_tables, tables_locked},
        {{"tables", "--pages", "2"}, two_tables, tables_locked},
        {{"fonts", "--format", "text"}, two_tables, tables_locked},
        {{"metadata"}, two_tables, tables_locked},
        {{"images"}, one_jpeg, image_locked},
        {{"extract"}, two_tables, tables_locked},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        std::vector<std::string> plain_run = c.arguments;
        plain_run.push_back(c.plain);
        RunOutput expected = run_zarn(plain_run);
        ASSERT_EQ(expected.exit_status, 0) << expected.err;

        std::vector<std::string> locked_run = c.arguments;
        locked_run.push_back(c.locked);
        RunOutput refused = run_zarn(locked_run);
        EXPECT_EQ(refused.exit_status, 1) << refused.err;
        EXPECT_EQ(refused.out, "");

        locked_run.insert(locked_run.end() - 1, {"--password", "secret"});
        RunOutput opened = run_zarn(locked_run);
        EXPECT_EQ(opened.exit_status, 0) << opened.err;
        EXPECT_EQ(replaced(opened.out, c.locked, c.plain), expected.out);
    }

    // `render` draws the pages of the encrypted file; `inspect` probes them.
    const std::string out = dir.path("pages");
    RunOutput refused = run_zarn({"render", tables_locked, "-o", out, "--dpi", "20"}, bounded());
    EXPECT_EQ(refused.exit_status, 1) << refused.err;
    RunOutput rendered = run_zarn({"render", tables_locked, "-o", out, "--dpi", "20", "--password", "secret"}, bounded());
    EXPECT_EQ(rendered.exit_status, 0) << rendered.err;
    EXPECT_EQ(names_in(out), (std::set<std::string>{"page-0.png", "page-1.png"}));

    RunOutput probed = run_zarn({"inspect", tables_locked, "--password", "secret"}, bounded());
    EXPECT_EQ(probed.exit_status, 0) << probed.err;
    const nlohmann::json report = nlohmann::json::parse(probed.out);
    EXPECT_EQ(report["page_count"], 2);
    EXPECT_EQ(report["has_encryption"], true);
    EXPECT_EQ(report["has_tables"], true);
}

// A word in the subcommand's place that is one slip from a subcommand is a
// usage error with a suggestion, unless a file of that name exists.
TEST(CommandLineE2e, MistypedSubcommand) {
    TempDir dir;
    RunOptions in_dir;
    in_dir.working_directory = dir.path("");
    RunOutput typo = run_zarn({"tabels", workbook}, in_dir);
    EXPECT_EQ(typo.exit_status, 2);
    EXPECT_EQ(typo.out, "");
    EXPECT_TRUE(typo.err.starts_with("error: unrecognized subcommand 'tabels'\n")) << typo.err;
    EXPECT_EQ(count_of(typo.err, "did you mean 'tables'?\n"), 1u) << typo.err;

    RunOutput after_options = run_zarn({"-q", "inspcet", workbook}, in_dir);
    EXPECT_EQ(after_options.exit_status, 2);
    EXPECT_NE(after_options.err.find("did you mean 'inspect'?"), std::string::npos) << after_options.err;

    // An existing file of that name is read as the input it is.
    dir.write("tabels", "# Tabels\n\nA file named like a typo.\n");
    RunOutput file = run_zarn({"-F", "md", "tabels"}, in_dir);
    EXPECT_EQ(file.exit_status, 0) << file.err;
    EXPECT_NE(file.out.find("A file named like a typo."), std::string::npos) << file.out;
}

// One rule for every command: a path that names nothing exits 3.
TEST(CommandLineE2e, MissingInputExitsThreeInEveryCommand) {
    TempDir dir;
    const std::string missing = dir.path("missing.pdf");
    const std::vector<std::string> commands[] = {
        {missing},
        {"extract", missing},
        {"render", missing, "-o", dir.path("out")},
        {"tables", missing},
        {"inspect", missing},
        {"images", missing},
        {"metadata", missing},
        {"fonts", missing},
        {"fonts", "--audit", missing},
    };
    for (const auto& arguments : commands) {
        SCOPED_TRACE(::testing::PrintToString(arguments));
        RunOutput run = run_zarn(arguments);
        EXPECT_EQ(run.exit_status, 3) << run.err;
        EXPECT_NE(run.err.find(missing), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
    }
}

// Arguments the command line cannot run are usage errors, status 2, whether
// the parser or the extraction's own checks find them.
TEST(CommandLineE2e, ArgumentErrorsExitTwo) {
    struct Case {
        std::vector<std::string> arguments;
        std::string err_start;
    };
    const Case cases[] = {
        {{}, "zarn: missing input: "},
        {{"--out", "chunks", workbook}, "zarn: must specify --chunk-by"},
        {{"-j", "-J", workbook}, "zarn: conflicting output shortcuts: -j/--json and -J/--jsonl -- pick one"},
        {{"-t", "--out", "json", workbook}, "zarn: -t/--tables conflicts with --out Json"},
        {{"--bogus", workbook}, "error: unexpected argument '--bogus' found"},
        {{"tables", two_tables, "--pages", "0"}, "zarn tables: invalid page range '0': "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        RunOutput run = run_zarn(c.arguments);
        EXPECT_EQ(run.exit_status, 2);
        EXPECT_TRUE(run.err.starts_with(c.err_start)) << run.err;
        EXPECT_EQ(run.out, "");
    }
}

// Under --errors json an argument error is one JSON line of the shape of a
// document's error line, code E_INVALID_ARGUMENT, and still status 2.
TEST(CommandLineE2e, ArgumentErrorsAsJsonLines) {
    struct Case {
        std::vector<std::string> arguments;
        std::string message_start;
    };
    const Case cases[] = {
        {{"--errors", "json"}, "missing input: "},
        {{"--errors", "json", "--bogus", workbook}, "unexpected argument '--bogus' found"},
        {{"--bogus", "--errors=json", workbook}, "unexpected argument '--bogus' found"},
        {{"--errors", "json", "tabels", workbook}, "unrecognized subcommand 'tabels'; did you mean 'tables'?"},
        {{"--errors", "json", "tables", workbook}, "unexpected argument '--errors' found"},
        {{"--errors", "json", "--out", "chunks", workbook}, "must specify --chunk-by"},
        {{"--errors", "json", "-j", "-J", workbook}, "conflicting output shortcuts: "},
        {{"--errors", "json", "--out", "JSON", workbook}, "invalid value 'JSON' for '--out <MODE>'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        RunOutput run = run_zarn(c.arguments);
        EXPECT_EQ(run.exit_status, 2);
        EXPECT_EQ(run.out, "");
        ASSERT_TRUE(run.err.ends_with("}\n")) << run.err;
        EXPECT_EQ(count_of(run.err, "\n"), 1u) << run.err;
        const nlohmann::json line = nlohmann::json::parse(run.err);
        EXPECT_EQ(line.size(), 3u) << run.err;
        EXPECT_EQ(line["code"], "E_INVALID_ARGUMENT");
        EXPECT_TRUE(line["context"].is_null());
        EXPECT_TRUE(line["message"].get<std::string>().starts_with(c.message_start)) << run.err;
    }
    // After "--" the words are files, so the usage error stays in its plain form.
    RunOutput plain = run_zarn({"--bogus", "--", "--errors", "json"});
    EXPECT_EQ(plain.exit_status, 2);
    EXPECT_TRUE(plain.err.starts_with("error: ")) << plain.err;
}

// "-o -" is standard output for every command that writes one output, and a
// reader that closes the pipe early ends the command quietly.
TEST(CommandLineE2e, DashOutputIsStandardOutputAndAClosedPipeIsQuiet) {
    TempDir dir;
    RunOptions in_dir = bounded();
    in_dir.working_directory = dir.path("");
    const std::vector<std::vector<std::string>> commands = {
        {"tables", workbook}, {"metadata", workbook}, {"images", one_jpeg},
        {"fonts", three_pages}, {"features"}, {workbook},
    };
    for (const auto& command : commands) {
        SCOPED_TRACE(::testing::PrintToString(command));
        RunOutput plain = run_zarn(command, in_dir);
        std::vector<std::string> dashed = command;
        dashed.insert(dashed.end(), {"-o", "-"});
        RunOutput to_dash = run_zarn(dashed, in_dir);
        EXPECT_EQ(to_dash.exit_status, 0) << to_dash.err;
        EXPECT_FALSE(to_dash.out.empty());
        EXPECT_EQ(to_dash.out, plain.out);
        EXPECT_FALSE(std::filesystem::exists(dir.path("-")));

        RunOptions closed = in_dir;
        closed.stdout_kind = StdoutKind::ClosedPipe;
        RunOutput run = run_zarn(command, closed);
        EXPECT_EQ(run.exit_status, 0);
        EXPECT_EQ(run.err, "");
    }
}

}  // namespace command_line_test
}  // namespace zarn::app::testing
