#include "app/src/driver/report_commands.h"

#include "app/src/driver/console.h"
#include "core/src/format.h"

namespace zarn::app {

namespace {

// FIXME: font audits are not part of this build; the audit mode answers
// with this line and status 1.
std::uint8_t not_available(std::string_view line) {
    write_stderr(line);
    return 1;
}

}  // namespace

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

std::uint8_t fonts_audit_command(const std::string&, const std::optional<std::string>&, ReportFormat) {
    return not_available("zarn fonts --audit: font audits are not available in this build\n");
}

}  // namespace zarn::app
