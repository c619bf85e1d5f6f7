/*
 * Turns the XML of a styles part into lists that a cell's format index can address directly. A
 * pull loop passes start elements to one function and end elements to another, and both share a
 * state struct that records which containers are open and holds the font or fill being built. Cell
 * formats are stored when their element starts, fonts and fills when theirs ends. Once the whole
 * part is read, each cell format gets its number display through the same lookup that is offered
 * to callers. Lists stop growing at fixed limits, with one warning each, and reading goes on.
 */
#include "xlsx/src/styles.h"

#include "containers/src/error.h"
#include "containers/src/xml/reader.h"
#include "core/src/document/keywords.h"
#include "core/src/error.h"
#include "core/src/format.h"
#include "xlsx/src/limits.h"
#include "xlsx/src/xlsx_common.h"

#include <cmath>
#include <utility>
#include <variant>

namespace zarn::xlsx {

namespace {

using containers::XmlAttribute;
using containers::XmlEndElement;
using containers::XmlEof;
using containers::XmlEvent;
using containers::XmlStartElement;

// Where the pull pass stands. Cell style formats, differential formats and
// table styles reuse the names xf, font and fill; only the containers below
// make those elements count.
struct StylesState {
    // Set by the container's start element and cleared by its end element. An entry counts only
    // while its container's flag is set, so a font inside a differential format is ignored.
    bool in_num_fmts = false;
    bool in_cell_xfs = false;
    bool in_fonts = false;
    bool in_fills = false;
    bool in_borders = false;
    bool in_xf = false;  // a stored xf of cellXfs is open
    bool in_font = false;
    bool in_fill = false;
    bool in_pattern_fill = false;
    bool in_border = false;
    // The entry under construction. It moves into the styles when its end element arrives, so an
    // unfinished one is never stored.
    XlsxFont font;
    std::optional<core::Color> fill;
    // Each limit and the theme colour are reported once per part.
    bool num_fmt_warned = false;
    bool xf_warned = false;
    bool font_warned = false;
    bool fill_warned = false;
    bool border_warned = false;
    // Shared by font colours and fill colours, so a part that uses theme colours in both still
    // gives a single warning.
    bool theme_warned = false;
};

// A missing attribute and one that does not parse both give 0, so every stored xf has an id in
// each list. For number formats, 0 then means that there is no format code.
std::uint32_t id_attribute(std::span<const XmlAttribute> attributes, std::string_view name) {
    auto text = containers::attr_value(attributes, name);
    return text ? parse_xlsx_u32(*text).value_or(0) : 0;
}

// A font or run flag is on unless its val says "false" or "0".
bool flag_attribute(std::span<const XmlAttribute> attributes) {
    auto value = containers::attr_value(attributes, "val");
    return !value || (*value != "false" && *value != "0");
}

// A direct rgb colour; theme colours are left unresolved, with one warning
// per part.
std::optional<core::Color> color_attribute(std::span<const XmlAttribute> attributes, StylesState& state,
                                           core::DiagnosticsSink& sink) {
    // A direct rgb wins when both attributes are present, and the theme is not consulted even if
    // the rgb text does not parse. A colour given in some other way yields nothing, without a
    // warning.
    if (auto rgb = containers::attr_value(attributes, "rgb"))
        return core::parse_argb_color(*rgb);
    if (containers::attr_value(attributes, "theme") && !state.theme_warned) {
        state.theme_warned = true;
        sink.warning(xlsx_warning("XlsxThemeColor",
                                  "theme-based colors in styles are not resolved; direct RGB colors are extracted"));
    }
    return std::nullopt;
}

// The caller passes the flag that belongs to its list, so reaching one limit does not silence the
// warning of another.
void warn_limit_once(bool& warned, core::DiagnosticsSink& sink, std::string_view kind, std::string_view what,
                     std::size_t limit) {
    if (warned)
        return;
    warned = true;
    sink.warning(xlsx_warning(kind, core::format("more than {} {}, truncating", limit, what)));
}

void on_start(const XmlStartElement& element, StylesState& state, XlsxStyles& styles, core::DiagnosticsSink& sink) {
    std::string_view name = element.name;
    auto attributes = element.attributes;
    if (name == "numFmts") {
        state.in_num_fmts = true;
    } else if (name == "cellXfs") {
        state.in_cell_xfs = true;
    } else if (name == "fonts") {
        state.in_fonts = true;
    } else if (name == "fills") {
        state.in_fills = true;
    } else if (name == "borders") {
        state.in_borders = true;
    } else if (name == "numFmt" && state.in_num_fmts) {
        // The size is tested before the id is looked at, so once the map is full even a repeated
        // id no longer replaces its code.
        if (styles.num_fmts.size() >= limits::max_number_formats) {
            warn_limit_once(state.num_fmt_warned, sink, "XlsxNumFmtLimit", "custom number formats",
                            limits::max_number_formats);
            return;
        }
        // Both attributes are needed, otherwise the entry is skipped. For a repeated id the last
        // code wins.
        auto id = containers::attr_value(attributes, "numFmtId");
        auto code = containers::attr_value(attributes, "formatCode");
        auto number = id ? parse_xlsx_u32(*id) : std::nullopt;
        if (number && code)
            styles.num_fmts.insert_or_assign(*number, std::string(*code));
    } else if (name == "xf" && state.in_cell_xfs) {
        // Returning before in_xf is set matters: the alignment inside a dropped xf would otherwise
        // overwrite that of the last stored one.
        if (styles.xf_num_fmt_ids.size() >= limits::max_style_entries) {
            warn_limit_once(state.xf_warned, sink, "XlsxStyleLimit", "cell styles", limits::max_style_entries);
            return;
        }
        // The four lists grow together here, so they stay parallel even when
        // the part ends inside an xf; its alignment, if any, fills in later.
        styles.xf_num_fmt_ids.push_back(id_attribute(attributes, "numFmtId"));
        styles.xf_font_ids.push_back(id_attribute(attributes, "fontId"));
        styles.xf_fill_ids.push_back(id_attribute(attributes, "fillId"));
        styles.xf_horizontal.emplace_back();
        state.in_xf = true;
    } else if (name == "alignment" && state.in_xf) {
        // in_xf implies that an entry was just pushed, so back() is valid and belongs to the open
        // xf. Without a horizontal attribute the entry stays empty.
        if (auto horizontal = containers::attr_value(attributes, "horizontal"))
            styles.xf_horizontal.back() = std::string(*horizontal);
    } else if (name == "font" && state.in_fonts) {
        state.in_font = true;
        // The old value may have been moved into the list, or left behind when the list was full,
        // so each font has to start from defaults.
        state.font = {};
    } else if (state.in_font && (name == "b" || name == "i" || name == "strike" || name == "u")) {
        // Underline is tested differently because its val names a line style: a missing val or
        // "double" turns it on, and "none" turns it off.
        if (name == "b")
            state.font.bold = flag_attribute(attributes);
        else if (name == "i")
            state.font.italic = flag_attribute(attributes);
        else if (name == "strike")
            state.font.strike = flag_attribute(attributes);
        else
            state.font.underline = containers::attr_value(attributes, "val") != "none";
    } else if (name == "sz" && state.in_font) {
        auto value = containers::attr_value(attributes, "val");
        auto size = value ? parse_xlsx_real(*value) : std::nullopt;
        // "inf" reads as a number but is no size.
        state.font.size = size && std::isfinite(*size) ? size : std::nullopt;
    } else if (name == "name" && state.in_font) {
        if (auto value = containers::attr_value(attributes, "val"))
            state.font.name = std::string(*value);
    } else if (name == "color" && state.in_font) {
        state.font.color = color_attribute(attributes, state, sink);
    } else if (name == "fill" && state.in_fills) {
        state.in_fill = true;
        state.fill.reset();
    } else if (name == "patternFill" && state.in_fill) {
        state.in_pattern_fill = true;
    } else if (name == "fgColor" && state.in_pattern_fill) {
        // Just the foreground colour of a pattern is taken. A fill without one, such as a
        // gradient, keeps the empty value set at its start.
        state.fill = color_attribute(attributes, state, sink);
    } else if (name == "border" && state.in_borders) {
        state.in_border = true;
    }
}

void on_end(std::string_view name, StylesState& state, XlsxStyles& styles, core::DiagnosticsSink& sink) {
    // Closing a container also clears the flags of the entries inside it, so none stays open
    // beyond its list.
    if (name == "numFmts") {
        state.in_num_fmts = false;
    } else if (name == "cellXfs") {
        state.in_cell_xfs = false;
        state.in_xf = false;
    } else if (name == "fonts") {
        state.in_fonts = false;
        state.in_font = false;
    } else if (name == "fills") {
        state.in_fills = false;
        state.in_fill = false;
        state.in_pattern_fill = false;
    } else if (name == "borders") {
        state.in_borders = false;
        state.in_border = false;
    } else if (name == "xf") {
        state.in_xf = false;
    } else if (name == "font" && state.in_font) {
        state.in_font = false;
        // Fonts are appended in document order because an xf refers to them by position. At the
        // limit later ones are dropped and earlier positions still hold. The ids in xf_font_ids
        // are not checked against this list, so code that uses them must check the range.
        if (styles.fonts.size() < limits::max_style_entries)
            styles.fonts.push_back(std::move(state.font));
        else
            warn_limit_once(state.font_warned, sink, "XlsxFontLimit", "font entries", limits::max_style_entries);
    } else if (name == "fill" && state.in_fill) {
        state.in_fill = false;
        state.in_pattern_fill = false;
        // A fill without a colour is pushed too. Skipping it would shift the position of every
        // later fill and break the ids in xf_fill_ids.
        if (styles.fills.size() < limits::max_style_entries)
            styles.fills.push_back(state.fill);
        else
            warn_limit_once(state.fill_warned, sink, "XlsxFillLimit", "fill entries", limits::max_style_entries);
    } else if (name == "patternFill") {
        state.in_pattern_fill = false;
    } else if (name == "border" && state.in_border) {
        state.in_border = false;
        // Borders are counted, and none of their content is kept.
        if (styles.border_count < limits::max_style_entries)
            ++styles.border_count;
        else
            warn_limit_once(state.border_warned, sink, "XlsxBorderLimit", "border entries", limits::max_style_entries);
    }
}

}  // namespace

// On a read error the styles gathered so far are discarded, but warnings already sent stay in the
// sink.
core::Result<XlsxStyles> xlsx_read_styles(std::span<const std::uint8_t> bytes, core::DiagnosticsSink& sink) {
    auto reader = containers::xml_reader_new(bytes);
    if (!reader.ok())
        return core::Failure{core::error_add_context(containers::container_error_to_error(std::move(reader).error()),
                                                     "creating XML reader for styles")};
    XlsxStyles styles;
    StylesState state;
    while (true) {
        ZARN_TRY_ASSIGN(XmlEvent event,
                        xlsx_context_error(containers::next_event(reader.value()), "reading styles XML"));
        if (const auto* start = std::get_if<XmlStartElement>(&event.value))
            on_start(*start, state, styles, sink);
        else if (const auto* end = std::get_if<XmlEndElement>(&event.value))
            on_end(end->name, state, styles, sink);
        else if (std::holds_alternative<XmlEof>(event.value))
            break;
    }

    // Classify every cell format once, so that showing a cell's number is a
    // list access.
    styles.xf_number_display.reserve(styles.xf_num_fmt_ids.size());
    // This has to wait until the loop is done, since a format code may come after the xf that uses
    // it or be replaced by a later one. One push per xf keeps this list parallel to the others.
    for (std::size_t i = 0; i < styles.xf_num_fmt_ids.size(); ++i)
        styles.xf_number_display.push_back(
            core::builtin_number_display(styles.xf_num_fmt_ids[i],
                                         xlsx_number_format_for_style(styles, std::uint32_t(i))));
    return styles;
}

// With format ids {0, 164, 14} and a custom code "0.000" for 164, style 1 gives "0.000", style 2
// asks the built-in table for 14, and styles 0 and 3 give nothing. A custom code is returned as a
// view into `styles`, so it must not outlive that object or a change to its entry.
std::optional<std::string_view> xlsx_number_format_for_style(const XlsxStyles& styles, std::uint32_t style) {
    if (style >= styles.xf_num_fmt_ids.size())
        return std::nullopt;
    std::uint32_t id = styles.xf_num_fmt_ids[style];
    // Tested before the custom map, so a custom code stored under id 0 is never returned.
    if (id == 0)
        return std::nullopt;
    if (auto custom = styles.num_fmts.find(id); custom != styles.num_fmts.end())
        return std::string_view(custom->second);
    return core::builtin_number_format(id);
}

}  // namespace zarn::xlsx
