// `zarn features`: the program's version and its table of features, each
// enabled or not and fixed at build ("build") or found or chosen at run
// time ("runtime"), as text (the default) or JSON.
#pragma once

#include "app/src/output/json_writer.h"
#include "render/src/fontconfig.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::app {

enum class ReportFormat : std::uint8_t;

struct FeatureRow {
    std::string_view name;
    bool enabled = false;
    std::string_view kind;
    // What a run-time feature found, as "family (file, face N)" items; empty
    // for the others.
    std::string detail = {};
};

// The table, with cjk-fonts enabled when `cjk_faces` (the installed faces
// that draw CJK text whose font is not embedded) is not empty.
std::vector<FeatureRow> feature_rows(std::span<const render::FontFileMatch> cjk_faces);

// One row object {"name", "enabled", "kind"} at the writer's position, and
// "detail" when the row has one.
void write_feature_row(JsonWriter& json, const FeatureRow& row);

std::string features_report_json(std::span<const FeatureRow> rows);
std::string features_report_text(std::span<const FeatureRow> rows);

// Exit code 0, or 2 after "zarn features: ..." on standard error.
std::uint8_t features_command(const std::optional<std::string>& output, ReportFormat format);

}  // namespace zarn::app
