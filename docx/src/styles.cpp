/*
 * Turns the XML of a styles part into a map from style id to DocxStyle, and answers questions
 * about a style by following its based-on links through that map. Parsing is one forward pass over
 * the reader's events: the outer loop finds each w:style, and an inner loop takes its content up
 * to the end tag, so both share the reader's position. Values are stored as each style states
 * them, and inheritance is worked out only when a lookup asks for it. The lookups therefore need
 * the finished map, where a style may be based on one that comes later in the part. Each bounds
 * its walk by max_style_ancestors, so a based-on cycle ends.
 */
#include "docx/src/styles.h"

#include "containers/src/error.h"
#include "containers/src/xml/reader.h"
#include "core/src/error.h"
#include "core/src/format.h"
#include "core/src/unicode.h"
#include "docx/src/decimal.h"
#include "docx/src/docx_common.h"

#include <algorithm>
#include <utility>
#include <variant>

namespace zarn::docx {
namespace {

using containers::XmlAttribute;
using containers::XmlEndElement;
using containers::XmlEof;
using containers::XmlEvent;
using containers::XmlReader;
using containers::XmlStartElement;

// An on/off property: on unless its value is exactly "false" or "0", also
// when it has none.
bool toggle_value(std::span<const XmlAttribute> attributes) {
    auto value = containers::attr_value(attributes, "val");
    return !value || !(*value == "false" || *value == "0");
}

// An absent attribute leaves the field as it was, while an empty one is stored as an empty string.
void set_text(std::optional<std::string>& field, std::optional<std::string_view> value) {
    if (value)
        field = std::string(*value);
}

// The run font: the first of the script slots that is written at all, an
// empty value included.
void read_run_fonts(std::span<const XmlAttribute> attributes, DocxStyle& style) {
    for (std::string_view slot : {"ascii", "hAnsi", "cs", "eastAsia"}) {
        if (auto value = containers::attr_value(attributes, slot)) {
            style.font_name = std::string(*value);
            return;
        }
    }
}

// Which property elements the reader is inside at the moment. An element such as w:b or w:numId
// counts only while the matching flag is set.
struct StyleScope {
    bool in_paragraph_properties = false;
    bool in_run_properties = false;
};

// Applies one element to the style. The name and based-on link are taken wherever they stand in
// the style, the list and outline values only inside w:pPr, the character properties only inside
// w:rPr. A repeated element overwrites the earlier value.
void read_style_element(const XmlStartElement& element, const StyleScope& scope, DocxStyle& style) {
    auto val = [&] { return containers::attr_value(element.attributes, "val"); };
    if (is_wordml_element(element, "name")) {
        set_text(style.name, val());
    } else if (is_wordml_element(element, "basedOn")) {
        set_text(style.based_on, val());
    } else if (scope.in_paragraph_properties && is_wordml_element(element, "numId")) {
        set_text(style.num_id, val());
    } else if (scope.in_paragraph_properties && is_wordml_element(element, "ilvl")) {
        // A value that does not parse leaves the level as it was, so one bad number does not fail
        // the part.
        if (auto value = val())
            if (auto level = parse_docx_u8(*value))
                style.num_level = *level;
    } else if (scope.in_paragraph_properties && is_wordml_element(element, "outlineLvl")) {
        if (auto value = val())
            if (auto level = parse_docx_u8(*value))
                style.outline_level = *level;
    } else if (scope.in_run_properties) {
        if (is_wordml_element(element, "b")) {
            style.bold = toggle_value(element.attributes);
        } else if (is_wordml_element(element, "i")) {
            style.italic = toggle_value(element.attributes);
        } else if (is_wordml_element(element, "vanish")) {
            style.hidden = toggle_value(element.attributes);
        } else if (is_wordml_element(element, "sz")) {
            // The attribute counts half points: a value of 24 is stored as 12.0 points.
            if (auto value = val())
                if (auto half_points = parse_docx_real(*value))
                    style.font_size = *half_points * 0.5;
        } else if (is_wordml_element(element, "rFonts")) {
            read_run_fonts(element.attributes, style);
        }
    }
}

// Reads the children of the w:style whose start tag was just read, through
// its end tag (or the end of the input).
core::Result<void> read_style_body(XmlReader& reader, DocxStyle& style) {
    // Counts the open elements, beginning with the w:style itself, whose start tag the caller has
    // consumed.
    std::size_t depth = 1;
    StyleScope scope;
    while (true) {
        ZARN_TRY_ASSIGN(XmlEvent event, docx_context_error(containers::next_element(reader), "parsing w:style"));
        if (const auto* start = std::get_if<XmlStartElement>(&event.value)) {
            // A table style's formatting for its first row, banded columns
            // and the like is not the style's own: its w:rPr and w:pPr
            // would pass a header row's bold off as the whole style's.
            if (is_wordml_element(*start, "tblStylePr")) {
                // The skip also consumes the end tag, so this element must not be added to depth;
                // counting it would make the loop run past the end of the style.
                ZARN_TRY(docx_skip_element(reader));
                continue;
            }
            ++depth;
            if (is_wordml_element(*start, "pPr"))
                scope.in_paragraph_properties = true;
            else if (is_wordml_element(*start, "rPr"))
                scope.in_run_properties = true;
            else
                read_style_element(*start, scope, style);
        } else if (const auto* end = std::get_if<XmlEndElement>(&event.value)) {
            // With only the w:style still open, this end tag is its own, and the reader is left
            // just after it.
            if (depth < 2)
                return {};
            --depth;
            if (is_wordml_element(*end, "pPr"))
                scope.in_paragraph_properties = false;
            else if (is_wordml_element(*end, "rPr"))
                scope.in_run_properties = false;
        } else if (std::holds_alternative<XmlEof>(event.value)) {
            return {};
        }
    }
}

// The level a style name "heading N" stands for: the name in any ASCII case,
// N from 1 to 6 with white space around it.
std::optional<std::uint8_t> heading_level_from_name(std::string_view name) {
    constexpr std::string_view prefix = "heading";
    // Keeps the indexing below within the name.
    if (name.size() < prefix.size())
        return std::nullopt;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = name[i];
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
        if (c != prefix[i])
            return std::nullopt;
    }
    // "Heading 2" leaves " 2", trimmed to 2. "heading2" passes as well, while "heading 7" and a
    // bare "heading" give no level.
    auto number = parse_docx_u8(core::trim_white_space(name.substr(prefix.size())));
    if (!number || *number < 1 || *number > 6)
        return std::nullopt;
    return number;
}

// The first setting `field` gives along the based-on chain of `style_id`.
std::optional<bool> inherited_flag(const DocxStyleMap& styles, std::string_view style_id,
                                   std::optional<bool> DocxStyle::*field) {
    // The view comes to point into strings owned by the map, which stays unchanged during the
    // walk.
    std::string_view id = style_id;
    // Looks at up to ten styles: the one asked for and nine ancestors.
    for (std::size_t looked = 0; looked <= max_style_ancestors; ++looked) {
        auto found = styles.find(id);
        if (found == styles.end())
            return std::nullopt;
        const DocxStyle& style = found->second;
        // Tests whether the setting is present, not whether it is on, so an explicit off ends the
        // search and overrides an ancestor's on.
        if (style.*field)
            return style.*field;
        if (!style.based_on)
            return std::nullopt;
        id = *style.based_on;
    }
    return std::nullopt;
}

}  // namespace

