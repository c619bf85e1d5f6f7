// The styles part of a DOCX package: the paragraph and character styles that
// paragraphs name by id, read into a map from style id to DocxStyle, and the
// questions conversion asks of a paragraph style: its heading level and the
// bold and italic its runs default to.
#pragma once

#include "core/src/diagnostics.h"
#include "core/src/result.h"
#include "docx/src/id_map.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace zarn::docx {

// More style definitions than any real document holds; a part past it is
// hostile or broken, and the excess is dropped.
inline constexpr std::size_t max_styles = 50000;

// A based-on chain is followed through the style and this many ancestors,
// which also ends cycles.
inline constexpr std::size_t max_style_ancestors = 9;

// The outline level Word gives body text; it and anything above it name no
// heading.
inline constexpr std::uint8_t body_text_outline_level = 9;

struct DocxStyle {
    std::optional<double> font_size;  // points
    std::string style_id;             // never empty
    std::string style_type;           // w:type as written, "paragraph" when absent
    std::optional<std::string> name;
    std::optional<std::string> based_on;
    std::optional<std::string> font_name;
    std::optional<std::uint8_t> outline_level;
    std::optional<bool> bold;  // absent, off or on
    std::optional<bool> italic;
    std::optional<bool> hidden = {};  // w:vanish of the style's run properties
    // The list the style's paragraphs belong to (w:pPr/w:numPr), as written;
    // a numbering style names its numbering instance the same way.
    std::optional<std::string> num_id;
    std::optional<std::uint8_t> num_level;
};

// Style id (compared exactly) to style; at most max_styles entries.
using DocxStyleMap = DocxIdMap<DocxStyle>;

// Reads every w:style of the part, at any depth, in the WordprocessingML
// namespace (transitional or strict), leaving out a table style's
// conditional formatting (w:tblStylePr). A style without a w:styleId is not
// kept; a later style with an id already present replaces the earlier one.
// Past max_styles each further w:style gives the warning DocxMaxStyles and
// is skipped. Unreadable values are no warning: the field stays absent.
// Fails on malformed XML, with the context "initializing XML parser for
// styles.xml", "parsing styles.xml" (between styles), "parsing w:style"
// (inside one) or "skipping element subtree"; no partial map is returned.
core::Result<DocxStyleMap> parse_docx_styles(std::span<const std::uint8_t> bytes, core::DiagnosticsSink& sink);

// The map a document's conversion uses, built from the styles part as read
// (empty when the package has none or it could not be read). Never fails:
// a part that does not parse gives the warning DocxStylesParseError and an
// empty map, and the document converts without style information.
DocxStyleMap docx_styles_from_part(std::span<const std::uint8_t> styles_xml, core::DiagnosticsSink& sink);

// The heading level, 1 to 6, that the style `style_id` stands for: its
// outline level + 1 (capped at 6; none for the body-text level), else the
// level of its based-on style,
// else a name "heading N" (any ASCII case, N from 1 to 6). An ancestor's
// outline level or name thus beats the style's own name. Callers pass depth
// 0; the walk gives up past max_style_ancestors ancestors.
std::optional<std::uint8_t> docx_style_heading_level(const DocxStyleMap& styles, std::string_view style_id,
                                                     std::size_t depth);

// The bold (italic) setting of the style or, when it has none, of the
// nearest based-on ancestor within max_style_ancestors; absent when the
// style is missing or no style of the chain says.
std::optional<bool> docx_style_bold(const DocxStyleMap& styles, std::string_view style_id);
std::optional<bool> docx_style_italic(const DocxStyleMap& styles, std::string_view style_id);
// Whether the style's runs are hidden (w:vanish), the same way.
std::optional<bool> docx_style_hidden(const DocxStyleMap& styles, std::string_view style_id);

// The list of the style or, when it names none, of the nearest based-on
// ancestor within max_style_ancestors: its w:numId as written and its
// w:ilvl (0 when the style gives only the id). Absent when no style of the
// chain names a list.
struct DocxStyleNumbering {
    std::string num_id;
    std::uint8_t level = 0;
};
std::optional<DocxStyleNumbering> docx_style_numbering(const DocxStyleMap& styles, std::string_view style_id);

}  // namespace zarn::docx
