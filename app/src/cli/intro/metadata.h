// `zarn metadata FILE`: the document's title, author, subject, creator,
// producer, dates, page count and further properties, as JSON or as text.
// Properties are listed by key bytes in both forms, so a file always gives
// the same report.
#pragma once

#include "app/src/output/json_writer.h"
#include "core/src/document/metadata.h"

#include <cstdint>
#include <optional>
#include <string>

namespace zarn::app {

enum class ReportFormat : std::uint8_t;

// The "metadata" object of the report, at the writer's position: the same
// members as the document output's metadata object, but with the properties
// sorted by key where that one keeps the map's order.
void write_metadata_report_json(JsonWriter& json, const core::DocumentMetadata& metadata);

// The whole report as pretty JSON ({"file", "metadata"}) or as text lines.
std::string metadata_report_json(std::string_view file, const core::DocumentMetadata& metadata);
std::string metadata_report_text(std::string_view file, const core::DocumentMetadata& metadata);

// Exit code 0, or the status of the failure's class after "zarn metadata:
// ..." on standard error.
std::uint8_t metadata_command(const std::string& file, const std::optional<std::string>& password,
                              const std::optional<std::string>& output, ReportFormat format);

}  // namespace zarn::app
