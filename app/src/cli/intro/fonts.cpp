#include "app/src/cli/intro/fonts.h"

#include "app/src/cli/intro/report_output.h"
#include "app/src/output/json_entries.h"
#include "app/src/output/json_writer.h"
#include "app/src/output/sink.h"
#include "core/src/format.h"
#include "core/src/unicode.h"

#include <algorithm>
#include <map>
#include <set>
#include <utility>

namespace zarn::app {

namespace {

constexpr std::size_t sample_length = 20;

// The first `count` characters (code points) of the text.
std::string first_characters(std::string_view text, std::size_t count) {
    std::size_t position = 0;
    for (std::size_t taken = 0; taken < count && position < text.size(); ++taken)
        (void)core::next_code_point(text, position);
    return std::string(text.substr(0, position));
}

struct Group {
    core::FontResolution resolution;
    std::set<std::uint64_t> pages;
    std::string sample;
    std::uint64_t spans = 0;
};

bool is_exact(const core::FontResolution& resolution) {
    return std::holds_alternative<core::ExactFont>(resolution.value);
}

void write_reason(JsonWriter& json, const core::FallbackReason& reason) {
    json.begin_object();
    json_entry_str(json, "kind", core::fallback_reason_name(reason));
    if (const auto* corrupt = std::get_if<core::EmbeddedCorrupt>(&reason.value))
        json_entry_string(json, "detail", corrupt->detail);
    json.end_object();
}

void write_resolution(JsonWriter& json, const core::FontResolution& resolution) {
    json.begin_object();
    if (const auto* substituted = std::get_if<core::SubstitutedFont>(&resolution.value)) {
        json_entry_str(json, "status", "Substituted");
        json_entry_string(json, "requested", substituted->requested);
        json_entry_string(json, "resolved", substituted->resolved);
        json.key("reason");
        write_reason(json, substituted->reason);
    } else if (const auto* synthetic = std::get_if<core::SyntheticFallbackFont>(&resolution.value)) {
        json_entry_str(json, "status", "SyntheticFallback");
        json_entry_string(json, "requested", synthetic->requested);
        json_entry_string(json, "generic_family", synthetic->generic_family);
        json.key("reason");
        write_reason(json, synthetic->reason);
    } else {
        json_entry_str(json, "status", "Exact");
    }
    json.end_object();
}

void write_font(JsonWriter& json, const ListedFont& font) {
    json.begin_object();
    json_entry_string(json, "name", font.entry.name);
    json.key("resolution");
    write_resolution(json, font.entry.resolution);
    json_entry_usize(json, "spans", font.entry.spans);
    json_entry_usize_list(json, "pages", font.entry.pages);
    json_entry_string(json, "sample", font.entry.sample);
    if (font.trace) {
        json.key("trace");
        write_font_trace_json(json, *font.trace);
    }
    json.end_object();
}

std::string table_line(std::string_view name, std::string_view resolution, std::string_view spans,
                       std::string_view pages, std::string_view sample) {
    return core::format("{}  {}  {}  {}  {}\n", pad_right(name, 30), pad_right(resolution, 28), pad_left(spans, 6),
                        pad_left(pages, 6), sample);
}

}  // namespace

FontReport collect_font_report(const core::Document& document, const std::string& file) {
    FontReport report{core::to_valid_utf8(file), document.metadata.page_count, {}};
    if (!document.presentation)
        return report;
    std::map<std::pair<std::string, std::string>, Group> groups;
    for (const core::RawSpan& span : document.presentation->raw_spans) {
        std::string name = span.font_name->value_or("(unknown)");
        std::string identifier = span.font_id->value_or(name);
        auto [found, created] = groups.try_emplace({std::move(name), std::move(identifier)});
        Group& group = found->second;
        const std::uint64_t page = span.page_index + 1;
        if (created) {
            group.resolution = *span.font_resolution;
            group.sample = first_characters(span.text, sample_length);
        } else {
            // The first non-exact resolution of any span stands for the font.
            if (is_exact(group.resolution) && !is_exact(*span.font_resolution))
                group.resolution = *span.font_resolution;
            if (group.sample.empty())
                group.sample = first_characters(span.text, sample_length);
        }
        group.spans += 1;
        group.pages.insert(page);
    }
    for (auto& [key, group] : groups)
        report.fonts.push_back(FontEntry{std::move(group.resolution), key.first,
                                         std::vector<std::uint64_t>(group.pages.begin(), group.pages.end()),
                                         std::move(group.sample), group.spans});
    // The map is already in (name, identifier) order; the stable sort by name
    // keeps that and states the order the report promises.
    std::stable_sort(report.fonts.begin(), report.fonts.end(),
                     [](const FontEntry& a, const FontEntry& b) { return a.name < b.name; });
    return report;
}

std::string resolution_label(const core::FontResolution& resolution) {
    if (const auto* substituted = std::get_if<core::SubstitutedFont>(&resolution.value))
        return core::format("Substituted/{}", core::fallback_reason_name(substituted->reason));
    if (const auto* synthetic = std::get_if<core::SyntheticFallbackFont>(&resolution.value))
        return core::format("Synthetic/{}", core::fallback_reason_name(synthetic->reason));
    return "Exact";
}

FontListing list_fonts(const FontReport& report, bool trace) {
    FontListing listing{report.file, report.pages, {}};
    for (const FontEntry& entry : report.fonts) {
        ListedFont font{entry, std::nullopt};
        if (trace)
            font.trace = classify_font_name(entry.name, entry.resolution, entry.sample);
        listing.fonts.push_back(std::move(font));
    }
    return listing;
}

std::string font_listing_json(const FontListing& listing) {
    std::string text;
    StringSink sink(text);
    {
        OutputWriter out(sink);
        JsonWriter json(out, JsonStyle::Pretty);
        json.begin_object();
        json_entry_string(json, "file", listing.file);
        json_entry_usize(json, "pages", listing.pages);
        json.key("fonts");
        json.begin_array();
        for (const ListedFont& font : listing.fonts)
            write_font(json, font);
        json.end_array();
        json.end_object();
        (void)out.finish();  // a string sink never fails
    }
    return text;
}

std::string font_listing_text(const FontListing& listing) {
    std::string text =
        core::format("File: {} ({} pages, {} fonts)\n", listing.file, listing.pages, listing.fonts.size());
    if (listing.fonts.empty())
        return text + "(no fonts referenced)\n";
    text += table_line("Font", "Resolution", "Spans", "Pages", "Sample");
    for (const ListedFont& font : listing.fonts) {
        const FontEntry& entry = font.entry;
        text += table_line(truncate_column(entry.name, 30), truncate_column(resolution_label(entry.resolution), 28),
                           std::to_string(entry.spans), std::to_string(entry.pages.size()), entry.sample);
        if (font.trace)
            text += font_trace_text(*font.trace);
    }
    return text;
}

std::uint8_t fonts_command(const std::string& file, const std::optional<std::string>& output, ReportFormat format,
                           bool trace) {
    auto document = open_document_for_report(file);
    if (!document.ok())
        return report_failure("zarn fonts", document.error());
    const FontListing listing = list_fonts(collect_font_report(document.value(), file), trace);
    const std::string report =
        format == ReportFormat::Text ? font_listing_text(listing) : font_listing_json(listing);
    return finish_report("zarn fonts", report, output);
}

}  // namespace zarn::app
