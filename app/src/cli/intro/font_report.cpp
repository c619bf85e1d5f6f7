/*
 * Reports which fonts a document's text uses, how each was resolved, and which characters had no
 * glyph. Spans are folded into FontGroups, either from a loaded document (collect_font_report) or
 * while a file is being read (gather_fonts). font_report_of then turns the groups, the audit spans
 * and the warnings into the report, filling the summary last because it is computed from the other
 * parts. name_cjk_faces may afterwards replace fallback resolutions by installed faces and
 * computes the summary again.
 */
#include "app/src/cli/intro/font_report.h"

#include "app/src/cli/intro/report_output.h"
#include "app/src/format/normalize.h"
#include "app/src/output/json_entries.h"
#include "core/src/format.h"
#include "core/src/unicode.h"
#include "font/src/subset_prefix.h"
#include "render/src/glyph_lookup.h"

#include <algorithm>
#include <map>
#include <set>
#include <utility>

namespace zarn::app {

namespace {

// Counted in code points, not bytes.
constexpr std::size_t sample_length = 20;

// The first `count` characters (code points) of the text.
std::string first_characters(std::string_view text, std::size_t count) {
    // A byte offset that next_code_point moves on by one character at a time, so the cut does not
    // fall inside one. A shorter text is returned whole.
    std::size_t position = 0;
    for (std::size_t taken = 0; taken < count && position < text.size(); ++taken)
        (void)core::next_code_point(text, position);
    return std::string(text.substr(0, position));
}

bool is_exact(const core::FontResolution& resolution) {
    return std::holds_alternative<core::ExactFont>(resolution.value);
}

// The kind alone is not enough: missing_glyph_entries dereferences the detail of each warning
// accepted here.
bool is_missing_glyph(const core::Warning& warning) {
    return warning.missing_glyph && core::warning_kind_name(warning.kind) == "MissingGlyph";
}

// The count starts at 0 when a warning creates the pair and is raised later, when the spans are
// walked.
struct MissingPair {
    std::uint32_t glyph_id = 0;
    std::uint64_t count = 0;
};

// Font key -> character -> the pair's first glyph id and its count.
using MissingPairs = std::map<std::string, std::map<std::uint32_t, MissingPair>, std::less<>>;

// Works in two passes: the warnings decide which pairs of font and character exist, then the spans
// tell how often each occurs. If a warning names U+2603 in font F and the spans of F hold "a☃☃",
// the entry gets count 2. Characters without a warning are not counted.
std::vector<MissingGlyphEntry> missing_glyph_entries(std::span<const AuditSpan> spans,
                                                     std::span<const core::Warning> warnings) {
    MissingPairs pairs;
    for (const core::Warning& warning : warnings)
        if (is_missing_glyph(warning)) {
            const core::MissingGlyphDetail& detail = *warning.missing_glyph;
            // try_emplace leaves an existing pair alone, so repeated warnings for one character
            // keep the first glyph id and do not add to the count.
            pairs[detail.font].try_emplace(detail.code_point, MissingPair{detail.glyph_id, 0});
        }
    if (pairs.empty())
        return {};
    for (const AuditSpan& span : spans) {
        // The key must be built the same way as the font in the warning's detail, or the span is
        // skipped. The map's transparent comparison allows the search by string_view without
        // making a string.
        const auto font = pairs.find(span_font_key(span));
        if (font == pairs.end())
            continue;
        for (std::size_t position = 0; position < span.text.size();) {
            const auto found = font->second.find(std::uint32_t(core::next_code_point(span.text, position)));
            if (found != font->second.end())
                found->second.count += 1;
        }
    }
    std::vector<MissingGlyphEntry> entries;
    // A warning proves at least one occurrence, so a pair not found in the spans, for example
    // because no spans were passed, is reported with 1 and not 0.
    for (const auto& [key, characters] : pairs)
        for (const auto& [codepoint, pair] : characters)
            entries.push_back(MissingGlyphEntry{key, codepoint, pair.glyph_id, std::max<std::uint64_t>(pair.count, 1)});
    // Most frequent first, then by font and code point. Each pair of font and code point occurs
    // once, so no two entries tie and the order is the same on each run.
    std::sort(entries.begin(), entries.end(), [](const MissingGlyphEntry& a, const MissingGlyphEntry& b) {
        if (a.count != b.count)
            return a.count > b.count;
        if (a.font != b.font)
            return a.font < b.font;
        return a.codepoint < b.codepoint;
    });
    return entries;
}

// Needs report.fonts and report.missing_glyphs filled in. The total of spans is passed in because
// the entries are not summed for it. With an exact font of 90 spans, a substituted one of 6 and a
// synthetic one of 4, out of 100, spans_with_fallback is 10 and the ratio 0.1.
AuditSummary audit_summary(const FontReport& report, std::uint64_t spans_total) {
    AuditSummary summary;
    summary.total_fonts = report.fonts.size();
    for (const FontEntry& entry : report.fonts) {
        if (is_exact(entry.resolution)) {
            summary.exact += 1;
            continue;
        }
        if (std::holds_alternative<core::SubstitutedFont>(entry.resolution.value))
            summary.substituted += 1;
        else
            summary.synthetic_fallback += 1;
        // Reached by substituted and synthetic fonts alike; exact ones left the loop step above.
        summary.spans_with_fallback += entry.spans;
    }
    summary.spans_total = spans_total;
    // Guards the division for a document without text.
    if (spans_total > 0)
        summary.fallback_ratio = double(summary.spans_with_fallback) / double(spans_total);
    summary.missing_glyph_pairs = report.missing_glyphs.size();
    for (const MissingGlyphEntry& entry : report.missing_glyphs)
        summary.missing_glyph_total += entry.count;
    return summary;
}

void write_reason(JsonWriter& json, const core::FallbackReason& reason) {
    json.begin_object();
    json_entry_str(json, "kind", core::fallback_reason_name(reason));
    // The one reason whose extra text is written; the others are told by their kind alone.
    if (const auto* corrupt = std::get_if<core::EmbeddedCorrupt>(&reason.value))
        json_entry_string(json, "detail", corrupt->detail);
    json.end_object();
}

// ASCII text is already in NFC, so this check spares most plain text a pass through the
// normaliser.
bool is_ascii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The spans' texts as the document's normalisation leaves them: soft hyphens
// out and NFC, ASCII without soft hyphens untouched.
void normalize_span_texts(std::vector<core::RawSpan>& spans) {
    for (core::RawSpan& span : spans)
        if (contains_soft_hyphen(span.text) || !is_ascii(span.text))
            span.text = normalize_string(span.text);
}

// A span's font key as span_font_key gives it.
template <class Span>
std::string_view font_key_of(const Span& span) {
    // The first name present wins, in the order key, id, name; one that is present but empty still
    // counts. The view borrows the span's string and must not outlive it.
    if (const auto& key = span.font_key.get())
        return *key;
    if (const auto& id = span.font_id.get())
        return *id;
    if (const auto& name = span.font_name.get())
        return *name;
    return {};
}

// The audit's record of a span the conversion handed over and will drop:
// the text and names are moved, not copied, so that a page of many spans is
// not held twice.
AuditSpan take_audit_span(core::RawSpan& span) {
    // Just these two lists are carried over into the record. Since the names and text are moved
    // out below, the span must already have been added to its group.
    core::GlyphListViews lists;
    lists.char_codes = span.glyphs.char_codes();
    lists.char_gids = span.glyphs.char_gids();
    return AuditSpan{std::move(span.font_name), std::move(span.font_id), std::move(span.font_key),
                     std::move(span.text), core::GlyphLists(lists)};
}

}  // namespace

void FontGroups::add(std::span<const core::RawSpan> spans) {
    // Runs of spans share one font, so the previous span's group is tried
    // before the names are built and looked up.
    const core::RawSpan* previous = nullptr;
    FontGroup* previous_group = nullptr;
    for (const core::RawSpan& span : spans) {
        bool created = false;
        FontGroup* group = previous_group;
        // Compares exactly the two fields the group key is made from; adding another field to the
        // key means adding it here too. `previous` is null at the start of each call, so the first
        // span of a batch does a full lookup.
        if (!previous || !(span.font_name == previous->font_name) || !(span.font_id == previous->font_id)) {
            // An empty name (text an annotation shows without a font) names no font.
            std::string name = span.font_name->value_or("");
            if (name.empty())
                name = "(unknown)";
            // Taken after the name was replaced, so a span with neither name nor id lands in the
            // group ("(unknown)", "(unknown)"). It is a copy, which leaves the name free to be
            // moved in the next line.
            std::string identifier = span.font_id->value_or(name);
            auto found = m_groups.try_emplace({std::move(name), std::move(identifier)});
            group = &found.first->second;
            created = found.second;
        }
        previous = &span;
        previous_group = group;
        if (created) {
            group->resolution = *span.font_resolution;
            group->sample = first_characters(span.text, sample_length);
        } else {
            // The first non-exact resolution of any span stands for the font.
            if (is_exact(group->resolution) && !is_exact(*span.font_resolution))
                group->resolution = *span.font_resolution;
            // A font whose first span had no text takes its sample from the first later span that
            // has some.
            if (group->sample.empty())
                group->sample = first_characters(span.text, sample_length);
        }
        group->spans += 1;
        // page_index counts from 0 and the report from 1.
        group->pages.insert(span.page_index + 1);
    }
    // Adds up over calls, since gather_fonts adds the spans batch by batch.
    m_spans += spans.size();
}

// Callable on an rvalue only, because it moves the resolutions and samples out of the groups. The
// identifier is not part of an entry, so two fonts with one name and different identifiers give
// two entries of the same name.
std::vector<FontEntry> FontGroups::entries() && {
    std::vector<FontEntry> fonts;
    fonts.reserve(m_groups.size());
    for (auto& [key, group] : m_groups)
        fonts.push_back(FontEntry{std::move(group.resolution), key.first,
                                  std::vector<std::uint64_t>(group.pages.begin(), group.pages.end()),
                                  std::move(group.sample), group.spans});
    // The map is already in (name, identifier) order; the stable sort by name
    // keeps that and states the order the report promises.
    std::stable_sort(fonts.begin(), fonts.end(), [](const FontEntry& a, const FontEntry& b) { return a.name < b.name; });
    return fonts;
}

core::OpenOptions font_report_options() {
    // Starts from the defaults and switches off the work listed here; an option not named keeps
    // its default.
    core::OpenOptions options = core::default_open_options();
    options.paint_records = false;
    options.tables = false;
    options.images = false;
    options.relationships = false;
    options.interactions = false;
    options.text_content = false;
    options.glyph_lists = false;
    return options;
}

// The copying counterpart of take_audit_span, for a document that must stay as it is.
AuditSpan audit_span(const core::RawSpan& span) {
    core::GlyphListViews lists;
    lists.char_codes = span.glyphs.char_codes();
    lists.char_gids = span.glyphs.char_gids();
    return AuditSpan{span.font_name, span.font_id, span.font_key, span.text, core::GlyphLists(lists)};
}

FontReport font_report_of(const std::string& file, std::uint64_t pages, FontGroups groups,
                          std::span<const AuditSpan> spans, std::span<const core::Warning> warnings) {
    // A file name may hold bytes that are not UTF-8, so it is converted before it enters the
    // report.
    FontReport report{core::to_valid_utf8(file), pages, {}, {}, {}};
    // Has to be read before the next line moves the groups away.
    const std::uint64_t spans_total = groups.span_count();
    report.fonts = std::move(groups).entries();
    report.missing_glyphs = missing_glyph_entries(spans, warnings);
    // Comes last, as it counts the fonts and missing glyphs set above.
    report.summary = audit_summary(report, spans_total);
    return report;
}

FontReport collect_font_report(const core::Document& document, const std::string& file,
                               std::span<const core::Warning> warnings) {
    // Stays empty when the document has no presentation layer; the report then lists no fonts.
    std::span<const core::RawSpan> spans;
    if (document.presentation)
        spans = document.presentation->raw_spans;
    FontGroups groups;
    groups.add(spans);
    std::vector<AuditSpan> counted;
    // The copies serve just to count missing glyphs, and without warnings there is nothing to
    // count.
    if (!warnings.empty())
        for (const core::RawSpan& span : spans)
            counted.push_back(audit_span(span));
    return font_report_of(file, document.metadata.page_count, std::move(groups), counted, warnings);
}

core::Result<GatheredFonts> gather_fonts(const std::string& path, core::OpenOptions options, bool keep_spans) {
    FontGroups groups;
    std::vector<AuditSpan> kept;
    // The order matters: normalising first makes the samples and kept texts match the document's,
    // and grouping comes before take_audit_span, which empties the spans.
    auto take = [&](std::vector<core::RawSpan>& spans) {
        normalize_span_texts(spans);
        groups.add(spans);
        if (keep_spans)
            for (core::RawSpan& span : spans)
                kept.push_back(take_audit_span(span));
    };
    // The callback refers to the local groups and kept spans, so it must not be called after this
    // function returns.
    options.take_raw_spans = take;
    auto document = open_report_document(path, std::move(options), [](core::Format format, core::OpenOptions& open) {
        // Only the PDF reader makes raw spans; the other readers' layers
        // would be built for nothing.
        if (format != core::Format::Pdf)
            open.presentation = false;
    });
    // What was gathered before a failure is dropped; the caller gets the error alone.
    if (!document.ok())
        return std::move(document).error();
    GatheredFonts gathered{std::move(document).value(), {}, {}};
    // Spans left in the document by a reader that does not hand them over
    // come after those it handed over, already normalised.
    if (gathered.document.presentation) {
        std::vector<core::RawSpan>& left = gathered.document.presentation->raw_spans;
        groups.add(left);
        if (keep_spans)
            for (core::RawSpan& span : left)
                kept.push_back(take_audit_span(span));
        // The spans are already grouped, and moved from if kept, so the document does not go on
        // holding them.
        left = {};
    }
    gathered.groups = std::move(groups);
    gathered.kept_spans = std::move(kept);
    return gathered;
}

// Handles each synthetic fallback, but a substituted font only if its reason is CidNoToUnicode. An
// entry keeps its resolution if the font is embedded, no face is chosen for it, or the chosen face
// is not in `faces`.
void name_cjk_faces(FontReport& report, const render::CjkFaceSet& faces, std::span<const core::FontAsset> embedded) {
    // An asset matches under its full name or without its subset prefix, so "ABCDEF+Name" covers
    // an entry called "Name".
    const auto is_embedded = [&](std::string_view name) {
        for (const core::FontAsset& asset : embedded)
            if (asset.name == name || font::strip_subset_prefix(asset.name) == name)
                return true;
        return false;
    };
    for (FontEntry& entry : report.fonts) {
        // Copies, because the pointers taken below lead into the resolution that is replaced at
        // the end of the step.
        std::string requested;
        core::FallbackReason reason;
        if (const auto* synthetic = std::get_if<core::SyntheticFallbackFont>(&entry.resolution.value)) {
            requested = synthetic->requested;
            reason = synthetic->reason;
        } else if (const auto* substituted = std::get_if<core::SubstitutedFont>(&entry.resolution.value);
                   substituted && std::holds_alternative<core::CidNoToUnicode>(substituted->reason.value)) {
            requested = substituted->requested;
            reason = substituted->reason;
        } else {
            continue;
        }
        if (is_embedded(entry.name))
            continue;
        std::size_t position = 0;
        // The sample's first character helps choose the face; an empty sample passes U+0000.
        // next_code_point advances its position argument, hence the variable.
        const char32_t first = entry.sample.empty() ? U'\0' : core::next_code_point(entry.sample, position);
        const std::optional<render::CjkFaceChoice> choice = render::cjk_face_for_char(entry.name, first);
        if (!choice)
            continue;
        const std::optional<render::FontFileMatch> face = faces.find(*choice);
        if (!face)
            continue;
        std::string resolved = core::format("{} ({}, face {})", face->family, face->path, face->index);
        // Requested name and reason are kept, so the report still tells why the embedded font was
        // not used. A synthetic entry becomes a substituted one here.
        entry.resolution = {core::SubstitutedFont{std::move(requested), std::move(resolved), std::move(reason)}};
    }
    // Entries may have changed class: 1 substituted and 2 synthetic become 2 and 1 after one such
    // change. The total of spans is unaffected and is taken from the old summary.
    report.summary = audit_summary(report, report.summary.spans_total);
}

std::string_view span_font_key(const core::RawSpan& span) { return font_key_of(span); }

std::string_view span_font_key(const AuditSpan& span) { return font_key_of(span); }

// Exact is what remains when neither alternative matches, and it has no reason to append.
std::string resolution_label(const core::FontResolution& resolution) {
    if (const auto* substituted = std::get_if<core::SubstitutedFont>(&resolution.value))
        return core::format("Substituted/{}", core::fallback_reason_name(substituted->reason));
    if (const auto* synthetic = std::get_if<core::SyntheticFallbackFont>(&resolution.value))
        return core::format("Synthetic/{}", core::fallback_reason_name(synthetic->reason));
    return "Exact";
}

// Tells the cases apart in the same order as resolution_label. A substituted font names the face
// it resolved to, a synthetic one its generic family, and an exact one writes its status alone.
void write_font_resolution(JsonWriter& json, const core::FontResolution& resolution) {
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

}  // namespace zarn::app
