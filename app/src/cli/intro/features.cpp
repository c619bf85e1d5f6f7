#include "app/src/cli/intro/features.h"

#include "app/src/cli/intro/report_output.h"
#include "app/src/driver/report_commands.h"
#include "app/src/output/json_entries.h"
#include "app/src/version.h"

namespace zarn::app {

namespace {

// Every build carries the three tier-one faces and the JBIG2 decoder and
// none carries the CJK faces. strict_fonts is a run-time setting: the table
// shows its default, not what a given run chose.
constexpr FeatureRow rows[] = {
    {"tier1-fonts", true, "build"}, {"tier1-serif-bold", true, "build"}, {"tier1-sans-bold", true, "build"},
    {"cjk-fonts", false, "build"},  {"jbig2", true, "build"},            {"strict_fonts", false, "runtime"},
};

// A field left-aligned and padded with spaces to `width`.
void append_padded(std::string& out, std::string_view field, std::size_t width) {
    out.append(field);
    if (field.size() < width)
        out.append(width - field.size(), ' ');
}

void append_table_line(std::string& out, std::string_view name, std::string_view enabled, std::string_view kind) {
    append_padded(out, name, 22);
    out += "  ";
    append_padded(out, enabled, 8);
    out += "  ";
    append_padded(out, kind, 8);
    out += '\n';
}

}  // namespace

std::span<const FeatureRow> feature_rows() { return rows; }

void write_feature_row(JsonWriter& json, const FeatureRow& row) {
    json.begin_object();
    json_entry_str(json, "name", row.name);
    json_entry_bool(json, "enabled", row.enabled);
    json_entry_str(json, "kind", row.kind);
    json.end_object();
}

std::string features_report_json() {
    return pretty_json_report([&](JsonWriter& json) {
        json.begin_object();
        json_entry_str(json, "version", program_version);
        json.key("features");
        json.begin_array();
        for (const FeatureRow& row : feature_rows())
            write_feature_row(json, row);
        json.end_array();
        json.end_object();
    });
}

std::string features_report_text() {
    std::string text = "zarn " + std::string(program_version) + " compile-time features\n";
    append_table_line(text, "Feature", "Enabled", "Kind");
    for (const FeatureRow& row : feature_rows())
        append_table_line(text, row.name, row.enabled ? "yes" : "no", row.kind);
    return text;
}

std::uint8_t features_command(const std::optional<std::string>& output, ReportFormat format) {
    std::string report = format == ReportFormat::Json ? features_report_json() : features_report_text();
    return finish_report("zarn features", report, output);
}

}  // namespace zarn::app
