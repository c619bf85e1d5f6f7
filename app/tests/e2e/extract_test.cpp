// The extraction road end to end: the real program on Markdown files written
// by each test, checked by its standard streams and exit status.
#include "app/tests/e2e/run_zarn.h"
#include "app/tests/format/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace zarn::app::testing {
namespace e2e_extract_test {

// The system's text for ENOENT, which the driver appends after its own "creating <path>" when -o
// cannot be opened. The lower-case "no such file or directory" in the tests below is a different
// message, used when an input document is missing, so the two must not be merged.
const std::string missing_file_text = "No such file or directory";

// Covers refusals that end the run before any document is written: each case expects one exact
// standard error text, an empty standard output and the exit status. A change to the wording of a
// message must be made here too.
TEST(ExtractE2e, DriverChecks) {
    TempDir dir;
    std::string doc = dir.write("a.md", "# Title\n\nBody.\n");
    struct Case {
        std::string name;
        std::vector<std::string> arguments;
        std::string err;
        int status;
    };
    // The cases also pin the order of the checks. With "-F md5" and no path the missing input is
    // reported, and only when a path is added does the unknown format come up. Three shortcuts are
    // given in "two shortcuts", yet the message names just the first pair, -j and -J. Bad usage
    // gives status 2, while an output file that cannot be created gives 3.
    const Case cases[] = {
        {"no input",
         {},
         "zarn: missing input: provide one or more file paths, or use `-` for stdin\n"
         "run `zarn --help` for usage; see `zarn <subcommand> --help` for specific subcommand usage\n",
         2},
        {"no input comes before a bad format",
         {"-F", "md5"},
         "zarn: missing input: provide one or more file paths, or use `-` for stdin\n"
         "run `zarn --help` for usage; see `zarn <subcommand> --help` for specific subcommand usage\n",
         2},
        {"unknown forced format",
         {"-F", "md5", doc},
         "zarn: unknown format 'md5'. Supported: pdf, docx, xlsx, pptx, doc, xls, ppt, odt, ods, odp, rtf, md\n",
         2},
        {"two shortcuts", {"-j", "-J", "-t", doc}, "zarn: conflicting output shortcuts: -j/--json and -J/--jsonl -- pick one\n", 2},
        {"shortcut against --out", {"-t", "--out", "json", doc}, "zarn: -t/--tables conflicts with --out Json\n", 2},
        {"chunks without strategy",
         {"--out", "chunks", doc},
         "zarn: must specify --chunk-by <page|heading|section|size> when --out chunks\n",
         2},
        {"bad page range", {"--pages", "0", doc}, "zarn: invalid page range '0': page numbers are 1-based, got 0\n", 2},
        {"reversed page range", {"--pages", "3-1", doc}, "zarn: invalid page range '3-1': reversed page range: 3-1\n", 2},
        {"output in a missing directory",
         {"-o", dir.path("nope/out.txt"), doc},
         "zarn: creating " + dir.path("nope/out.txt") + ": " + missing_file_text + "\n",
         3},
        {"output names an input",
         {"-o", doc, doc},
         "zarn: output file '" + doc + "' is also an input; refusing to overwrite it\n",
         2},
        // The driver's own refusals follow --errors like a document's failure.
        {"errors json covers the driver's refusals",
         {"--errors", "json", "--pages", "0", doc},
         "{\"code\":\"E_INVALID_ARGUMENT\",\"context\":null,"
         "\"message\":\"invalid page range '0': page numbers are 1-based, got 0\"}\n",
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RunOutput run = run_zarn(c.arguments);
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.exit_status, c.status);
    }
    // One case passes the document as its own output. Had the program opened the output before
    // refusing, the document would be truncated by now, which the empty standard output could not
    // show.
    EXPECT_EQ(read_file(doc), "# Title\n\nBody.\n");
}

TEST(ExtractE2e, OutputModes) {
    TempDir dir;
    std::string doc = dir.write("a.md", "# Title\n\nFirst para.\n\nSecond para.\n");
    struct Case {
        std::vector<std::string> arguments;
        // Fragments rather than whole outputs, so the test fixes the shape of each mode without
        // breaking on unrelated fields.
        std::vector<std::string> fragments;  // in this order in the output
    };
    // The JSON case puts the path into the expected text as it is, so it relies on a temporary
    // path with no character that JSON would escape. The JSON Lines case depends on the order of
    // its fragments: header, then block, then footer.
    const Case cases[] = {
        {{doc}, {"Title", "First para.", "Second para."}},
        {{"--out", "json", doc}, {"{\"version\":1,\"source\":\"" + doc + "\",\"content\":["}},
        {{"-J", doc}, {"\"format\":\"Markdown\"", "\"zarn\":\"header\"", "\"zarn\":\"block\"", "\"zarn\":\"footer\""}},
        {{"-m", doc}, {"# Title", "First para."}},
        {{"--out", "chunks", "--chunk-by", "heading", doc}, {"{\"text\":", "\"strategy\":\"heading\""}},
        {{"--out", "chunks", "--chunk-by", "size", "--chunk-size", "5", doc}, {"\"strategy\":\"size\""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        RunOutput run = run_zarn(c.arguments);
        EXPECT_EQ(run.exit_status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        // Each search starts where the previous fragment began, which enforces the order. A
        // fragment that is not found leaves the position alone, so the ones after it are still
        // looked for and reported on their own.
        std::size_t at = 0;
        for (const std::string& fragment : c.fragments) {
            std::size_t found = run.out.find(fragment, at);
            EXPECT_NE(found, std::string::npos) << fragment << " in " << run.out;
            if (found != std::string::npos)
                at = found;
        }
    }
}

TEST(ExtractE2e, TablesModeWithoutTablesWritesNothing) {
    TempDir dir;
    std::string doc = dir.write("a.md", "Just text.\n");
    // The file starts with "old" so that an empty result proves it was truncated. With a new file,
    // the test could not tell "emptied" from "left as it was".
    std::string out = dir.write("out.tsv", "old");
    RunOutput run = run_zarn({"-t", "-o", out, doc});
    EXPECT_EQ(run.exit_status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(read_file(out), "");
}

TEST(ExtractE2e, JsonIsPrettyOnATerminalOnly) {
    TempDir dir;
    std::string doc = dir.write("a.md", "Text.\n");
    std::string out = dir.path("out.json");
    struct Case {
        std::string name;
        std::vector<std::string> arguments;
        StdoutKind stdout_kind;
        bool pretty;
    };
    // The first two cases have the same arguments and differ only in the kind of standard output,
    // so the terminal alone accounts for the change of layout. The third shows that --pretty
    // forces the indented layout on a pipe.
    const Case cases[] = {
        {"pipe", {"-j", doc}, StdoutKind::Pipe, false},
        {"terminal", {"-j", doc}, StdoutKind::Terminal, true},
        {"pipe with --pretty", {"-j", "--pretty", doc}, StdoutKind::Pipe, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RunOptions options;
        options.stdout_kind = c.stdout_kind;
        RunOutput run = run_zarn(c.arguments, options);
        EXPECT_EQ(run.exit_status, 0) << run.err;
        // Comparing the search result with the flag checks both directions at once: the indented
        // opening must be there when pretty is true and absent when it is false.
        EXPECT_EQ(run.out.find("{\n  \"version\": 1") != std::string::npos, c.pretty) << run.out;
    }
    // Written to a file, JSON stays compact though standard output is a terminal.
    RunOptions terminal;
    terminal.stdout_kind = StdoutKind::Terminal;
    RunOutput run = run_zarn({"-j", "-o", out, doc}, terminal);
    EXPECT_EQ(run.exit_status, 0) << run.err;
    EXPECT_TRUE(read_file(out).starts_with("{\"version\":1,")) << read_file(out);
}

TEST(ExtractE2e, DocumentFailuresAndExitStatus) {
    TempDir dir;
    std::string a = dir.write("a.md", "alpha text\n");
    std::string c = dir.write("c.md", "gamma text\n");
    // The space after \x03 matters: a hex escape takes in every hex digit that follows, so a
    // letter such as "d" placed right there would change the byte. Neither the content nor the
    // .bin name matches a supported format.
    std::string junk = dir.write("junk.bin", "\x01\x02\x03 not a document");
    std::string missing = dir.path("b.md");
    const std::string missing_line = "zarn: " + missing + ": no such file or directory\n";
    const std::string junk_line = "zarn: " + junk +
                                  ": unsupported format; zarn reads pdf, docx, xlsx, pptx, doc, xls, ppt, odt, ods, "
                                  "odp, rtf, md; give -F FORMAT to read it as one of these\n";

    // Each good document is run alone first, and the batch cases are built from these outputs. The
    // expected output of a batch is thus the plain concatenation, with nothing added between
    // documents or in place of a failed one.
    RunOutput alpha = run_zarn({a});
    RunOutput gamma = run_zarn({c});
    ASSERT_EQ(alpha.exit_status, 0) << alpha.err;

    struct Case {
        std::string name;
        std::vector<std::string> arguments;
        std::string out;
        std::string err;
        int status;
    };
    // The status of a batch is not that of its first or last failure. An unsupported format gives
    // 2 even when a later document succeeds, and a missing file gives 3 even when the format
    // failure came first. The error lines still follow the order of the inputs.
    const Case cases[] = {
        {"second of three missing", {a, missing, c}, alpha.out + gamma.out, missing_line, 3},
        {"forced format fails at opening instead", {"-F", "md", missing}, "", "", 3},
        {"format failure kept over nothing", {junk, a}, alpha.out, junk_line, 2},
        {"missing file outranks a format failure", {junk, missing}, "", junk_line + missing_line, 3},
        {"json error lines",
         {"--errors", "json", missing},
         "",
         "{\"code\":\"E_FILE_NOT_FOUND\",\"context\":\"" + missing + "\",\"message\":\"" + missing +
             ": no such file or directory\"}\n",
         3},
        {"hooks fail the document",
         {"--hook", "annotate --fast", a},
         "",
         "zarn: initializing hooks: spawning hook #0 (annotate): spawning hook 'annotate': No such file or directory (" +
             a + ")\n",
         1},
        {"file size limit from the option", {"--max-file-size", "4", a}, "",
         "zarn: " + a + ": input size (11 bytes) exceeds max_file_size limit (4 bytes)\n", 1},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        RunOutput run = run_zarn(k.arguments);
        EXPECT_EQ(run.out, k.out);
        // An empty expected text does not mean silence here. It marks the case whose wording is
        // left open, where only the "zarn: <path>: " prefix is checked.
        if (!k.err.empty()) {
            EXPECT_EQ(run.err, k.err);
        } else {
            EXPECT_TRUE(run.err.starts_with("zarn: " + missing + ": ")) << run.err;
        }
        EXPECT_EQ(run.exit_status, k.status);
    }
}

TEST(ExtractE2e, EnvironmentLimits) {
    TempDir dir;
    std::string doc = dir.write("a.md", "alpha text\n");  // 11 bytes
    const std::string too_big = "zarn: " + doc + ": input size (11 bytes) exceeds max_file_size limit (10 bytes)\n";
    struct Case {
        std::string name;
        // An absent value differs from an empty string: ZARN_MAX_PAGES set to "" draws a warning,
        // while an absent value draws none.
        std::vector<std::pair<std::string, std::optional<std::string>>> environment;
        std::vector<std::string> extra;
        std::string err;
        int status;
    };
    // A variable is checked even if an option overrides it, so "huge" warns although
    // --max-file-size decides, and the warning precedes the document's error. A page limit of "+5"
    // is accepted, while "-5" and "" are refused and the run goes on with status 0.
    const Case cases[] = {
        {"size from the environment", {{"ZARN_MAX_FILE_SIZE", "10"}}, {}, too_big, 1},
        {"option wins over the environment", {{"ZARN_MAX_FILE_SIZE", "10"}}, {"--max-file-size", "1mb"}, "", 0},
        {"refused size warns and keeps the default",
         {{"ZARN_MAX_FILE_SIZE", "huge"}},
         {},
         "warning: ignoring invalid ZARN_MAX_FILE_SIZE=\"huge\": expected size like \"128mb\" or \"1gb\"\n",
         0},
        {"refused size warns even when the option decides",
         {{"ZARN_MAX_FILE_SIZE", "huge"}},
         {"--max-file-size", "10"},
         "warning: ignoring invalid ZARN_MAX_FILE_SIZE=\"huge\": expected size like \"128mb\" or \"1gb\"\n" + too_big,
         1},
        {"refused page limit", {{"ZARN_MAX_PAGES", "-5"}}, {}, "warning: ignoring invalid ZARN_MAX_PAGES=\"-5\": expected a positive integer\n", 0},
        {"empty page limit", {{"ZARN_MAX_PAGES", ""}}, {}, "warning: ignoring invalid ZARN_MAX_PAGES=\"\": expected a positive integer\n", 0},
        {"accepted page limit", {{"ZARN_MAX_PAGES", "+5"}}, {}, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RunOptions options;
        // Both variables are cleared first so that values from the developer's own shell cannot
        // change the results. The case's entries are appended after these, and the expected
        // results rely on the later entry for a name taking effect.
        options.environment = {{"ZARN_MAX_FILE_SIZE", std::nullopt}, {"ZARN_MAX_PAGES", std::nullopt}};
        options.environment.insert(options.environment.end(), c.environment.begin(), c.environment.end());
        std::vector<std::string> arguments = c.extra;
        arguments.push_back(doc);
        RunOutput run = run_zarn(arguments, options);
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.exit_status, c.status);
    }
}

TEST(ExtractE2e, StandardInput) {
    TempDir dir;
    std::string doc = dir.write("a.md", "# Heading\n\nSome text.\n");
    RunOutput from_file = run_zarn({doc});
    ASSERT_EQ(from_file.exit_status, 0) << from_file.err;

    RunOptions input;
    // The same bytes as the file above, so the two outputs can be compared directly.
    input.stdin_bytes = "# Heading\n\nSome text.\n";
    RunOutput forced = run_zarn({"-F", "md", "-"}, input);
    EXPECT_EQ(forced.exit_status, 0) << forced.err;
    EXPECT_EQ(forced.out, from_file.out);

    // Markdown has no signature: content detection alone names it "unknown".
    RunOutput jsonl = run_zarn({"-F", "md", "-J", "-"}, input);
    EXPECT_NE(jsonl.out.find("\"format\":\"unknown\""), std::string::npos) << jsonl.out;
    // The same content given by path is named "Markdown", because here the .md name is available
    // to tell the format by.
    RunOutput jsonl_file = run_zarn({"-J", doc});
    EXPECT_NE(jsonl_file.out.find("\"format\":\"Markdown\""), std::string::npos) << jsonl_file.out;

    RunOutput undetected = run_zarn({"-"}, input);
    EXPECT_EQ(undetected.out, "");
    EXPECT_EQ(undetected.err,
              "zarn: standard input: unsupported format (it looks like plain text, and standard input has no file "
              "name to tell the format by); if it is Markdown, give -F md; give -F FORMAT, one of pdf, docx, xlsx, "
              "pptx, doc, xls, ppt, odt, ods, odp, rtf, md\n");
    EXPECT_EQ(undetected.exit_status, 2);

    // The input has 22 bytes, but the message says 9: reading stops one byte past the limit of 8,
    // which is enough to know it is exceeded. An input given as a regular file is reported with
    // its full size instead, as with the 11 bytes in the tests above.
    RunOutput too_large = run_zarn({"-F", "md", "--max-file-size", "8", "-"}, input);
    EXPECT_EQ(too_large.err, "zarn: standard input: input size (9 bytes) exceeds max_file_size limit (8 bytes)\n");
    EXPECT_EQ(too_large.exit_status, 1);

    // With standard input among the inputs the batch stays sequential.
    RunOutput jobs = run_zarn({"--jobs", "32", "-F", "md", "-", doc}, input);
    EXPECT_EQ(jobs.err, "");
    EXPECT_EQ(jobs.out, from_file.out + from_file.out);
}

TEST(ExtractE2e, OutputFile) {
    TempDir dir;
    std::string a = dir.write("a.md", "alpha text\n");
    std::string b = dir.write("b.md", "beta text\n");
    // The old text is 27 bytes against 21 bytes of source in the two documents, so writing over it
    // without truncating would be likely to leave a visible tail.
    std::string out = dir.write("out.txt", "stale contents that must go");
    RunOutput both = run_zarn({a, b});
    RunOutput written = run_zarn({"-o", out, a, b});
    EXPECT_EQ(written.exit_status, 0) << written.err;
    EXPECT_EQ(written.out, "");
    EXPECT_EQ(read_file(out), both.out);

    // Every document failing leaves the file created and empty.
    RunOutput failing = run_zarn({"-o", out, dir.path("x.md"), dir.path("y.md")});
    EXPECT_EQ(failing.exit_status, 3);
    EXPECT_TRUE(std::filesystem::exists(out));
    EXPECT_EQ(read_file(out), "");
}

TEST(ExtractE2e, ClosedStandardOutputEndsTheBatch) {
    TempDir dir;
    std::string a = dir.write("a.md", "alpha text\n");
    RunOptions closed;
    closed.stdout_kind = StdoutKind::ClosedPipe;
    // The reader went away: the run ends quietly, as any filter's would.
    RunOutput run = run_zarn({a, a}, closed);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.exit_status, 0);
}

TEST(ExtractE2e, WarningsBySequentialPolicy) {
    TempDir dir;
    // The code fence that is never closed is what causes the single warning. It does not fail the
    // document, and without -v nothing is reported.
    std::string doc = dir.write("fence.md", "Text.\n\n```\nnever closed\n");
    RunOutput quiet = run_zarn({doc});
    EXPECT_EQ(quiet.exit_status, 0) << quiet.err;
    EXPECT_EQ(quiet.err, "");

    RunOutput verbose = run_zarn({"-v", doc});
    EXPECT_EQ(verbose.exit_status, 0);
    EXPECT_EQ(count_of(verbose.err, "zarn: warning: "), 1u) << verbose.err;
    // Warnings go to standard error only, so turning them on must not change the extracted text.
    EXPECT_EQ(verbose.out, quiet.out);

    // When both are given, -q wins over -v.
    RunOutput both = run_zarn({"-v", "-q", doc});
    EXPECT_EQ(both.err, "");

    // Warnings belong to their document: the second one prints its own.
    RunOutput twice = run_zarn({"-vv", doc, doc});
    EXPECT_EQ(count_of(twice.err, "zarn: warning: "), 2u) << twice.err;
}

}  // namespace e2e_extract_test
}  // namespace zarn::app::testing
