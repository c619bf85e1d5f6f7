/*
 * Reads the list styles of one XML part in a single forward pass. The outer loop finds each
 * style's start tag and hands the same reader to read_list_style, which consumes everything
 * through the matching end tag, so the outer loop resumes right behind it. Levels a style does not
 * describe keep the default format.
 */
#include "odf/src/list_styles.h"

#include "core/src/format.h"
#include "core/src/decimal.h"
#include "odf/src/limits.h"
#include "odf/src/odf_common.h"

#include <string_view>
#include <utility>
#include <variant>

namespace zarn::odf {
namespace {

using containers::XmlEvent;
using containers::XmlStartElement;

// An absent num-format counts as "1", so it gives an ordered level, while one that is present but
// empty gives the default format. In that second case the start value is not looked at either.
core::ListLevelFormat number_level(const XmlStartElement& element) {
    core::ListLevelFormat format;
    const std::string_view num_format = containers::attr_value(element.attributes, "num-format").value_or("1");
    if (num_format.empty())
        return format;
    format.kind = core::ListKind::Ordered;
    if (num_format == "a")
        format.numbering = core::ListNumbering::LowerLetter;
    else if (num_format == "A")
        format.numbering = core::ListNumbering::UpperLetter;
    else if (num_format == "i")
        format.numbering = core::ListNumbering::LowerRoman;
    else if (num_format == "I")
        format.numbering = core::ListNumbering::UpperRoman;
    if (const auto start = containers::attr_value(element.attributes, "start-value"))
        if (const auto number = core::parse_unsigned_decimal<std::uint64_t>(*start))
            format.start = *number;
    return format;
}

// The levels of the `text:list-style` whose start was just read, through its
// end tag.
core::Result<OdfListStyle> read_list_style(containers::XmlReader& reader) {
    // Depth starts at 1 for the list-style element itself, whose start tag the caller has already
    // read.
    OdfListStyle style;
    std::uint64_t depth = 1;
    for (;;) {
        ZARN_TRY_ASSIGN(XmlEvent event, odf_event_with_context(containers::next_element(reader), "parsing list styles"));
        if (const auto* start = std::get_if<XmlStartElement>(&event.value)) {
            // Counted before any `continue`, so that ignored elements and the children of a level
            // still balance their end tags; otherwise the style would end too early.
            ++depth;
            const bool number = is_element(*start, text_ns, "list-level-style-number");
            if (!number && !is_element(*start, text_ns, "list-level-style-bullet") &&
                !is_element(*start, text_ns, "list-level-style-image"))
                continue;
            // Levels are written from 1 and stored from 0: level 3 goes to index 2. The range
            // check must come first, as level 0 or 11 would index outside the array.
            const auto level = odf_level_attribute(start->attributes, "level");
            if (!level || *level < 1 || *level > odf_list_levels)
                continue;
            // A bullet or image level writes the default format too, so it replaces a numbered
            // definition of the same level earlier in the style.
            style.levels[*level - 1] = number ? number_level(*start) : core::ListLevelFormat{};
        } else if (std::holds_alternative<containers::XmlEndElement>(event.value)) {
            if (--depth == 0)
                return style;
        } else if (std::holds_alternative<containers::XmlEof>(event.value)) {
            return style;
        }
    }
}

}  // namespace

core::Result<OdfListStyleMap> parse_odf_list_styles(std::span<const std::uint8_t> bytes,
                                                    const std::shared_ptr<core::DiagnosticsSink>& sink) {
    auto created = containers::xml_reader_new(bytes);
    if (!created.ok())
        return core::Failure{odf_error_context(containers::container_error_to_error(std::move(created).error()),
                                               "initializing XML parser for list styles")};
    containers::XmlReader reader = std::move(created).value();
    OdfListStyleMap styles;
    for (;;) {
        ZARN_TRY_ASSIGN(XmlEvent event, odf_event_with_context(containers::next_element(reader), "parsing list styles"));
        if (std::holds_alternative<containers::XmlEof>(event.value))
            return styles;
        const auto* start = std::get_if<XmlStartElement>(&event.value);
        if (!start)
            continue;
        // Styles come before the body; the body itself is not walked again.
        if (is_element(*start, office_ns, "body"))
            return styles;
        if (!is_element(*start, text_ns, "list-style"))
            continue;
        // The size counts distinct names, so redefinitions do not use up the limit. Once it is
        // reached, though, a redefinition of a kept name is skipped as well, since the name is not
        // yet read here.
        if (styles.size() >= limits::max_styles_per_part) {
            if (sink)
                sink->warning(odf_warning("OdfMaxStyles", core::format("list style limit ({}) exceeded, truncating",
                                                                       limits::max_styles_per_part)));
            // Reading goes on past the limit, so each further style warns again and malformed XML
            // behind it still fails the parse.
            ZARN_TRY(odf_skip_element(reader));
            continue;
        }
        // The attributes view the reader's buffers: copied before reading on.
        std::string name(containers::attr_value(start->attributes, "name").value_or(std::string_view()));
        ZARN_TRY_ASSIGN(OdfListStyle style, read_list_style(reader));
        // Styles without a name share the empty key, where the last one stays.
        styles.insert_or_assign(std::move(name), std::move(style));
    }
}

}  // namespace zarn::odf
