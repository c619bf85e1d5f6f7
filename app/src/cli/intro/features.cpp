/*
 * Produces the feature report as a text table or as JSON. features_command builds the rows once,
 * renders them in the chosen format and passes the text to finish_report, whose result becomes the
 * exit status. Both renderings read the same rows, so a feature added to the table shows up in
 * each of them.
 */
#include "app/src/cli/intro/features.h"

#include "app/src/cli/intro/report_output.h"
#include "app/src/driver/report_commands.h"
#include "app/src/output/json_entries.h"
#include "app/src/version.h"
#include "core/src/format.h"
#include "render/src/cjk_faces.h"

namespace zarn::app {

namespace {

// Items are joined by ", " in the order given. No faces give an empty string, which both
// renderings take as no detail.
std::string cjk_detail(std::span<const render::FontFileMatch> faces) {
    std::string detail;
    for (const render::FontFileMatch& face : faces) {
        if (!detail.empty())
            detail += ", ";
        detail += core::format("{} ({}, face {})", face.family, face.path, face.index);
    }
    return detail;
}

// A field left-aligned and padded with spaces to `width`.
void append_padded(std::string& out, std::string_view field, std::size_t width) {
    // A field longer than `width` is not cut; it pushes the rest of its line to the right. The
    // size is in bytes, which equals columns for the ASCII names used here.
    out.append(field);
    if (field.size() < width)
        out.append(width - field.size(), ' ');
}

// The detail, when there is one, follows the padded columns.
void append_table_line(std::string& out, std::string_view name, std::string_view enabled, std::string_view kind,
                       std::string_view detail) {
    // The widths 22, 8 and 8 with two-space gaps put the detail at column 44 (22 + 2 + 8 + 2 + 8 +
    // 2). The header goes through here too and so stays aligned.
    append_padded(out, name, 22);
    out += "  ";
    append_padded(out, enabled, 8);
    out += "  ";
    append_padded(out, kind, 8);
    if (!detail.empty()) {
        out += "  ";
        out += detail;
    }
    out += '\n';
}

}  // namespace

// Every build carries the three tier-one faces and the JBIG2 decoder; the
// CJK faces are the installed ones, if any. strict_fonts is a run-time
// setting: the table shows its default, not what a given run chose.
std::vector<FeatureRow> feature_rows(std::span<const render::FontFileMatch> cjk_faces) {
    // Names and kinds are views and must point at text that outlives the rows, as these literals
    // do; the detail is a string of its own.
    return {
        {"tier1-fonts", true, "build"},
        {"tier1-serif-bold", true, "build"},
        {"tier1-sans-bold", true, "build"},
        {"cjk-fonts", !cjk_faces.empty(), "runtime", cjk_detail(cjk_faces)},
        {"jbig2", true, "build"},
        {"strict_fonts", false, "runtime"},
    };
}

void write_feature_row(JsonWriter& json, const FeatureRow& row) {
    json.begin_object();
    json_entry_str(json, "name", row.name);
    json_entry_bool(json, "enabled", row.enabled);
    json_entry_str(json, "kind", row.kind);
    // The key is left out, not written empty, so a reader has to treat it as optional.
    if (!row.detail.empty())
        json_entry_str(json, "detail", row.detail);
    json.end_object();
}

std::string features_report_json(std::span<const FeatureRow> rows) {
    return pretty_json_report([&](JsonWriter& json) {
        json.begin_object();
        json_entry_str(json, "version", program_version);
        json.key("features");
        json.begin_array();
        for (const FeatureRow& row : rows)
            write_feature_row(json, row);
        json.end_array();
        json.end_object();
    });
}

std::string features_report_text(std::span<const FeatureRow> rows) {
    // The version is made a string first because a string and a string_view cannot be joined with
    // + here.
    std::string text = "zarn " + std::string(program_version) + " compile-time features\n";
    append_table_line(text, "Feature", "Enabled", "Kind", "");
    for (const FeatureRow& row : rows)
        append_table_line(text, row.name, row.enabled ? "yes" : "no", row.kind, row.detail);
    return text;
}

std::uint8_t features_command(const std::optional<std::string>& output, ReportFormat format) {
    // cjk_detail copies what it needs into the rows, so they do not depend on the list of faces
    // after this statement.
    const std::vector<FeatureRow> rows = feature_rows(render::installed_cjk_faces());
    std::string report = format == ReportFormat::Json ? features_report_json(rows) : features_report_text(rows);
    return finish_report("zarn features", report, output);
}

}  // namespace zarn::app
