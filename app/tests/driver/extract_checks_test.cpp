/*
 * Checks how parsed command line arguments become an extraction plan, or the first refusal found
 * on the way. The checks run in a fixed order and stop at the first failure, so a case for a later
 * check must satisfy the earlier ones; with_file supplies the input file that the first check
 * wants. Accepted arguments yield the forced format, the output mode and zero-based pages. The
 * last test covers the next decision, which presentation parts the chosen output needs built.
 */
#include "app/src/driver/extract_checks.h"

#include <gtest/gtest.h>

#include <functional>

namespace zarn::app {
namespace extract_checks_test {

// Starts from arguments that pass on their own, then lets the caller spoil or set what its case is
// about. The default `change` is an empty function, and calling that would throw, hence the test
// before the call.
cli::ExtractArgs with_file(std::function<void(cli::ExtractArgs&)> change = {}) {
    cli::ExtractArgs args;
    args.files = {"a.pdf"};
    if (change)
        change(args);
    return args;
}

const std::string missing_input =
    "missing input: provide one or more file paths, or use `-` for stdin\n"
    "run `zarn --help` for usage; see `zarn <subcommand> --help` for specific subcommand usage";

TEST(ExtractChecks, FailuresInCheckOrder) {
    struct Case {
        std::string name;
        cli::ExtractArgs args;
        std::string message;
        // Every refusal but the format's is a usage error.
        core::ErrorKind kind = core::ErrorKind::InvalidArgument;
    };
    // Where several things are wrong, the row shows which one is reported. With three shortcuts
    // set the message names the first two in the fixed order json, jsonl, tables, markdown, not
    // the order typed. An empty forced format is refused as an unknown name and is not treated as
    // "no format given".
    const Case cases[] = {
        {"no files", cli::ExtractArgs{}, missing_input},
        {"no files wins over a bad format", [] {
             // Built by hand instead of through with_file, because the case needs an empty file
             // list together with a bad format.
             cli::ExtractArgs args;
             args.input_format = "md5";
             return args;
         }(),
         missing_input},
        {"unknown forced format", with_file([](auto& a) { a.input_format = "md5"; }),
         "unknown format 'md5'. Supported: pdf, docx, xlsx, pptx, doc, xls, ppt, odt, ods, odp, rtf, md",
         core::ErrorKind::UnsupportedFormat},
        {"empty forced format", with_file([](auto& a) { a.input_format = ""; }),
         "unknown format ''. Supported: pdf, docx, xlsx, pptx, doc, xls, ppt, odt, ods, odp, rtf, md",
         core::ErrorKind::UnsupportedFormat},
        {"two shortcuts", with_file([](auto& a) { a.json_shortcut = a.jsonl_shortcut = a.tsv_shortcut = true; }),
         "conflicting output shortcuts: -j/--json and -J/--jsonl -- pick one"},
        {"later shortcuts", with_file([](auto& a) { a.tsv_shortcut = a.markdown_shortcut = true; }),
         "conflicting output shortcuts: -t/--tables and -m/--markdown -- pick one"},
        {"shortcut against --out", with_file([](auto& a) {
             // A shortcut stands for one output mode, here Tsv, so it clashes with --out only when
             // the two differ. The agreeing pair is accepted in the next test.
             a.tsv_shortcut = true;
             a.out = cli::OutputMode::Json;
         }),
         "-t/--tables conflicts with --out Json"},
        {"chunks without strategy", with_file([](auto& a) { a.out = cli::OutputMode::Chunks; }),
         "must specify --chunk-by <page|heading|section|size> when --out chunks"},
        {"bad page range", with_file([](auto& a) { a.pages.emplace("0"); }),
         "invalid page range '0': page numbers are 1-based, got 0", core::ErrorKind::InvalidArgument},
        // A page range whose words name another kind of fault is still a
        // bad argument.
        {"page range naming a missing page", with_file([](auto& a) { a.pages.emplace("x not found"); }),
         "invalid page range 'x not found': invalid page number: 'x not found'", core::ErrorKind::InvalidArgument},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto plan = check_extract_args(c.args);
        // Stops the test before error() is asked of a plan that succeeded.
        ASSERT_FALSE(plan.ok());
        EXPECT_EQ(plan.error().text(), c.message);
        EXPECT_EQ(core::classified_kind(plan.error()), c.kind);
    }
}

TEST(ExtractChecks, AcceptedPlans) {
    struct Case {
        std::string name;
        cli::ExtractArgs args;
        core::Format format;
        cli::OutputMode mode;
    };
    // Format::None means that no format was forced. Format names are read without regard to case,
    // and "Markdown" is accepted beside the short "md" that the refusal message lists.
    const Case cases[] = {
        {"defaults", with_file(), core::Format::None, cli::OutputMode::Text},
        {"MD forced", with_file([](auto& a) { a.input_format = "MD"; }), core::Format::Markdown,
         cli::OutputMode::Text},
        {"Markdown forced", with_file([](auto& a) { a.input_format = "Markdown"; }), core::Format::Markdown,
         cli::OutputMode::Text},
        {"xlsx forced", with_file([](auto& a) { a.input_format = "XLSX"; }), core::Format::Xlsx,
         cli::OutputMode::Text},
        {"shortcut agreeing with --out", with_file([](auto& a) {
             a.tsv_shortcut = true;
             a.out = cli::OutputMode::Tsv;
         }),
         core::Format::None, cli::OutputMode::Tsv},
        {"shortcut alone", with_file([](auto& a) { a.jsonl_shortcut = true; }), core::Format::None,
         cli::OutputMode::Jsonl},
        {"markdown shortcut ignores a strategy", with_file([](auto& a) {
             // A chunk strategy without chunk output is ignored, not refused; the reverse, chunk
             // output without a strategy, is an error.
             a.markdown_shortcut = true;
             a.chunk_by = ChunkBy::Page;
         }),
         core::Format::None, cli::OutputMode::Markdown},
        {"chunks with strategy", with_file([](auto& a) {
             a.out = cli::OutputMode::Chunks;
             a.chunk_by = ChunkBy::Heading;
         }),
         core::Format::None, cli::OutputMode::Chunks},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto plan = check_extract_args(c.args);
        ASSERT_TRUE(plan.ok()) << plan.error().text();
        EXPECT_EQ(plan.value().forced_format, c.format);
        EXPECT_EQ(plan.value().mode, c.mode);
    }
}

TEST(ExtractChecks, PagesBecomeZeroBased) {
    auto plan = check_extract_args(with_file([](auto& a) { a.pages = "3,1-2"; }));
    ASSERT_TRUE(plan.ok());
    // "3,1-2" names pages 3, 1 and 2; less one each that is 2, 0, 1, and the plan holds them in
    // ascending order, not in the order given.
    EXPECT_EQ(plan.value().pages, (std::vector<std::uint64_t>{0, 1, 2}));
}

TEST(ExtractChecks, EachOutputBuildsOnlyThePresentationPartsItReads) {
    struct Case {
        cli::OutputMode mode;
        bool pages_drawn;
        bool no_presentation;
        bool raw_spans_asked;
        PresentationParts parts;
    };
    const PresentationParts none{};
    // Outputs that cite blocks get the block overlays only: no entry per inline.
    const PresentationParts overlays{true, false, false, false};
    const PresentationParts all{true, true, true, true};
    // The rows show an order of precedence. --no-presentation wins over everything, even hooks;
    // next, hooks get all parts whatever the output; after that the output mode decides.
    // --raw-spans changes the result for Json alone: Text and Jsonl come out the same with it as
    // without it.
    const Case cases[] = {
        {cli::OutputMode::Text, false, false, false, none},
        {cli::OutputMode::Text, false, false, true, none},
        {cli::OutputMode::Tsv, false, false, false, overlays},  // the page of each table
        {cli::OutputMode::Jsonl, false, false, true, overlays},
        {cli::OutputMode::Markdown, false, false, false, overlays},  // citations carry page and box
        {cli::OutputMode::Chunks, false, false, false, overlays},
        {cli::OutputMode::Json, false, false, false, {true, false, true, true}},
        {cli::OutputMode::Json, false, false, true, all},
        {cli::OutputMode::Json, false, true, true, none},
        {cli::OutputMode::Text, true, false, false, all},
        {cli::OutputMode::Markdown, true, false, false, all},
        {cli::OutputMode::Tsv, true, true, false, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(cli::output_mode_value(c.mode)) + (c.pages_drawn ? " with hooks" : "") +
                     (c.no_presentation ? " --no-presentation" : "") + (c.raw_spans_asked ? " --raw-spans" : ""));
        // The parts are compared one by one, so a failure names the part that differs.
        const PresentationParts parts =
            presentation_parts(c.mode, c.pages_drawn, c.no_presentation, c.raw_spans_asked);
        EXPECT_EQ(parts.layer, c.parts.layer);
        EXPECT_EQ(parts.raw_spans, c.parts.raw_spans);
        EXPECT_EQ(parts.paint, c.parts.paint);
        EXPECT_EQ(parts.inlines, c.parts.inlines);
    }
}

}  // namespace extract_checks_test
}  // namespace zarn::app
