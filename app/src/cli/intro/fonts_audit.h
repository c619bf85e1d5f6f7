// `zarn fonts --audit`: the fonts listing checked against the renderer. The
// renderer's font cache is asked for every printable character of every raw
// span; the characters that neither the span's font nor any built-in face
// has a glyph for come back as MissingGlyph warnings, and the report lists
// them with a summary of how much of the text needed a fallback font.
#pragma once

#include "app/src/cli/intro/font_report.h"
#include "core/src/document/document.h"
#include "core/src/warning.h"
#include "render/src/cjk_faces.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace zarn::app {

// Asks a font cache of the document's fonts, with the CJK faces `cjk_faces`
// (none when null), for the glyph of every character of the raw spans but
// white space and control characters, and gives the misses it reported (at
// most 1,000 warnings are kept).
std::vector<core::Warning> probe_font_glyphs(const core::Document& document,
                                             std::shared_ptr<const render::CjkFaceSet> cjk_faces);
// The same over spans held apart from the document (a document without a
// presentation layer still gives no warnings).
std::vector<core::Warning> probe_font_glyphs(const core::Document& document, std::span<const AuditSpan> spans,
                                             std::shared_ptr<const render::CjkFaceSet> cjk_faces);

// "3", "3-7", runs joined by "," with "+" after the third when more follow;
// empty for no pages. The pages are ascending.
std::string page_ranges(const std::vector<std::uint64_t>& pages);

// "U+" and at least four upper-case hexadecimal digits.
std::string codepoint_hex(std::uint32_t codepoint);

// The pretty JSON object, without a final line feed.
std::string font_audit_json(const FontReport& report);
// The summary lines, the font table and the first 20 missing glyphs.
std::string font_audit_text(const FontReport& report);

}  // namespace zarn::app
