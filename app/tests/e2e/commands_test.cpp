// The command surface end to end: help, version, usage errors, subcommand
// dispatch, `render`, `tables`, the report commands, completions and the
// manual page.
#include "app/tests/e2e/run_zarn.h"
#include "app/tests/format/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace zarn::app::testing {
namespace commands_test {

// The checks split into what the help must show, what it must leave out, and what the parser
// refuses. The wording of the help is pinned by fragments, not as a whole, so its layout can
// change around them.
TEST(CommandsE2e, HelpVersionAndUsageErrors) {
    RunOutput version = run_zarn({"--version"});
    // The commit between the parentheses differs from build to build, so the line is checked from
    // both ends and its middle is left open.
    EXPECT_TRUE(version.out.starts_with("zarn 0.1.0-alpha.1 (commit ")) << version.out;
    EXPECT_TRUE(version.out.ends_with(")\n")) << version.out;
    EXPECT_EQ(version.exit_status, 0);

    RunOutput help = run_zarn({"--help"});
    EXPECT_EQ(help.exit_status, 0);
    EXPECT_EQ(help.err, "");
    EXPECT_NE(help.out.find("Extract text, tables, and images from documents"), std::string::npos);
    // The line feed, two spaces and trailing space around the name demand an entry of the command
    // list. A bare search would be too weak: "tables" and "images" already occur in the sentence
    // checked above.
    for (const char* listed : {"extract", "render", "fonts", "tables", "inspect", "images", "metadata", "features"})
        EXPECT_NE(help.out.find(std::string("\n  ") + listed + " "), std::string::npos) << listed;
    // Here the bare name is searched, the stricter form for an absence: a mention anywhere in the
    // help, even in running text, fails the test.
    for (const char* hidden : {"completions", "mangen"})
        EXPECT_EQ(help.out.find(hidden), std::string::npos) << hidden;
    for (const char* shortcut : {"-j, --json", "-J, --jsonl", "-t, --tables", "-m, --markdown"})
        EXPECT_NE(help.out.find(shortcut), std::string::npos) << shortcut;

    // A command left out of the main help is still dispatched and answers its own --help, which is
    // where the accepted shell names are listed.
    RunOutput completions_help = run_zarn({"completions", "--help"});
    EXPECT_EQ(completions_help.exit_status, 0);
    EXPECT_NE(completions_help.out.find("The shell: bash, elvish, fish, powershell or zsh"), std::string::npos);

    // No a.md is written for these runs: the parser refuses the arguments before any input is
    // looked for, which is why a status of 2 and not the missing file's 3 is expected. Values such
    // as "JSON" and "Bash" are refused for their case alone, while the report commands' --format
    // takes any case.
    const std::vector<std::string> usage_errors[] = {
        {"--bogus"}, {"--out", "JSON", "a.md"}, {"render", "a.md"}, {"completions", "Bash"}, {"mangen", "x"},
        {"fonts", "a.md", "--pretty"},
    };
    for (const auto& arguments : usage_errors) {
        SCOPED_TRACE(::testing::PrintToString(arguments));
        RunOutput run = run_zarn(arguments);
        EXPECT_EQ(run.exit_status, 2);
        EXPECT_EQ(run.out, "");
        // "error: " is how the parser begins its messages. Checks made by a command itself begin
        // with "zarn" and the command's name instead, as the tables below expect.
        EXPECT_TRUE(run.err.starts_with("error: ")) << run.err;
    }
}

// A subcommand name is one only before the first file: after a file, or
// after "--", it is a file like any other.
TEST(CommandsE2e, SubcommandNamesComeBeforeFiles) {
    TempDir dir;
    // The file shares its name with a subcommand, so the bare word can be read either way and its
    // position on the command line has to decide. Its text tells which reading won.
    dir.write("render", "render is a file here\n");
    dir.write("a.md", "alpha\n");
    RunOptions in_dir;
    // Both files are given by bare name, so the program has to run in the directory that holds
    // them.
    in_dir.working_directory = dir.path("");
    // In the first run the name follows a file, in the second it is the first word after "--". The
    // first element spells out its type because the braced list takes its element type from it;
    // the second is converted to that type.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"-F", "md", "a.md", "render"}, {"-F", "md", "--", "render", "a.md"}}) {
        SCOPED_TRACE(::testing::PrintToString(arguments));
        RunOutput files = run_zarn(arguments, in_dir);
        EXPECT_EQ(files.exit_status, 0) << files.err;
        EXPECT_NE(files.out.find("render is a file here"), std::string::npos) << files.out;
        EXPECT_NE(files.out.find("alpha"), std::string::npos);
    }

