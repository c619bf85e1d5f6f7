// The inspection reports behind `fonts`, `inspect`, `images`, `metadata` and
// `features`: their format parser and their entry points, each returning the
// process exit status.
//
// The commands themselves live in app/src/cli/intro/.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/src/cli/intro/inspect.h"
#include "app/src/cli/intro/features.h"
#include "app/src/cli/intro/metadata.h"
#include "core/src/result.h"

namespace zarn::app {

enum class ReportFormat : std::uint8_t { Json, Text };

// "json", "text" or "txt", ASCII case ignored. Fails with
// "unknown format '{}', expected json|text", showing the value lower-cased.
core::Result<ReportFormat, std::string> parse_report_format(std::string_view text);

// Each opens `file` with `password` when given, as extraction does. A
// failure is printed behind the command's prefix; its status follows the
// error's class (3 for a missing or refused file, 2 for a format zarn does
// not read, 1 for a document it cannot read or a report it cannot write).
std::uint8_t fonts_command(const std::string& file, const std::optional<std::string>& password,
                           const std::optional<std::string>& output, ReportFormat format, bool trace);
std::uint8_t fonts_audit_command(const std::string& file, const std::optional<std::string>& password,
                                 const std::optional<std::string>& output, ReportFormat format);
std::uint8_t images_command(const std::string& file, const std::optional<std::string>& password,
                            const std::optional<std::string>& output, ReportFormat format,
                            const std::optional<std::string>& extract_dir);

}  // namespace zarn::app
