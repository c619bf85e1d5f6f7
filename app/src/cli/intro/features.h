// `zarn features`: the program's version and its fixed table of features,
// each enabled or not and fixed at build ("build") or chosen at run time
// ("runtime"), as text (the default) or JSON.
#pragma once

#include "app/src/output/json_writer.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace zarn::app {

enum class ReportFormat : std::uint8_t;

struct FeatureRow {
    std::string_view name;
    bool enabled = false;
    std::string_view kind;
};

std::span<const FeatureRow> feature_rows();

// One row object {"name", "enabled", "kind"} at the writer's position.
void write_feature_row(JsonWriter& json, const FeatureRow& row);

std::string features_report_json();
std::string features_report_text();

// Exit code 0, or 2 after "zarn features: ..." on standard error.
std::uint8_t features_command(const std::optional<std::string>& output, ReportFormat format);

}  // namespace zarn::app