    // Naming `extract` must change nothing against giving the file alone, so the two outputs are
    // compared with each other and not with a fixed text.
    RunOutput extract = run_zarn({"extract", "a.md"}, in_dir);
    EXPECT_EQ(extract.out, run_zarn({"a.md"}, in_dir).out);
}

// Each case here ends without a drawn page, and together they cover the three failing statuses: 2
// for arguments that cannot be met, 3 for a missing document, 1 for the rest.
TEST(CommandsE2e, Render) {
    TempDir dir;
    std::string doc = dir.write("a.md", "# Title\n\nText.\n");
    // A regular file where a parent directory is needed: creating "blocker/pages" below it must
    // fail.
    std::string blocker = dir.write("blocker", "a regular file");
    // One failing run. err_prefix is the start of standard error, not all of it, because some
    // messages go on with a reason that the cases leave open.
    struct Case {
        std::string name;
        std::vector<std::string> arguments;
        std::string err_prefix;
        int status;
    };
    // The first case has two faults, page 0 and a missing document. Status 2 instead of 3 shows
    // that the range is checked before the document is opened. In the last case the range is well
    // formed and fails only against the page count, so the message names the document, yet the
    // status is again 2.
    const Case cases[] = {
        {"bad page range before opening",
         {"render", dir.path("missing.md"), "-o", dir.path("out"), "--pages", "0"},
         "zarn render: invalid page range '0': page numbers are 1-based, got 0\n",
         2},
        {"missing document", {"render", dir.path("missing.md"), "-o", dir.path("out")},
         "zarn render: extracting '" + dir.path("missing.md") + "': ", 3},
        {"directory over a regular file", {"render", doc, "-o", blocker + "/pages"},
         "zarn render: creating render dir " + blocker + "/pages: ", 1},
        // The one page of a Markdown file has no size to draw at.
        {"a document without a page layout", {"render", doc, "-o", dir.path("out/nested")},
         "zarn render: warning: page 0: page has zero dimensions\nzarn render: no pages rendered (from 1 attempted)\n",
         1},
        {"a page past the last", {"render", doc, "-o", dir.path("out/past"), "--pages", "5"},
         "zarn render: extracting '" + doc + "': page 5 out of range: the document has 1 pages\n", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RunOutput run = run_zarn(c.arguments);
        EXPECT_TRUE(run.err.starts_with(c.err_prefix)) << run.err;
        EXPECT_EQ(run.exit_status, c.status);
        EXPECT_EQ(run.out, "");
    }
    // The case without a page layout left this directory behind, together with its parent "out":
    // the output directory is made before it is known whether any page can be drawn.
    EXPECT_TRUE(std::filesystem::is_directory(dir.path("out/nested")));
}

TEST(CommandsE2e, Tables) {
    TempDir dir;
    std::string table_doc = dir.write("t.md", "| Name | Age |\n| --- | --- |\n| Ann | 31 |\n");
    std::string plain_doc = dir.write("p.md", "No tables here.\n");
    // The output file starts with other content, so the comparison after the -o run also shows
    // that the old text is gone.
    std::string out = dir.write("out.tsv", "old");

    RunOutput tables = run_zarn({"tables", table_doc});
    EXPECT_EQ(tables.exit_status, 0) << tables.err;
    EXPECT_NE(tables.out.find("Name\tAge\n"), std::string::npos) << tables.out;
    // The `tables` command and the -t shortcut of plain extraction must print the same bytes; the
    // line before pins the tab-separated form that both share.
    EXPECT_EQ(tables.out, run_zarn({"-t", table_doc}).out);

    RunOutput to_file = run_zarn({"tables", table_doc, "-o", out});
    EXPECT_EQ(to_file.out, "");
    EXPECT_EQ(read_file(out), tables.out);

    // The file still holds the table of the run before, so the order of these runs matters. A
    // document without tables must empty the file and not leave the earlier result in place, and
    // it is still a success.
    RunOutput none = run_zarn({"tables", plain_doc, "-o", out});
    EXPECT_EQ(none.exit_status, 0);
    EXPECT_EQ(read_file(out), "");
    EXPECT_EQ(run_zarn({"tables", plain_doc}).out, "");

    // The folder has to exist before the table below writes a file into it. Its name puts the
    // words "not found" into the error line through the path; a status taken from the message text
    // would come out as 3, while the expected one is 2.
    std::filesystem::create_directories(dir.path("not found"));
    struct Case {
        std::string name;
        std::string path;
        int status;
    };
    const Case failures[] = {
        {"missing document", dir.path("missing.md"), 3},
        // The folder's name plays no part in the code.
        {"unknown bytes in a folder named 'not found'", dir.write("not found/blob.bin", "\x01\x02 no signature"), 2},
    };
    for (const auto& c : failures) {
        SCOPED_TRACE(c.name);
        RunOutput failed = run_zarn({"tables", c.path});
        // Both failures share the prefix with the path in it, and the reason after it is left
        // open. The status is what tells the two classes apart.
        EXPECT_TRUE(failed.err.starts_with("zarn tables: extracting '" + c.path + "': ")) << failed.err;
        EXPECT_EQ(failed.exit_status, c.status);
    }
}

// An unknown --format is a usage error that the command reports under its own prefix, and `fonts
// --audit` counts as a command of its own there. Where a value was typed as "XML" the message
// quotes 'xml': the value is lowered before it is compared and reported.
TEST(CommandsE2e, ReportCommands) {
    TempDir dir;
    // The document exists and can be read, so nothing but the format can make these runs fail.
    std::string doc = dir.write("a.md", "Text.\n");
    struct Case {
        std::vector<std::string> arguments;
        std::string err;
        int status;
    };
    const Case cases[] = {
        {{"fonts", doc, "--format", "yaml"}, "zarn fonts: unknown format 'yaml', expected json|text\n", 2},
        {{"fonts", doc, "--audit", "--format", "yaml"}, "zarn fonts --audit: unknown format 'yaml', expected json|text\n", 2},
        {{"images", doc, "--format", "xml"}, "zarn images: unknown format 'xml', expected json|text\n", 2},
        {{"images", doc, "--format", "XML"}, "zarn images: unknown format 'xml', expected json|text\n", 2},
        {{"metadata", doc, "--format", "csv"}, "zarn metadata: unknown format 'csv', expected json|text\n", 2},
        {{"metadata", doc, "--format", "XML"}, "zarn metadata: unknown format 'xml', expected json|text\n", 2},
        {{"features", "--format", "yaml"}, "zarn features: unknown format 'yaml', expected json|text\n", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        RunOutput run = run_zarn(c.arguments);
        // The whole of standard error is compared, so a second line, such as one about the
        // document, would fail the case.
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.exit_status, c.status);
        EXPECT_EQ(run.out, "");
    }
}

TEST(CommandsE2e, Images) {
    TempDir dir;
    const std::string plain = dir.write("a.md", "Text.\n");
    const std::string jpeg = source_file("pdf/tests/data/images/img2pdf_jpeg.pdf");
    const std::string out = dir.path("out");
    // The two lines that open the text report of the JPEG fixture. The cases append the image's
    // row to them, and that row ends after two spaces when nothing was extracted, since the last
    // column is then empty.
    const std::string table_head = "File: " + jpeg + " (1 pages, 1 images)\n"
                                   " Idx  Filter       Width  Height  BPC       Bytes  Extracted\n";
    // One run of `images`. `out` is the exact standard output, while `err` is only the start of
    // standard error; an empty `err` means that nothing may be printed there.
    struct Case {
        std::vector<std::string> arguments;
        std::string out;
        std::string err;
        int status;
    };
    // Images are numbered from 1, in the report and in the name "image-1.jpg". Both --extract
    // cases write to out/a/b, which does not exist before the first of them, so the second
    // overwrites its file. The failures differ in status: a regular file in the directory's place
    // gives 1, and a missing document or a missing directory for the report gives 3.
    const Case cases[] = {
        {{"images", plain}, "{\n  \"file\": \"" + plain + "\",\n  \"pages\": 1,\n  \"images\": []\n}\n", "", 0},
        {{"images", plain, "--format", "txt"}, "File: " + plain + " (1 pages, 0 images)\n(no images)\n", "", 0},
        {{"images", jpeg, "--format", "Text"}, table_head + "   1  jpeg           200     150    8        4996  \n", "", 0},
        {{"images", jpeg, "--format", "text", "--extract", out + "/a/b"},
         table_head + "   1  jpeg           200     150    8        4996  " + out + "/a/b/image-1.jpg\n", "", 0},
        {{"images", jpeg, "--extract", out + "/a/b"},
         "{\n  \"file\": \"" + jpeg + "\",\n  \"pages\": 1,\n  \"images\": [\n    {\n      \"index\": 1,\n"
         "      \"filter\": \"jpeg\",\n      \"width\": 200,\n      \"height\": 150,\n"
         "      \"bits_per_component\": 8,\n      \"bytes\": 4996,\n      \"extracted_path\": \"" +
             out + "/a/b/image-1.jpg\"\n    }\n  ]\n}\n",
         "", 0},
        {{"images", dir.path("missing.pdf")}, "", "zarn images: extracting '" + dir.path("missing.pdf") + "': ", 3},
        {{"images", plain, "--extract", plain}, "", "zarn images: creating extract dir '" + plain + "': ", 1},
        {{"images", plain, "-o", dir.path("no/such/dir/r.json")},
         "", "zarn images: writing report to '" + dir.path("no/such/dir/r.json") + "': No such file or directory\n", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        RunOutput run = run_zarn(c.arguments, bounded());
        EXPECT_EQ(run.out, c.out);
        EXPECT_TRUE(run.err.starts_with(c.err)) << run.err;
        // Every string starts with the empty string, so the check above proves nothing when no
        // error is expected; the emptiness is tested here.
        if (c.err.empty()) {
            EXPECT_EQ(run.err, "");
        }
        EXPECT_EQ(run.exit_status, c.status);
    }

    // A file of the report gets exactly the report's bytes, without the line
    // feed that standard output gets.
    RunOutput to_file = run_zarn({"images", plain, "-o", dir.path("r.json")});
    EXPECT_EQ(to_file.exit_status, 0);
    EXPECT_EQ(to_file.out, "");
    EXPECT_EQ(read_file(dir.path("r.json")), "{\n  \"file\": \"" + plain + "\",\n  \"pages\": 1,\n  \"images\": []\n}");

    // The report is written to a pipe that nobody reads. That counts as success and leaves no
    // message, as for the other report commands.
    RunOptions closed;
    closed.stdout_kind = StdoutKind::ClosedPipe;
    RunOutput unread = run_zarn({"images", plain}, closed);
    EXPECT_EQ(unread.exit_status, 0);
    EXPECT_EQ(unread.err, "");

    // A document without images still makes the extract directory.
    EXPECT_EQ(run_zarn({"images", plain, "--extract", dir.path("empty/x")}).exit_status, 0);
    EXPECT_TRUE(std::filesystem::is_directory(dir.path("empty/x")));
    EXPECT_TRUE(std::filesystem::is_empty(dir.path("empty/x")));

    // An existing file is overwritten; a name taken by a directory is a
    // warning for that image alone, and the listing goes on without its path.
    const std::string again = dir.path("again");
    std::filesystem::create_directories(again);
    // The name is the one the extraction will choose for the first image, so the run has to
    // replace this file.
    dir.write("again/image-1.jpg", "old bytes that are longer than nothing");
    RunOutput overwrite = run_zarn({"images", jpeg, "--extract", again});
    EXPECT_EQ(overwrite.exit_status, 0);
    // The file to compare with was left in out/a/b by the --extract cases of the table above, so
    // this check has to come after that loop.
    EXPECT_EQ(read_file(again + "/image-1.jpg"), read_file(out + "/a/b/image-1.jpg"));

    const std::string blocked = dir.path("blocked");
    // A directory is given the very name of the image file: the extract directory itself is fine
    // and can be opened, and only the write of that one image fails.
    std::filesystem::create_directories(blocked + "/image-1.jpg");
    RunOutput failed = run_zarn({"images", jpeg, "--extract", blocked});
    EXPECT_EQ(failed.exit_status, 0);
    EXPECT_EQ(failed.err, "zarn images: image 1: writing '" + blocked + "/image-1.jpg': Is a directory\n");
    // The entry of the image stays in the report with its size, and the key for the path is left
    // out, not set to null or to an empty string.
    EXPECT_EQ(failed.out.find("extracted_path"), std::string::npos) << failed.out;
    EXPECT_NE(failed.out.find("\"bytes\": 4996"), std::string::npos) << failed.out;
}

// The metadata and features reports as a user gets them: standard output
// with a final line feed, `-o` with exactly the report, failures behind the
// command's prefix with the status of their class: 3 for a path that names
// nothing, 1 for output that cannot be written.
TEST(CommandsE2e, MetadataAndFeaturesReports) {
    TempDir dir;
    RunOptions in_source;
    // The inputs are named relative to the source tree, so the arguments, and any path a report
    // repeats from them, are the same wherever the tree lies.
    in_source.working_directory = ZARN_SOURCE_DIR;
    // As on a machine without CJK faces, which the features report names.
    in_source.environment.emplace_back("ZARN_CJK_FONT_FILE", "absent.otf");
    const std::string pdf = "app/tests/data/intro/titled.pdf";
    // The JSON goldens hold the report without a final line feed. The same string therefore serves
    // both tables below: as it is for a file, and with "\n" added for standard output.
    const std::string pdf_json = read_source_file("app/tests/golden/metadata_titled_pdf.json");
    const std::string pdf_text = read_source_file("app/tests/golden/metadata_titled_pdf.txt");
    const std::string features_json = read_source_file("app/tests/golden/features.json");
    const std::string features_text = read_source_file("app/tests/golden/features.txt");
    struct Case {
        std::vector<std::string> arguments;
        std::string out;
    };
    // Without --format the two commands differ: `metadata` prints JSON and `features` prints text.
    // The values "TXT" and "Json" show that case is ignored and that "txt" is another name for
    // text.
    const Case printed[] = {
        {{"metadata", pdf}, pdf_json + "\n"},
        {{"metadata", pdf, "--format", "json"}, pdf_json + "\n"},
        // The text already ends with a line feed: no second one.
        {{"metadata", pdf, "--format", "TXT"}, pdf_text},
        {{"features"}, features_text},
        {{"features", "--format", "Json"}, features_json + "\n"},
        {{"features", "--json"}, features_json + "\n"},
    };
    for (const auto& c : printed) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        RunOutput run = run_zarn(c.arguments, in_source);
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.exit_status, 0);
    }

    // In this table `out` is the expected content of the file. The output path must stay the last
    // argument of each case, because the loop reads the file that arguments.back() names.
    const Case to_file[] = {
        {{"metadata", pdf, "-o", dir.path("m.json")}, pdf_json},
        {{"metadata", pdf, "--format", "text", "--output", dir.path("m.txt")}, pdf_text},
        {{"features", "--json", "-o", dir.path("f.json")}, features_json},
    };
    for (const auto& c : to_file) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        RunOutput run = run_zarn(c.arguments, in_source);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.exit_status, 0);
        EXPECT_EQ(read_file(c.arguments.back()), c.out);
    }

    const std::string missing = dir.path("missing.pdf");
    const std::string no_dir = dir.path("none/r.json");
    struct Failure {
        std::vector<std::string> arguments;
        std::string err_start;
        int status;
    };
    // In the last two cases no input is missing; it is the directory of the output file. A path
    // that names nothing gives 3 on the output side too.
    const Failure failures[] = {
        {{"metadata", missing}, "zarn metadata: extracting '" + missing + "': ", 3},
        {{"metadata", pdf, "-o", no_dir}, "zarn metadata: writing report to '" + no_dir + "': No such file", 3},
        {{"features", "-o", no_dir}, "zarn features: writing report to '" + no_dir + "': No such file", 3},
    };
    for (const auto& c : failures) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        RunOutput run = run_zarn(c.arguments, in_source);
        EXPECT_TRUE(run.err.starts_with(c.err_start)) << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.exit_status, c.status);
    }

    // A copy of in_source, so that this run keeps the working directory and the font setting of
    // the others.
    RunOptions closed = in_source;
    closed.stdout_kind = StdoutKind::ClosedPipe;
    // A reader that stops reading is no failure.
    RunOutput unwritable = run_zarn({"features"}, closed);
    EXPECT_EQ(unwritable.err, "");
    EXPECT_EQ(unwritable.exit_status, 0);
}