core::Result<DocxStyleMap> parse_docx_styles(std::span<const std::uint8_t> bytes, core::DiagnosticsSink& sink) {
    auto created = containers::xml_reader_new(bytes);
    if (!created.ok())
        return core::Failure{core::error_add_context(containers::container_error_to_error(std::move(created).error()),
                                                     "initializing XML parser for styles.xml")};
    XmlReader reader = std::move(created).value();
    DocxStyleMap styles;
    while (true) {
        ZARN_TRY_ASSIGN(XmlEvent event, docx_context_error(containers::next_element(reader), "parsing styles.xml"));
        // The end of the input is the only successful way out of the loop.
        if (std::holds_alternative<XmlEof>(event.value))
            return styles;
        const auto* start = std::get_if<XmlStartElement>(&event.value);
        // Other elements are entered, not skipped, which is how a w:style nested inside them is
        // still found.
        if (!start || !is_wordml_element(*start, "style"))
            continue;
        // Checked before the id is read, so once the map is full a redefinition of a known style
        // is dropped too.
        if (styles.size() >= max_styles) {
            sink.warning(docx_warning("DocxMaxStyles",
                                      core::format("style definition limit ({}) exceeded, truncating", max_styles)));
            ZARN_TRY(docx_skip_element(reader));
            continue;
        }
        // Without an id nothing can name the style; its children are read
        // on as unknown elements.
        auto id = containers::attr_value(start->attributes, "styleId");
        if (!id || id->empty())
            continue;
        DocxStyle style;
        style.style_id = std::string(*id);
        style.style_type = std::string(containers::attr_value(start->attributes, "type").value_or("paragraph"));
        ZARN_TRY(read_style_body(reader, style));
        // The key is copied first because the style, id included, is moved in the same call.
        std::string key = style.style_id;
        styles.insert_or_assign(std::move(key), std::move(style));
    }
}

