#include "odf/src/styles.h"

#include "core/src/document/keywords.h"
#include "core/src/format.h"
#include "core/src/unicode.h"
#include "odf/src/limits.h"
#include "odf/src/odf_common.h"

#include <algorithm>
#include <charconv>
#include <utility>
#include <variant>

namespace zarn::odf {
namespace {

using containers::XmlAttribute;
using containers::XmlEvent;
using containers::XmlStartElement;

// A decimal floating-point number with nothing around it: an optional sign,
// digits with an optional fraction, an optional exponent, or an infinity or
// NaN spelled in any case. from_chars takes the rest but no "+" sign.
std::optional<double> parse_odf_number(std::string_view text) {
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && (text.front() == '+' || text.front() == '-'))
            return std::nullopt;
    }
    if (text.empty())
        return std::nullopt;
    double value = 0;
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, value, std::chars_format::general);
    if (error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

// A font size in points: "12pt" reads only the number before the unit, any
// other text is tried as a length and then as a bare number. Sizes below 0
// and anything unreadable (a percentage among them) give none.
std::optional<double> parse_font_size(std::string_view value) {
    const std::string_view text = core::trim_white_space(value);
    std::optional<double> size;
    if (text.ends_with("pt")) {
        size = parse_odf_number(text.substr(0, text.size() - 2));
    } else {
        size = parse_odf_length(text);
        if (!size)
            size = parse_odf_number(text);
    }
    if (size && *size >= 0)
        return size;
    return std::nullopt;
}

// A family name with one pair of matching enclosing quotes removed: writers
// quote names that hold spaces.
std::string_view unquote_family(std::string_view text) {
    if (text.size() >= 2 && (text.front() == '"' || text.front() == '\'') && text.back() == text.front())
        return text.substr(1, text.size() - 2);
    return text;
}

void apply_text_properties(std::span<const XmlAttribute> attributes, OdfStyle& style) {
    for (const XmlAttribute& attribute : attributes) {
        const std::string_view name = attribute.name;
        const std::string_view value = attribute.value;
        if (attribute.namespace_uri == text_ns && name == "display") {
            style.hidden = value == "none";
        } else if (attribute.namespace_uri == style_ns) {
            if (name == "font-name") {
                // The declared font face wins over a family named beside it,
                // in whichever order the two are written.
                const std::string_view font = core::trim_white_space(value);
                if (!font.empty())
                    style.font_name = std::string(font);
            } else if (name == "text-underline-style") {
                style.underline = value != "none";
            } else if (name == "text-line-through-style") {
                style.strikethrough = value != "none";
            }
        } else if (attribute.namespace_uri == fo_ns) {
            if (name == "color") {
                style.color = core::parse_hash_color(value);
            } else if (name == "background-color") {
                style.background_color = core::parse_hash_color(value);
            } else if (name == "font-size") {
                style.font_size = parse_font_size(value);
            } else if (name == "font-style") {
                style.italic = value == "italic";
            } else if (name == "font-weight") {
                // Numeric weights are not read as bold; only the keyword is.
                style.bold = value == "bold";
            } else if (name == "font-family") {
                const std::string_view family = core::trim_white_space(value);
                if (!family.empty() && !style.font_name)
                    style.font_name = std::string(unquote_family(family));
            }
        }
    }
}

void apply_paragraph_properties(std::span<const XmlAttribute> attributes, OdfStyle& style) {
    for (const XmlAttribute& attribute : attributes) {
        if (attribute.namespace_uri != fo_ns)
            continue;
        const std::string_view name = attribute.name;
        if (name == "text-align") {
            const std::string_view align = core::trim_white_space(attribute.value);
            if (!align.empty())
                style.text_align = std::string(align);
        } else if (name == "margin-top") {
            style.margin_top = parse_odf_length(attribute.value);
        } else if (name == "margin-bottom") {
            style.margin_bottom = parse_odf_length(attribute.value);
        } else if (name == "margin-left") {
            style.margin_left = parse_odf_length(attribute.value);
        } else if (name == "margin-right") {
            style.margin_right = parse_odf_length(attribute.value);
        }
    }
}

// The content of a `style:style` whose start was just read, up to its end
// tag or the end of input. Properties elements count at any depth inside it.
core::Result<void> read_style_content(containers::XmlReader& reader, OdfStyle& style) {
    std::uint64_t depth = 1;
    while (depth > 0) {
        ZARN_TRY_ASSIGN(XmlEvent event, odf_event_with_context(containers::next_element(reader), "parsing style:style"));
        if (const auto* start = std::get_if<XmlStartElement>(&event.value)) {
            if (is_element(*start, style_ns, "text-properties"))
                apply_text_properties(start->attributes, style);
            else if (is_element(*start, style_ns, "paragraph-properties"))
                apply_paragraph_properties(start->attributes, style);
            ++depth;
        } else if (std::holds_alternative<containers::XmlEndElement>(event.value)) {
            --depth;
        } else if (std::holds_alternative<containers::XmlEof>(event.value)) {
            return {};
        }
    }
    return {};
}

template <class T>
void inherit(std::optional<T>& target, const std::optional<T>& source) {
    if (!target && source)
        target = source;
}

// Calls `visit` on the named style and then on its ancestors, nearest first,
// at most limits::max_style_chain styles in all, so a cycle of parents ends
// there. The walk stops at a missing parent or when `visit` answers true
// (everything it wants is found).
template <class Visit>
void walk_style_chain(const OdfStyleMap& styles, std::string_view name, Visit&& visit) {
    if (styles.empty())
        return;
    auto found = styles.find(std::string(name));
    for (unsigned visited = 0; found != styles.end() && visited < limits::max_style_chain; ++visited) {
        const OdfStyle& style = found->second;
        if (visit(style) || !style.parent)
            return;
        found = styles.find(*style.parent);
    }
}

}  // namespace