// The CJK faces found are named in the features report with their files,
// in text and in JSON: here the file ZARN_CJK_FONT_FILE names, which
// serves both styles. Before, the report said "cjk-fonts no" whatever was
// installed.
TEST(CommandsE2e, FeaturesNameTheCjkFacesFound) {
    const std::string face = source_file("render/tests/data/fonts/NotoSansCJKjp-subset.otf");
    RunOptions options = bounded();
    options.environment.emplace_back("ZARN_CJK_FONT_FILE", face);
    // One file stands for both styles, so the same path and face number 0 appear twice, each time
    // under the name of the face that was asked for.
    const std::string detail =
        "Noto Sans CJK JP (" + face + ", face 0), Noto Serif CJK JP (" + face + ", face 0)";
    struct Case {
        std::vector<std::string> arguments;
        std::string line;
    };
    // The text case includes the line feeds on both sides and so pins the whole line with its
    // column widths. In the JSON case no comma follows the detail, so the detail has to be the
    // last key of its entry.
    const Case cases[] = {
        {{"features"}, "\ncjk-fonts               yes       runtime   " + detail + "\n"},
        {{"features", "--json"},
         "\"name\": \"cjk-fonts\",\n      \"enabled\": true,\n      \"kind\": \"runtime\",\n      \"detail\": \"" +
             detail + "\"\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        RunOutput run = run_zarn(c.arguments, options);
        EXPECT_EQ(run.exit_status, 0);
        EXPECT_EQ(run.err, "");
        EXPECT_NE(run.out.find(c.line), std::string::npos) << run.out;
    }
}

// The goldens were checked against the poppler font lister: the seven
// embedded TrueType fonts of the writer's export list as Exact, under their
// names without subset tags; the four unembedded standard fonts as
// substitutes routed by name. The audit finds no glyph for the Japanese
// text of a font that is not embedded, and misses none in the embedded CJK
// font that XeTeX wrote without a Unicode map.
TEST(CommandsE2e, FontsReports) {
    TempDir dir;
    RunOptions in_source;
    in_source.working_directory = ZARN_SOURCE_DIR;
    // As on a machine without CJK faces: the file named in their place is not there.
    in_source.environment.emplace_back("ZARN_CJK_FONT_FILE", "absent.otf");
    const std::string embedded = "app/tests/data/render_text/writer_scripts.pdf";
    const std::string unembedded = "app/tests/data/render_text/ps_fonts_unembedded.pdf";
    const std::string trace_text = read_source_file("app/tests/golden/fonts_writer_scripts_trace.txt");
    const std::string unembedded_json = read_source_file("app/tests/golden/fonts_ps_unembedded.json");
    const std::string cjk_unembedded = "app/tests/data/render_text/cjk_unembedded.pdf";
    const std::string cjk_embedded = "app/tests/data/render_text/xetex_cjk.pdf";
    const std::string cjk_audit_text = read_source_file("app/tests/golden/fonts_audit_cjk_unembedded.txt");
    const std::string cjk_audit_json = read_source_file("app/tests/golden/fonts_audit_xetex_cjk.json");
    // A Word document: its reader records no raw spans.
    const std::string word = "containers/tests/data/text.docx";
    // One run with the text expected from it: all of standard output in the first table, but the
    // start of standard error in the table of failures further down, which reuses this type.
    struct Case {
        std::vector<std::string> arguments;
        std::string out;
    };
    // JSON goldens get the line feed that standard output adds, while text goldens already end
    // with one. The Word document covers the empty reports: no fonts is a success, and a share of
    // 0 spans out of 0 is printed as 0.0%.
    const Case printed[] = {
        {{"fonts", embedded, "--format", "text", "--trace"}, trace_text},
        {{"fonts", unembedded}, unembedded_json + "\n"},
        {{"fonts", word, "--format", "TXT"}, "File: " + word + " (1 pages, 0 fonts)\n(no fonts referenced)\n"},
        {{"fonts", word, "--trace"}, "{\n  \"file\": \"" + word + "\",\n  \"pages\": 1,\n  \"fonts\": []\n}\n"},
        {{"fonts", cjk_unembedded, "--audit", "--format", "text"}, cjk_audit_text},
        {{"fonts", cjk_embedded, "--audit", "--trace"}, cjk_audit_json + "\n"},
        {{"fonts", word, "--audit", "--format", "text"},
         "File: " + word +
             " (1 pages)\nFonts: 0 total (0 exact, 0 substituted, 0 synthetic fallback)\n"
             "Spans: 0/0 (0.0%) with fallback fonts\n\n(no fonts with spans)\n"},
    };
    for (const auto& c : printed) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        RunOutput run = run_zarn(c.arguments, in_source);
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.exit_status, 0);
    }

    // With CJK faces (the subset in place of the installed ones), the CJK
    // fonts that are not embedded name the face that draws them, and the
    // audit finds their glyphs; the embedded CJK font stays its own.
    RunOptions with_faces = in_source;
    // The assignment replaces the whole list. Adding to it would leave the copied "absent.otf"
    // entry beside the new one, two values for the same variable. The path is relative and
    // resolves against the working directory copied from in_source.
    with_faces.environment = {{"ZARN_CJK_FONT_FILE", "render/tests/data/fonts/NotoSansCJKjp-subset.otf"}};
    // Every style and script is the one file, named as the face asked for.
    const std::string subset_file = " (render/tests/data/fonts/NotoSansCJKjp-subset.otf, face 0)\"";
    const std::string subset_face = "\"resolved\": \"Noto Sans CJK JP" + subset_file;
    const std::string serif_face = "\"resolved\": \"Noto Serif CJK JP" + subset_file;
    struct FaceCase {
        std::vector<std::string> arguments;
        std::string found;
    };
    // Here fragments are searched for and not whole reports. The unembedded document is audited
    // twice, once for the face that stands in for its font and once for the count of missing
    // glyphs, which has to be 0 now that a face is there.
    const FaceCase with_face_cases[] = {
        {{"fonts", "app/tests/data/render_text/cjk_faces.pdf"}, subset_face},
        {{"fonts", cjk_unembedded, "--audit"}, serif_face},
        {{"fonts", cjk_unembedded, "--audit"}, "\"missing_glyph_pairs\": 0"},
    };
    for (const auto& c : with_face_cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        RunOutput run = run_zarn(c.arguments, with_faces);
        EXPECT_NE(run.out.find(c.found), std::string::npos) << run.out;
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.exit_status, 0);
    }
    // The searched text is the part that the sans and the serif name have in common, so its
    // absence rules out both faces at once.
    EXPECT_EQ(run_zarn({"fonts", cjk_embedded}, with_faces).out.find(subset_file), std::string::npos);

    const std::string out = dir.path("f.json");
    RunOutput to_file = run_zarn({"fonts", unembedded, "-o", out}, in_source);
    EXPECT_EQ(to_file.out, "");
    EXPECT_EQ(to_file.exit_status, 0);
    EXPECT_EQ(read_file(out), unembedded_json);

    const std::string missing = dir.path("missing.pdf");
    const std::string no_dir = dir.path("none/r.json");
    // With --audit the prefix changes to "zarn fonts --audit", for a document that cannot be
    // opened as well as for a report that cannot be written.
    const Case failures[] = {
        {{"fonts", missing}, "zarn fonts: extracting '" + missing + "': "},
        {{"fonts", unembedded, "-o", no_dir}, "zarn fonts: writing report to '" + no_dir + "': No such file"},
        {{"fonts", missing, "--audit"}, "zarn fonts --audit: extracting '" + missing + "': "},
        {{"fonts", unembedded, "--audit", "-o", no_dir},
         "zarn fonts --audit: writing report to '" + no_dir + "': No such file"},
    };
    for (const auto& c : failures) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        RunOutput run = run_zarn(c.arguments, in_source);
        EXPECT_TRUE(run.err.starts_with(c.out)) << run.err;
        EXPECT_EQ(run.out, "");
        // A missing input and an output path in a missing directory alike.
        EXPECT_EQ(run.exit_status, 3);
    }
}

