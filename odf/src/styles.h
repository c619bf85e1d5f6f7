// The named styles of an OpenDocument part (`style:style`), and the lookups
// that resolve a style name through its chain of parent styles.
#pragma once

#include "containers/src/xml/reader.h"
#include "core/src/diagnostics.h"
#include "core/src/result.h"
#include "core/src/values.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

namespace zarn::odf {

struct OdfStyle {
    std::optional<std::string> parent;
    std::optional<double> font_size;  // points
    std::optional<std::string> font_name;
    std::optional<core::Color> color;
    std::optional<core::Color> background_color;
    std::optional<bool> bold;
    std::optional<bool> italic;
    std::optional<bool> underline;
    std::optional<bool> strikethrough;
    std::optional<bool> hidden;        // text:display="none": text not shown
    std::optional<double> margin_top;  // points
    std::optional<double> margin_bottom;
    std::optional<double> margin_left;
    std::optional<double> margin_right;
    std::optional<std::string> text_align;  // as written, trimmed
    std::optional<std::uint8_t> outline_level;
    bool operator==(const OdfStyle&) const = default;
};

// Style name to style, whatever the family: a later definition of a name
// replaces the earlier one.
using OdfStyleMap = std::unordered_map<std::string, OdfStyle>;

struct OdfTextProps {
    std::optional<double> font_size;
    std::optional<std::string> font_name;
    std::optional<core::Color> color;
    std::optional<core::Color> background_color;
    std::optional<bool> bold;
    std::optional<bool> italic;
    std::optional<bool> underline;
    std::optional<bool> strikethrough;
    bool operator==(const OdfTextProps&) const = default;
};

struct OdfParagraphProps {
    std::optional<double> margin_left;
    std::optional<double> margin_right;
    std::optional<double> margin_top;
    std::optional<double> margin_bottom;
    std::optional<std::string> text_align;
    bool operator==(const OdfParagraphProps&) const = default;
};

// The emphasis flags of a style: bold, italic, underline, strikethrough,
// and whether its text is hidden.
struct OdfEmphasis {
    std::optional<bool> bold;
    std::optional<bool> italic;
    std::optional<bool> underline;
    std::optional<bool> strikethrough;
    std::optional<bool> hidden = {};
    bool operator==(const OdfEmphasis&) const = default;
};

// Every `style:style` of one whole XML part; `sink` hears of the styles past
// the limit.
core::Result<OdfStyleMap> parse_odf_styles(std::span<const std::uint8_t> bytes,
                                           const std::shared_ptr<core::DiagnosticsSink>& sink);

OdfEmphasis odf_resolve_style(const OdfStyleMap& styles, std::string_view name);
OdfTextProps odf_resolve_text_props(const OdfStyleMap& styles, std::string_view name);
OdfParagraphProps odf_resolve_paragraph_props(const OdfStyleMap& styles, std::string_view name);
// 1 to 6, or 0 when no style on the chain has an outline level.
std::uint8_t odf_resolve_outline_level(const OdfStyleMap& styles, std::string_view name);

// An ODF length ("12pt", "1cm", "0.5in", "10mm") in points; none for any
// other unit or text.
std::optional<double> parse_odf_length(std::string_view text);

}  // namespace zarn::odf
