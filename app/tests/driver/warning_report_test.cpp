/*
 * Checks the exact text of warning lines and the rules for which warnings a sequential run prints.
 * Hand-built warnings go one at a time through warning_line, or as a list through
 * sequential_warning_lines with a verbosity and a quiet flag, and the whole returned string is
 * compared, so order and newlines count too. page_limit_warning has a table of its own, and one of
 * its results is also passed through sequential_warning_lines to show that it prints without -v.
 */
#include "app/src/driver/warning_report.h"

#include <gtest/gtest.h>

namespace zarn::app {
namespace warning_report_test {

// `page` is a zero-based index, while the printed line counts from one. The default level and kind
// give a warning that stays silent at verbosity 0, and the tests below rely on that when they use
// it as the ordinary warning beside one that must print.
core::Warning make_warning(std::string message, std::optional<std::uint64_t> page,
                           core::WarningLevel level = core::WarningLevel::Warning,
                           core::WarningKind kind = core::WarningKindCode::MissingGlyph) {
    core::Warning warning;
    warning.message = std::move(message);
    warning.location.page_index = page;
    warning.level = level;
    warning.kind = std::move(kind);
    return warning;
}

TEST(WarningLine, WithAndWithoutPage) {
    EXPECT_EQ(warning_line(make_warning("glyph gone", 2)), "zarn: warning: page 3: glyph gone\n");
    // Without a page index the "page N: " part is dropped whole, and the level picks the word
    // after "zarn: ".
    EXPECT_EQ(warning_line(make_warning("loaded", std::nullopt, core::WarningLevel::Info)), "zarn: info: loaded\n");
}

// A repeat is a warning with the same level, kind and message; the page is not compared, and the
// first one met gives the printed page. So index 2 prints as page 3, index 4 is dropped, and index
// 5 prints as page 6 because its kind differs.
TEST(SequentialWarnings, VerbosityQuietAndRepeats) {
    const std::vector<core::Warning> warnings = {
        make_warning("glyph gone", 2),
        make_warning("progress", std::nullopt, core::WarningLevel::Info),
        make_warning("glyph gone", 4),  // same key on another page
        make_warning("glyph gone", 5, core::WarningLevel::Warning, core::WarningKindCode::FontError),  // other kind
        make_warning("glyph gone", 6, core::WarningLevel::Info),  // other level
    };
    struct Case {
        std::string name;
        std::uint8_t verbose;
        bool quiet;
        // All expected lines joined, each with its newline; empty means nothing is printed.
        std::string lines;
    };
    const Case cases[] = {
        {"silent by default", 0, false, ""},
        {"quiet wins over -v", 1, true, ""},
        {"-v shows warnings once each",
         1,
         false,
         "zarn: warning: page 3: glyph gone\nzarn: warning: page 6: glyph gone\n"},
        {"-vv adds infos",
         2,
         false,
         "zarn: warning: page 3: glyph gone\nzarn: info: progress\nzarn: warning: page 6: glyph gone\n"
         "zarn: info: page 7: glyph gone\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sequential_warning_lines(warnings, c.verbose, c.quiet), c.lines);
    }
}

// The page limit's warning reports output that lacks what the input holds,
// so it is printed without -v; only --quiet silences it.
TEST(SequentialWarnings, PageLimitNeedsNoVerbose) {
    const std::optional<core::Warning> cut = page_limit_warning("a.pdf", core::Format::Pdf, 5, 2, std::nullopt);
    // Must be an ASSERT, because `*cut` below needs a value.
    ASSERT_TRUE(cut);
    // The cut comes second, so the -v case also shows that input order is kept.
    const std::vector<core::Warning> warnings = {make_warning("glyph gone", 0), *cut};
    const std::string cut_line =
        "zarn: warning: a.pdf: only the first 2 of 5 pages were read (--max-pages 2); pass --max-pages 5 to read "
        "them all\n";
    EXPECT_EQ(sequential_warning_lines(warnings, 0, false), cut_line);
    EXPECT_EQ(sequential_warning_lines(warnings, 1, false), "zarn: warning: page 1: glyph gone\n" + cut_line);
    EXPECT_EQ(sequential_warning_lines(warnings, 1, true), "");
}

// A reader's cap that left content unread says so without -v too, once
// however often it was met; --quiet silences it.
TEST(SequentialWarnings, ResourceLimitNeedsNoVerbose) {
    const std::vector<core::Warning> warnings = {
        make_warning("glyph gone", 0),
        make_warning("runs left out", std::nullopt, core::WarningLevel::Warning, core::WarningKindCode::ResourceLimit),
        make_warning("runs left out", std::nullopt, core::WarningLevel::Warning, core::WarningKindCode::ResourceLimit),
    };
    // Two equal warnings give one line, so repeats are merged even for kinds that need no -v.
    EXPECT_EQ(sequential_warning_lines(warnings, 0, false), "zarn: warning: runs left out\n");
    EXPECT_EQ(sequential_warning_lines(warnings, 1, false),
              "zarn: warning: page 1: glyph gone\nzarn: warning: runs left out\n");
    EXPECT_EQ(sequential_warning_lines(warnings, 0, true), "");
}

// The package layer names its relationship cap with a kind of its own; the
// relationships it drops are slides, sheets or links the output lacks.
TEST(SequentialWarnings, RelationshipCapNeedsNoVerbose) {
    // Only the kind is taken from new_warning. The second entry is the control: another
    // package-layer kind still needs -v.
    const std::vector<core::Warning> warnings = {
        make_warning("cap hit", std::nullopt, core::WarningLevel::Warning,
                     core::new_warning("OpcRelationshipLimit", "").kind),
        make_warning("other", std::nullopt, core::WarningLevel::Warning,
                     core::new_warning("OpcMalformedRelationship", "").kind),
    };
    EXPECT_EQ(sequential_warning_lines(warnings, 0, false), "zarn: warning: cap hit\n");
}

// A warning is due when a wanted page has an index from max_pages up to page_count - 1. With 9
// pages and a limit of 3, {0, 2} lies below the limit, 20 does not exist, and 5 was left out.
TEST(PageLimitWarning, OnlyWhenWantedPagesWereLeftOut) {
    using Pages = std::optional<std::vector<std::uint64_t>>;
    struct Case {
        std::string name;
        std::string path;
        core::Format format;
        std::uint64_t page_count;
        std::uint64_t max_pages;
        // Zero-based indexes; nullopt means no selection, so every page is wanted.
        Pages pages;
        // The bare message, without the prefix and newline of a printed line; nullopt expects no
        // warning.
        std::optional<std::string> message;
    };
    // The advised limit is the full count, not the highest page selected: {0, 5} of 9 pages
    // advises 9, not 6.
    const Case cases[] = {
        {"within the limit", "a.pdf", core::Format::Pdf, 2, 2, std::nullopt, std::nullopt},
        {"unknown count", "a.pdf", core::Format::Pdf, 0, 2, std::nullopt, std::nullopt},
        {"metadata alone asked for", "a.pdf", core::Format::Pdf, 3, 0, std::nullopt, std::nullopt},
        {"past the limit", "a.pdf", core::Format::Pdf, 3, 2, std::nullopt,
         "a.pdf: only the first 2 of 3 pages were read (--max-pages 2); pass --max-pages 3 to read them all"},
        {"sheets", "b.xlsx", core::Format::Xlsx, 4, 1, std::nullopt,
         "b.xlsx: only the first 1 of 4 sheets were read (--max-pages 1); pass --max-pages 4 to read them all"},
        {"slides from standard input", "-", core::Format::Odp, 9, 3, std::nullopt,
         "standard input: only the first 3 of 9 slides were read (--max-pages 3); pass --max-pages 9 to read them "
         "all"},
        {"selection inside the limit", "a.pdf", core::Format::Pdf, 9, 3, Pages{{0, 2}}, std::nullopt},
        {"selection past the count only", "a.pdf", core::Format::Pdf, 9, 3, Pages{{1, 20}}, std::nullopt},
        {"selection past the limit", "a.pdf", core::Format::Pdf, 9, 3, Pages{{0, 5}},
         "a.pdf: only the first 3 of 9 pages were read (--max-pages 3); pass --max-pages 9 to read them all"},
        // A page count in a word processor's metadata is not what the limit counts.
        {"one-page format", "c.docx", core::Format::Docx, 12, 1, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<core::Warning> warning = page_limit_warning(c.path, c.format, c.page_count, c.max_pages, c.pages);
        // Stops the test on a mismatch, so `*c.message` below has a value whenever `warning` does.
        ASSERT_EQ(warning.has_value(), c.message.has_value());
        if (warning) {
            EXPECT_EQ(warning->message, *c.message);
            EXPECT_EQ(warning->level, core::WarningLevel::Warning);
        }
    }
}

}  // namespace warning_report_test
}  // namespace zarn::app
