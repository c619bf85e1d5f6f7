/*
 * Audits how a document's fonts were resolved and which characters of its text have no glyph, and
 * reports both as a text table or JSON. The probe first tests the glyph ids or codes recorded with
 * each span against the document's own font, then asks the font cache by character for those left
 * over. Misses in the cache arrive as warnings in a shared collector, and font_report_of turns
 * them into counted entries. The command therefore needs the fonts loaded and the spans kept
 * before it probes, and the probe finished before it builds the report.
 */
#include "app/src/cli/intro/fonts_audit.h"

#include "app/src/cli/intro/report_output.h"
#include "app/src/driver/report_commands.h"
#include "app/src/output/json_entries.h"
#include "app/src/output/json_writer.h"
#include "core/src/diagnostics.h"
#include "core/src/format.h"
#include "core/src/unicode.h"
#include "render/src/font_cache.h"
#include "render/src/glyph_lookup.h"

#include <algorithm>
#include <charconv>
#include <memory>

namespace zarn::app {

namespace {

// The limit given to the collector that receives the probe's warnings.
constexpr std::uint64_t audit_warning_cap = 1000;
// Applies to the text table alone; the JSON writes each missing pair.
constexpr std::size_t missing_glyph_rows = 20;

// Control characters (C0, DEL and C1) and white space leave no visible mark, so a font without a
// glyph for them loses nothing and asking would fill the report with noise.
bool is_probed(char32_t c) {
    const bool control = c <= 0x1F || (c >= 0x7F && c <= 0x9F);
    return !control && !core::is_white_space(c);
}

// The ratio as a percentage with one decimal; a tie goes to the even digit.
std::string percent_one_decimal(double ratio) {
    // A ratio of 0.0625 is exactly 6.25 percent and prints as "6.2". to_chars writes no
    // terminating zero, so the string must end at result.ptr.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, ratio * 100.0, std::chars_format::fixed, 1);
    return std::string(buffer, result.ptr);
}

// The keys referenced_name and sample_chars differ from the name and sample of the plain listing,
// so sharing one writer would change the output of one command.
void write_audited_font(JsonWriter& json, const FontEntry& entry) {
    json.begin_object();
    json_entry_string(json, "referenced_name", entry.name);
    json.key("resolution");
    write_font_resolution(json, entry.resolution);
    json_entry_usize(json, "spans", entry.spans);
    json_entry_usize_list(json, "pages", entry.pages);
    json_entry_string(json, "sample_chars", entry.sample);
    json.end_object();
}

// The code point is written twice, as a number and in its usual notation: 65 beside "U+0041".
void write_missing_glyph(JsonWriter& json, const MissingGlyphEntry& entry) {
    json.begin_object();
    json_entry_string(json, "font", entry.font);
    json_entry_usize(json, "codepoint", entry.codepoint);
    json_entry_string(json, "codepoint_hex", codepoint_hex(entry.codepoint));
    json_entry_usize(json, "glyph_id", entry.glyph_id);
    json_entry_usize(json, "count", entry.count);
    json.end_object();
}

void write_summary(JsonWriter& json, const AuditSummary& summary) {
    json.begin_object();
    json_entry_usize(json, "total_fonts", summary.total_fonts);
    json_entry_usize(json, "exact", summary.exact);
    json_entry_usize(json, "substituted", summary.substituted);
    json_entry_usize(json, "synthetic_fallback", summary.synthetic_fallback);
    json_entry_usize(json, "spans_with_fallback", summary.spans_with_fallback);
    json_entry_usize(json, "spans_total", summary.spans_total);
    json_entry_f64(json, "fallback_ratio", summary.fallback_ratio);
    json_entry_usize(json, "missing_glyph_pairs", summary.missing_glyph_pairs);
    json_entry_usize(json, "missing_glyph_total", summary.missing_glyph_total);
    json.end_object();
}

// Pages is padded on the right to 12 because it holds ranges such as "1-3,5", not the single count
// of the plain listing.
std::string font_line(std::string_view name, std::string_view resolution, std::string_view spans,
                      std::string_view pages, std::string_view sample) {
    return core::format("{}  {}  {}  {}  {}\n", pad_right(name, 30), pad_right(resolution, 28), pad_left(spans, 6),
                        pad_right(pages, 12), sample);
}

std::string missing_line(std::string_view font, std::string_view codepoint, std::string_view glyph_id,
                         std::string_view count) {
    return core::format("{}  {}  {}  {}\n", pad_right(font, 30), pad_right(codepoint, 10), pad_left(glyph_id, 6),
                        pad_left(count, 6));
}

// Both ends are inclusive: 5 and 5 give "5", 5 and 7 give "5-7".
std::string page_run(std::uint64_t first, std::uint64_t last) {
    return first == last ? std::to_string(first) : core::format("{}-{}", first, last);
}


// Per character of the span, whether the renderer draws it from the
// document's own font through the glyph id or code the span recorded for
// it. A CID font without a Unicode map is drawn that way only, so asking by
// character would call each of its glyphs missing. A span with fewer glyphs
// than characters (ligatures) counts as drawn when every glyph is there.
void drawn_from_document_font(const render::FontCache& cache, std::string_view key, const AuditSpan& span,
                              std::size_t n, std::vector<bool>& drawn) {
    // Glyph 0 is .notdef: the producer had no glyph for the character.
    const auto has_gid = [&](std::uint16_t gid) { return gid != 0 && render::font_has_glyph_id(cache, key, gid); };
    // Clears what the previous span left in the reused vector and sizes it to n, so the caller can
    // index it for each character even when no glyph list is usable.
    drawn.assign(n, false);
    // Glyph ids take precedence: once a list of usable length exists the codes are not consulted,
    // even if some ids turn out to have no glyph. An empty list, or one longer than the text,
    // falls through to the codes.
    if (const auto gids = span.glyphs.char_gids(); gids && !gids->empty() && gids->size() <= n) {
        if (gids->size() == n) {
            // Equal lengths let the id at position i answer for the character at position i.
            for (std::size_t i = 0; i < n; ++i)
                drawn[i] = has_gid((*gids)[i]);
        } else if (std::all_of(gids->begin(), gids->end(), has_gid)) {
            // With fewer ids the pairing is unknown, so the answer covers the whole span. Three
            // characters "ffi" drawn by one ligature id all count as drawn if the font has that
            // glyph; if one id fails, all characters stay undrawn and are asked for by character.
            drawn.assign(n, true);
        }
    } else if (const auto codes = span.glyphs.char_codes(); codes && codes->size() == n) {
        // Codes need the same length as the text, as there is no whole-span rule for them.
        for (std::size_t i = 0; i < n; ++i)
            drawn[i] = render::font_has_glyph_for_code(cache, key, (*codes)[i]);
    }
}

}  // namespace

// For documents that still hold their raw spans: each is reduced to an AuditSpan and handed to the
// other overload. A document whose spans were taken out during conversion must use that overload
// directly, since nothing would be found here.
std::vector<core::Warning> probe_font_glyphs(const core::Document& document,
                                             std::shared_ptr<const render::CjkFaceSet> cjk_faces) {
    if (!document.presentation)
        return {};
    std::vector<AuditSpan> spans;
    spans.reserve(document.presentation->raw_spans.size());
    for (const core::RawSpan& span : document.presentation->raw_spans)
        spans.push_back(audit_span(span));
    return probe_font_glyphs(document, spans, std::move(cjk_faces));
}

std::vector<core::Warning> probe_font_glyphs(const core::Document& document, std::span<const AuditSpan> spans,
                                             std::shared_ptr<const render::CjkFaceSet> cjk_faces) {
    if (!document.presentation)
        return {};
    // Shared ownership lets the cache hold the collector while this function keeps its own hold,
    // so the warnings outlive the cache, which ends with the inner block.
    auto collector = std::make_shared<core::DiagnosticsCollector>(audit_warning_cap);
    {
        render::FontCache cache = render::new_font_cache(document);
        // Faces and collector are both set before the first lookup; a miss that came earlier would
        // not reach this collector.
        cache.cjk_faces = std::move(cjk_faces);
        cache.diagnostics = collector;
        // Reused from span to span.
        std::vector<char32_t> characters;
        std::vector<bool> drawn;
        for (const AuditSpan& span : spans) {
            const std::string_view key = span_font_key(span);
            // The text is decoded to code points because the glyph lists are compared with the
            // number of characters, not bytes. next_code_point advances position, hence the loop
            // without an increment.
            characters.clear();
            for (std::size_t position = 0; position < span.text.size();)
                characters.push_back(core::next_code_point(span.text, position));
            drawn_from_document_font(cache, key, span, characters.size(), drawn);
            for (std::size_t i = 0; i < characters.size(); ++i)
                // Only the warnings the misses leave behind are wanted.
                if (!drawn[i] && is_probed(characters[i]))
                    (void)render::font_cache_has_glyph(cache, key, characters[i]);
        }
    }
    return collector->take_warnings();
}

// Expects ascending pages without repeats. Pages 1, 2, 3, 5, 8, 9 give "1-3,5,8-9"; a further page
// 12 gives "1-3,5,8-9+". No pages give an empty text.
std::string page_ranges(const std::vector<std::uint64_t>& pages) {
    std::string text;
    std::size_t runs = 0;
    for (std::size_t i = 0; i < pages.size();) {
        std::size_t end = i + 1;
        // Extends the run while each page follows directly on the one before, leaving end one past
        // the run's last page.
        while (end < pages.size() && pages[end] == pages[end - 1] + 1)
            ++end;
        // Tested on meeting a fourth run, so exactly three runs get no plus sign.
        if (runs == 3)
            return text + "+";
        if (runs > 0)
            text += ",";
        text += page_run(pages[i], pages[end - 1]);
        ++runs;
        i = end;
    }
    return text;
}

// Pads to at least four uppercase hex digits and lets longer values grow: 0x41 gives "U+0041",
// 0x1F600 gives "U+1F600".
std::string codepoint_hex(std::uint32_t codepoint) { return core::format("U+{:04X}", codepoint); }

std::string font_audit_json(const FontReport& report) {
    return pretty_json_report([&](JsonWriter& json) {
        json.begin_object();
        json_entry_string(json, "file", report.file);
        json_entry_usize(json, "pages", report.pages);
        json.key("fonts");
        json.begin_array();
        for (const FontEntry& entry : report.fonts)
            write_audited_font(json, entry);
        json.end_array();
        json.key("missing_glyphs");
        json.begin_array();
        for (const MissingGlyphEntry& entry : report.missing_glyphs)
            write_missing_glyph(json, entry);
        json.end_array();
        json.key("summary");
        write_summary(json, report.summary);
        json.end_object();
    });
}

// The summary's counts are printed as they stand, not recounted from the lists, so the report must
// be final by now. With 3 of 8 spans on fallback fonts the second line reads "3/8 (37.5%)".
std::string font_audit_text(const FontReport& report) {
    const AuditSummary& summary = report.summary;
    std::string text = core::format("File: {} ({} pages)\n", report.file, report.pages);
    text += core::format("Fonts: {} total ({} exact, {} substituted, {} synthetic fallback)\n", summary.total_fonts,
                         summary.exact, summary.substituted, summary.synthetic_fallback);
    text += core::format("Spans: {}/{} ({}%) with fallback fonts\n\n", summary.spans_with_fallback,
                         summary.spans_total, percent_one_decimal(summary.fallback_ratio));
    // Without fonts the text ends here, before the table and the missing glyphs.
    if (report.fonts.empty())
        return text + "(no fonts with spans)\n";
    text += font_line("Font", "Resolution", "Spans", "Pages", "Sample");
    for (const FontEntry& entry : report.fonts)
        text += font_line(truncate_column(entry.name, 30), truncate_column(resolution_label(entry.resolution), 28),
                          std::to_string(entry.spans), truncate_column(page_ranges(entry.pages), 12), entry.sample);
    if (report.missing_glyphs.empty())
        return text;
    text += core::format("\nMissing glyphs: {} distinct pairs ({} total chars)\n", summary.missing_glyph_pairs,
                         summary.missing_glyph_total);
    text += missing_line("Font", "Codepoint", "GID", "Count");
    // Takes the front of the list, which is sorted by falling count, so the rows left out are
    // those with the fewest occurrences.
    const std::size_t shown = std::min(report.missing_glyphs.size(), missing_glyph_rows);
    for (std::size_t i = 0; i < shown; ++i) {
        const MissingGlyphEntry& entry = report.missing_glyphs[i];
        text += missing_line(truncate_column(entry.font, 30), codepoint_hex(entry.codepoint),
                             std::to_string(entry.glyph_id), std::to_string(entry.count));
    }
    // With 25 pairs, 20 rows are shown and the note says 5 more.
    if (report.missing_glyphs.size() > shown)
        text += core::format("... ({} more, see JSON output)\n", report.missing_glyphs.size() - shown);
    return text;
}

std::uint8_t fonts_audit_command(const std::string& file, const std::optional<std::string>& password,
                                 const std::optional<std::string>& output, ReportFormat format) {
    constexpr std::string_view prefix = "zarn fonts --audit";
    core::OpenOptions options = font_report_options();
    // The probe asks the document's own font programs first, by the glyph
    // ids and codes the spans recorded.
    options.font_assets = true;
    options.glyph_lists = true;
    options.password = password;
    // The spans are grouped page by page and kept only with what the probe
    // and the count of missing glyphs read again once the fonts are there.
    auto gathered = gather_fonts(file, std::move(options), true);
    if (!gathered.ok())
        return report_error(prefix, gathered.error());
    GatheredFonts& fonts = gathered.value();
    // The kept spans serve twice, here to find the missing glyphs and in font_report_of to count
    // them in the text, so they must not be moved away in between.
    const std::vector<core::Warning> warnings =
        probe_font_glyphs(fonts.document, fonts.kept_spans, render::shared_cjk_faces());
    FontReport report = font_report_of(file, fonts.document.metadata.page_count, std::move(fonts.groups),
                                       fonts.kept_spans, warnings);
    // Runs after the report is built because it rewrites resolutions and counts the summary again;
    // rendering earlier would print the old figures.
    name_cjk_faces(report, *render::shared_cjk_faces(), fonts.document.font_assets);
    const std::string text = format == ReportFormat::Text ? font_audit_text(report) : font_audit_json(report);
    return finish_report(prefix, text, output);
}

}  // namespace zarn::app
