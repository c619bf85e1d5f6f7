// The fonts of a document's text as the `fonts` listing and its audit report
// them: the raw spans grouped by font with how each font was resolved, and,
// from the MissingGlyph warnings of an audit, the characters that no font
// had a glyph for, with a summary of how much text needed a fallback.
#pragma once

#include "app/src/output/json_writer.h"
#include "core/src/document/document.h"
#include "core/src/open_options.h"
#include "core/src/values.h"
#include "core/src/warning.h"
#include "render/src/cjk_faces.h"

#include <cstdint>
#include <map>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zarn::app {

struct FontEntry {
    core::FontResolution resolution;
    std::string name;
    std::vector<std::uint64_t> pages;  // 1-based, ascending, no repeats
    std::string sample;                // at most 20 characters
    std::uint64_t spans = 0;
};

// A (font key, character) pair the font cache found no glyph for.
struct MissingGlyphEntry {
    std::string font;
    std::uint32_t codepoint = 0;
    std::uint32_t glyph_id = 0;  // as the first warning of the pair gave it
    std::uint64_t count = 0;     // occurrences in the text of that font's spans
};

struct AuditSummary {
    std::uint64_t total_fonts = 0;
    std::uint64_t exact = 0;
    std::uint64_t substituted = 0;
    std::uint64_t synthetic_fallback = 0;
    std::uint64_t spans_with_fallback = 0;  // spans of the fonts that are not Exact
    std::uint64_t spans_total = 0;
    double fallback_ratio = 0.0;  // 0.0 without spans
    std::uint64_t missing_glyph_pairs = 0;
    std::uint64_t missing_glyph_total = 0;
};

struct FontReport {
    std::string file;  // the path as typed, as valid UTF-8
    std::uint64_t pages = 0;
    std::vector<FontEntry> fonts;  // by name bytes, then by font identifier
    // By count descending, then font key bytes, then code point.
    std::vector<MissingGlyphEntry> missing_glyphs;
    AuditSummary summary;
};

// Options that read the raw spans with their fonts and leave the rest of
// the document (text content, glyph lists, paint records, tables, images,
// links) unread.
core::OpenOptions font_report_options();

// One font's spans so far.
struct FontGroup {
    core::FontResolution resolution;
    std::set<std::uint64_t> pages;  // 1-based
    std::string sample;
    std::uint64_t spans = 0;
};

// The raw spans grouped by (font name, font identifier) as they come, so
// that they can come page by page and each page's be let go: spans added in
// several calls group as they would in one.
class FontGroups {
public:
    void add(std::span<const core::RawSpan> spans);
    std::uint64_t span_count() const { return m_spans; }
    // The fonts by name bytes, then by font identifier.
    std::vector<FontEntry> entries() &&;

private:
    std::map<std::pair<std::string, std::string>, FontGroup> m_groups;
    std::uint64_t m_spans = 0;
};

// What the audit reads of a span again once the document's fonts are
// there: its fonts, its text, and of its glyph lists only the codes and
// glyph ids its characters were drawn by. A quarter of a raw span's size.
struct AuditSpan {
    core::SharedName font_name;
    core::SharedName font_id;
    core::SharedName font_key;  // as core::RawSpan::font_key
    std::string text;
    core::GlyphLists glyphs;
};

AuditSpan audit_span(const core::RawSpan& span);

// Fonts the document does not embed (none of `embedded` has their name,
// with or without a subset tag) that the renderer draws with an installed
// CJK face (their name names a CJK family, or their sample begins with CJK
// text) are reported as substituted by that face, "family (file, face N)",
// in place of a generic family or of the identity CMap their text was read
// through; the reason stays. The summary is counted again. Fonts whose face
// `faces` does not find stay as they were.
void name_cjk_faces(FontReport& report, const render::CjkFaceSet& faces, std::span<const core::FontAsset> embedded);

// The report of the grouped fonts. The missing glyphs come from the
// MissingGlyph warnings among `warnings`, counted in the texts of `spans`
// (the listing passes neither).
FontReport font_report_of(const std::string& file, std::uint64_t pages, FontGroups groups,
                          std::span<const AuditSpan> spans = {}, std::span<const core::Warning> warnings = {});

// Groups the raw spans by (font name, font identifier); a document without
// a presentation layer or raw spans gives no fonts. The missing glyphs come
// from the MissingGlyph warnings among `warnings` (the listing passes none).
FontReport collect_font_report(const core::Document& document, const std::string& file,
                               std::span<const core::Warning> warnings = {});

// A document opened for a font report with its raw spans grouped: those of
// a PDF taken page by page during the conversion, normalised as the
// document's own texts are, and not kept in the document; those of any other
// reader added after it.
struct GatheredFonts {
    core::Document document;
    FontGroups groups;
    // Only when asked for: every span in document order, as the audit reads it.
    std::vector<AuditSpan> kept_spans;
};

// Opens and converts `path` as open_report_document does. A format other
// than PDF makes no raw spans and is converted without a presentation layer.
core::Result<GatheredFonts> gather_fonts(const std::string& path, core::OpenOptions options, bool keep_spans);

// The name a span's font is asked for in the font cache: its identifier,
// else its name, else the empty text.
std::string_view span_font_key(const core::RawSpan& span);
std::string_view span_font_key(const AuditSpan& span);

// "Exact", "Substituted/{reason}" or "Synthetic/{reason}".
std::string resolution_label(const core::FontResolution& resolution);

// {"status": ...} with the requested font, what stands in for it and why.
void write_font_resolution(JsonWriter& json, const core::FontResolution& resolution);

}  // namespace zarn::app