// The generated texts are probed for a few words and headings and not compared as a whole, so a
// new option or command does not break the test.
TEST(CommandsE2e, CompletionsAndManualPage) {
    // The names are in lower case, as the command requires: "Bash" is among the usage errors of
    // the first test.
    for (const char* shell : {"bash", "elvish", "fish", "powershell", "zsh"}) {
        SCOPED_TRACE(shell);
        RunOutput run = run_zarn({"completions", shell});
        EXPECT_EQ(run.exit_status, 0);
        EXPECT_EQ(run.err, "");
        EXPECT_NE(run.out.find("zarn"), std::string::npos);
        EXPECT_NE(run.out.find("render"), std::string::npos);
    }

    RunOutput page = run_zarn({"mangen"});
    EXPECT_EQ(page.exit_status, 0);
    EXPECT_EQ(page.err, "");
    EXPECT_NE(page.out.find(".TH"), std::string::npos);
    EXPECT_NE(page.out.find("zarn 0.1.0\\-alpha.1"), std::string::npos);  // roff escapes the hyphen
    // The quotation marks and the line feed make each of these a complete heading line, so a
    // longer title that merely begins with the same words does not match.
    for (const char* section : {".SH \"EXIT STATUS\"\n", ".SH \"ENVIRONMENT\"\n", ".SH \"EXAMPLES\"\n"})
        EXPECT_NE(page.out.find(section), std::string::npos) << section;

    // With its output closed `mangen` stays as quiet as the report commands but ends with status
    // 1, where they end with 0.
    RunOptions closed;
    closed.stdout_kind = StdoutKind::ClosedPipe;
    RunOutput unwritable = run_zarn({"mangen"}, closed);
    EXPECT_EQ(unwritable.exit_status, 1);
    EXPECT_EQ(unwritable.err, "");
}

}  // namespace commands_test
}  // namespace zarn::app::testing
