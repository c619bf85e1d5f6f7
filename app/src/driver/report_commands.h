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

std::uint8_t fonts_command(const std::string& file, const std::optional<std::string>& output, ReportFormat format,
                           bool trace);
std::uint8_t fonts_audit_command(const std::string& file, const std::optional<std::string>& output,
                                 ReportFormat format);
std::uint8_t images_command(const std::string& file, const std::optional<std::string>& output, ReportFormat format,
                            const std::optional<std::string>& extract_dir);

}  // namespace zarn::app
