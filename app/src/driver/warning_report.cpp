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

bool is_page_limit(const core::Warning& warning) {
    return warning.kind.code == core::WarningKindCode::Custom && warning.kind.custom_name == page_limit_kind;
}

// A reader's cap that left part of the input unread: the output lacks what
// the input holds, as with the page limit. The package layer reports its
// relationship cap under a name of its own; the relationships it drops are
// parts, slides or links the output then lacks.
bool is_resource_limit(const core::Warning& warning) {
    return warning.kind.code == core::WarningKindCode::ResourceLimit ||
           (warning.kind.code == core::WarningKindCode::Custom &&
            warning.kind.custom_name == "OpcRelationshipLimit");
}

// What the pages of a format are called, so that the warning counts sheets
// of a workbook and slides of a presentation; nothing for the formats read as
// one page, which the limit never cuts (whatever page count their metadata
// states).
std::optional<std::string_view> page_unit(core::Format format) {
    switch (format) {
    case core::Format::Pdf: return "pages";
    case core::Format::Xlsx:
    case core::Format::Xls:
    case core::Format::Ods: return "sheets";
    case core::Format::Pptx:
    case core::Format::Ppt:
    case core::Format::Odp: return "slides";
    case core::Format::Docx:
    case core::Format::Doc:
    case core::Format::Odt:
    case core::Format::Rtf:
    case core::Format::Markdown:
    case core::Format::None: return std::nullopt;
    }
    return std::nullopt;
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
    if (quiet)
        return lines;
    // The key leaves out the page so that one fault repeated on every page
    // shows once, at its first page.
    std::set<std::string, std::less<>> printed;
    for (const core::Warning& warning : warnings) {
        if (is_page_limit(warning)) {
            lines += warning_line(warning);
            continue;
        }
        if (!is_resource_limit(warning) && (verbose == 0 || (warning.level == core::WarningLevel::Info && verbose < 2)))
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

std::optional<core::Warning> page_limit_warning(std::string_view path, core::Format format, std::uint64_t page_count,
                                                std::uint64_t max_pages,
                                                const std::optional<std::vector<std::uint64_t>>& pages) {
    const std::optional<std::string_view> unit = page_unit(format);
    // A limit of 0 asks for the metadata alone: nothing is lost unseen.
    if (!unit || max_pages == 0 || page_count <= max_pages)
        return std::nullopt;
    if (pages) {
        bool wants_one_past = false;
        for (std::uint64_t page : *pages)
            wants_one_past = wants_one_past || (page >= max_pages && page < page_count);
        if (!wants_one_past)
            return std::nullopt;
    }
    return core::new_custom_warning(
        page_limit_kind,
        core::format("{}: only the first {} of {} {} were read (--max-pages {}); pass --max-pages {} to read them all",
                     path == "-" ? std::string_view("standard input") : path, max_pages, page_count, *unit,
                     max_pages, page_count));
}

}  // namespace zarn::app