core::Result<OdfStyleMap> parse_odf_styles(std::span<const std::uint8_t> bytes,
                                           const std::shared_ptr<core::DiagnosticsSink>& sink) {
    auto created = containers::xml_reader_new(bytes);
    if (!created.ok())
        return core::Failure{odf_error_context(containers::container_error_to_error(std::move(created).error()),
                                               "initializing XML parser for styles")};
    containers::XmlReader reader = std::move(created).value();

    OdfStyleMap styles;
    for (;;) {
        ZARN_TRY_ASSIGN(XmlEvent event, odf_event_with_context(containers::next_element(reader), "parsing styles"));
        if (std::holds_alternative<containers::XmlEof>(event.value))
            return styles;
        const auto* start = std::get_if<XmlStartElement>(&event.value);
        if (!start || !is_element(*start, style_ns, "style"))
            continue;
        // A full map refuses redefinitions too, so the limit also bounds the
        // work spent on a part that names one style a million times.
        if (styles.size() >= limits::max_styles_per_part) {
            if (sink)
                sink->warning(odf_warning("OdfMaxStyles", core::format("style definition limit ({}) exceeded, truncating",
                                                                       limits::max_styles_per_part)));
            ZARN_TRY(odf_skip_element(reader));
            continue;
        }
        // The attributes view the reader's buffers, so they are copied before
        // the next event is read.
        std::string name(containers::attr_value(start->attributes, "name").value_or(std::string_view()));
        OdfStyle style;
        if (auto parent = containers::attr_value(start->attributes, "parent-style-name"))
            style.parent = std::string(*parent);
        style.outline_level = odf_level_attribute(start->attributes, "default-outline-level");
        ZARN_TRY(read_style_content(reader, style));
        styles.insert_or_assign(std::move(name), std::move(style));
    }
}

OdfEmphasis odf_resolve_style(const OdfStyleMap& styles, std::string_view name) {
    OdfEmphasis emphasis;
    walk_style_chain(styles, name, [&](const OdfStyle& style) {
        inherit(emphasis.bold, style.bold);
        inherit(emphasis.italic, style.italic);
        inherit(emphasis.underline, style.underline);
        inherit(emphasis.strikethrough, style.strikethrough);
        inherit(emphasis.hidden, style.hidden);
        return emphasis.bold && emphasis.italic && emphasis.underline && emphasis.strikethrough && emphasis.hidden;
    });
    return emphasis;
}

OdfTextProps odf_resolve_text_props(const OdfStyleMap& styles, std::string_view name) {
    OdfTextProps props;
    walk_style_chain(styles, name, [&](const OdfStyle& style) {
        inherit(props.font_size, style.font_size);
        inherit(props.font_name, style.font_name);
        inherit(props.color, style.color);
        inherit(props.background_color, style.background_color);
        inherit(props.bold, style.bold);
        inherit(props.italic, style.italic);
        inherit(props.underline, style.underline);
        inherit(props.strikethrough, style.strikethrough);
        return props.font_size && props.font_name && props.color && props.background_color && props.bold &&
               props.italic && props.underline && props.strikethrough;
    });
    return props;
}

OdfParagraphProps odf_resolve_paragraph_props(const OdfStyleMap& styles, std::string_view name) {
    OdfParagraphProps props;
    walk_style_chain(styles, name, [&](const OdfStyle& style) {
        inherit(props.margin_left, style.margin_left);
        inherit(props.margin_right, style.margin_right);
        inherit(props.margin_top, style.margin_top);
        inherit(props.margin_bottom, style.margin_bottom);
        inherit(props.text_align, style.text_align);
        return props.margin_left && props.margin_right && props.margin_top && props.margin_bottom && props.text_align;
    });
    return props;
}

std::uint8_t odf_resolve_outline_level(const OdfStyleMap& styles, std::string_view name) {
    std::uint8_t level = 0;
    walk_style_chain(styles, name, [&](const OdfStyle& style) {
        if (!style.outline_level)
            return false;
        // Headings have six levels; a level written outside them is taken as
        // the nearest one.
        level = std::clamp<std::uint8_t>(*style.outline_level, 1, 6);
        return true;
    });
    return level;
}

std::optional<double> parse_odf_length(std::string_view text) {
    text = core::trim_white_space(text);
    if (text.size() < 2)
        return std::nullopt;
    const std::string_view unit = text.substr(text.size() - 2);
    double points_per_unit = 0;
    if (unit == "pt")
        points_per_unit = 1.0;
    else if (unit == "cm")
        points_per_unit = 28.3465;
    else if (unit == "in")
        points_per_unit = 72.0;
    else if (unit == "mm")
        points_per_unit = 2.83465;
    else
        return std::nullopt;
    // The number must touch its unit: "12 pt" is not a length.
    const auto number = parse_odf_number(text.substr(0, text.size() - 2));
    if (!number)
        return std::nullopt;
    return *number * points_per_unit;
}

}  // namespace zarn::odf
