#include "app/src/driver/warning_report.h"

#include <gtest/gtest.h>

namespace zarn::app {
namespace {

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
    EXPECT_EQ(warning_line(make_warning("loaded", std::nullopt, core::WarningLevel::Info)), "zarn: info: loaded\n");
}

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

}  // namespace
}  // namespace zarn::app