DocxStyleMap docx_styles_from_part(std::span<const std::uint8_t> styles_xml, core::DiagnosticsSink& sink) {
    // No styles part is an ordinary case and gives no warning.
    if (styles_xml.empty())
        return {};
    auto parsed = parse_docx_styles(styles_xml, sink);
    if (!parsed.ok()) {
        sink.warning(docx_warning("DocxStylesParseError",
                                  core::format("error parsing styles.xml: {}", parsed.error().text())));
        return {};
    }
    return std::move(parsed).value();
}

std::optional<std::uint8_t> docx_style_heading_level(const DocxStyleMap& styles, std::string_view style_id,
                                                     std::size_t depth) {
    if (depth > max_style_ancestors || styles.empty())
        return std::nullopt;
    auto found = styles.find(style_id);
    if (found == styles.end())
        return std::nullopt;
    const DocxStyle& style = found->second;
    // Outline levels 0 to 8 are headings; 9 is Word's "body text", which
    // styles such as "TOC Heading" carry to say they are not headings.
    if (style.outline_level && *style.outline_level >= body_text_outline_level)
        return std::nullopt;
    // Level 0 becomes heading 1 and level 5 heading 6; levels 6 to 8 are capped at 6.
    if (style.outline_level)
        return std::uint8_t(std::min<unsigned>(*style.outline_level + 1u, 6u));
    // The ancestor is asked before the name is tried: a style named "heading 3" based on one named
    // "heading 1" gives 1. If the ancestor yields nothing, the style's own name decides.
    if (style.based_on)
        if (auto level = docx_style_heading_level(styles, *style.based_on, depth + 1))
            return level;
    if (style.name)
        return heading_level_from_name(*style.name);
    return std::nullopt;
}

std::optional<bool> docx_style_bold(const DocxStyleMap& styles, std::string_view style_id) {
    // The member pointer selects which setting the shared walk reads.
    return inherited_flag(styles, style_id, &DocxStyle::bold);
}

std::optional<bool> docx_style_italic(const DocxStyleMap& styles, std::string_view style_id) {
    return inherited_flag(styles, style_id, &DocxStyle::italic);
}

std::optional<bool> docx_style_hidden(const DocxStyleMap& styles, std::string_view style_id) {
    return inherited_flag(styles, style_id, &DocxStyle::hidden);
}

std::optional<DocxStyleNumbering> docx_style_numbering(const DocxStyleMap& styles, std::string_view style_id) {
    std::string_view id = style_id;
    for (std::size_t looked = 0; looked <= max_style_ancestors; ++looked) {
        auto found = styles.find(id);
        if (found == styles.end())
            return std::nullopt;
        const DocxStyle& style = found->second;
        // The id ends the search, and the level is taken from the same style, never from another
        // in the chain.
        if (style.num_id)
            return DocxStyleNumbering{*style.num_id, style.num_level.value_or(0)};
        if (!style.based_on)
            return std::nullopt;
        id = *style.based_on;
    }
    return std::nullopt;
}

}  // namespace zarn::docx
