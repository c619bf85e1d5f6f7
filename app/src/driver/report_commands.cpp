/*
 * Turns a report format name into its enum value by folding A to Z to lower case and comparing
 * whole words, so "JSON" matches but an empty string fails.
 */
#include "app/src/driver/report_commands.h"

#include "core/src/format.h"

namespace zarn::app {

core::Result<ReportFormat, std::string> parse_report_format(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    if (lower == "json")
        return ReportFormat::Json;
    if (lower == "text" || lower == "txt")
        return ReportFormat::Text;
    return core::format("unknown format '{}', expected json|text", lower);
}

}  // namespace zarn::app
