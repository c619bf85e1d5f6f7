/*
 * Runs the font listing from opening the document to writing the report. fonts_command gathers the
 * spans into font groups, turns them into a FontReport, lets name_cjk_faces correct the
 * resolutions, and passes the result to list_fonts, which adds a trace to each font on request.
 * The listing is then rendered as text or JSON from the same FontListing, so both formats show the
 * same fonts in the same order.
 */
#include "app/src/cli/intro/fonts.h"

#include "app/src/cli/intro/report_output.h"
#include "app/src/output/json_entries.h"
#include "app/src/output/json_writer.h"
#include "core/src/format.h"

#include <utility>

namespace zarn::app {

namespace {

// The trace key is left out altogether when no trace was asked for. Each bare json.key call must
// be followed at once by the call that writes its value.
void write_font(JsonWriter& json, const ListedFont& font) {
    json.begin_object();
    json_entry_string(json, "name", font.entry.name);
    json.key("resolution");
    write_font_resolution(json, font.entry.resolution);
    json_entry_usize(json, "spans", font.entry.spans);
    json_entry_usize_list(json, "pages", font.entry.pages);
    json_entry_string(json, "sample", font.entry.sample);
    if (font.trace) {
        json.key("trace");
        write_font_trace_json(json, *font.trace);
    }
    json.end_object();
}

// Padding widens short cells but the callers shorten long ones beforehand, to the same 30 and 28
// used here; change both together. The sample comes last and unpadded, so its width cannot shift
// another column.
std::string table_line(std::string_view name, std::string_view resolution, std::string_view spans,
                       std::string_view pages, std::string_view sample) {
    return core::format("{}  {}  {}  {}  {}\n", pad_right(name, 30), pad_right(resolution, 28), pad_left(spans, 6),
                        pad_left(pages, 6), sample);
}

}  // namespace

// Entries are copied, so later changes to the report do not reach the listing. The report's order
// is kept.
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
    return pretty_json_report([&](JsonWriter& json) {
        json.begin_object();
        json_entry_string(json, "file", listing.file);
        json_entry_usize(json, "pages", listing.pages);
        json.key("fonts");
        json.begin_array();
        for (const ListedFont& font : listing.fonts)
            write_font(json, font);
        json.end_array();
        json.end_object();
    });
}

std::string font_listing_text(const FontListing& listing) {
    std::string text =
        core::format("File: {} ({} pages, {} fonts)\n", listing.file, listing.pages, listing.fonts.size());
    if (listing.fonts.empty())
        return text + "(no fonts referenced)\n";
    // The heading goes through the same function as the rows, which keeps it aligned with them.
    text += table_line("Font", "Resolution", "Spans", "Pages", "Sample");
    for (const ListedFont& font : listing.fonts) {
        const FontEntry& entry = font.entry;
        // The Pages column holds how many pages use the font, not their numbers: a font on pages
        // 2, 5 and 9 shows 3. The JSON lists the pages themselves.
        text += table_line(truncate_column(entry.name, 30), truncate_column(resolution_label(entry.resolution), 28),
                           std::to_string(entry.spans), std::to_string(entry.pages.size()), entry.sample);
        if (font.trace)
            text += font_trace_text(*font.trace);
    }
    return text;
}

std::uint8_t fonts_command(const std::string& file, const std::optional<std::string>& password,
                           const std::optional<std::string>& output, ReportFormat format, bool trace) {
    core::OpenOptions options = font_report_options();
    options.password = password;
    // The programs tell the fonts the document embeds from those drawn with
    // the CJK faces.
    options.font_assets = true;
    // The spans are grouped as each page is converted and let go: the report
    // keeps one page's spans at a time, not the whole document's.
    auto gathered = gather_fonts(file, std::move(options), false);
    if (!gathered.ok())
        return report_error("zarn fonts", gathered.error());
    // A reference, not a copy: the groups are moved out of it next, while the document stays in
    // place to supply its font assets.
    GatheredFonts& fonts = gathered.value();
    FontReport fonts_report = font_report_of(file, fonts.document.metadata.page_count, std::move(fonts.groups));
    // Has to come before list_fonts, which copies each resolution and builds the trace from it.
    name_cjk_faces(fonts_report, *render::shared_cjk_faces(), fonts.document.font_assets);
    const FontListing listing = list_fonts(fonts_report, trace);
    const std::string report =
        format == ReportFormat::Text ? font_listing_text(listing) : font_listing_json(listing);
    return finish_report("zarn fonts", report, output);
}

}  // namespace zarn::app
