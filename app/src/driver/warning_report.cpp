#include "app/src/driver/warning_report.h"

#include "core/src/format.h"

#include <set>

namespace zarn::app {

namespace {

std::string_view level_word(core::WarningLevel level) {
    switch (level) {
    case core::WarningLevel::Info: return "info";
    case core::WarningLevel::Warning: return "warning";
    }
    return "warning";
}

}  // namespace

std::string warning_line(const core::Warning& warning) {
    if (warning.location.page_index)
        return core::format("zarn: {}: page {}: {}\n", level_word(warning.level), *warning.location.page_index + 1,
                            warning.message);
    return core::format("zarn: {}: {}\n", level_word(warning.level), warning.message);
}

std::string sequential_warning_lines(std::span<const core::Warning> warnings, std::uint8_t verbose, bool quiet) {
    std::string lines;
    if (verbose == 0 || quiet)
        return lines;
    // The key leaves out the page so that one fault repeated on every page
    // shows once, at its first page.
    std::set<std::string, std::less<>> printed;
    for (const core::Warning& warning : warnings) {
        if (warning.level == core::WarningLevel::Info && verbose < 2)
            continue;
        std::string key = core::warning_kind_key(warning.kind);
        key += '\0';
        key += level_word(warning.level);
        key += '\0';
        key += warning.message;
        if (!printed.insert(std::move(key)).second)
            continue;
        lines += warning_line(warning);
    }
    return lines;
}

}  // namespace zarn::app
