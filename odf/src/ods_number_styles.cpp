/*
 * Fills the two maps of OdsNumberStyles from an XML part and later answers, for a cell style name,
 * how its numbers are shown. Reading is one forward pass: a data style becomes a NumberDisplay,
 * while a table-cell style keeps just the two names it refers to. Nothing is linked during the
 * pass, so a style may name one that comes later or in another part. The lookup follows the names,
 * so it must run after the parts that hold them were read.
 */
#include "odf/src/ods_number_styles.h"

#include "core/src/decimal.h"
#include "core/src/format.h"
#include "core/src/limits.h"
#include "odf/src/limits.h"
#include "odf/src/odf_common.h"

#include <algorithm>
#include <utility>
#include <variant>

namespace zarn::odf {
namespace {

using containers::XmlEvent;
using containers::XmlStartElement;

// What one part adds: entries stored so far and whether the limit warning
// was given.
struct PartState {
    OdsNumberStyles& styles;
    const std::shared_ptr<core::DiagnosticsSink>& sink;
    // Data styles and cell styles draw on this one counter; entries that `styles` held before this
    // part do not count.
    std::uint64_t stored = 0;
    bool warned = false;

    // Ask this last in a condition, once the entry is known to be new: a full part gives its
    // warning here, and a style that would not be stored anyway must not set it off.
    bool room_left() {
        if (stored < limits::max_styles_per_part)
            return true;
        if (!warned && sink)
            sink->warning(odf_warning("OdfMaxStyles", core::format("style definition limit ({}) exceeded, truncating",
                                                                   limits::max_styles_per_part)));
        warned = true;
        return false;
    }
};

// Copies the text, so the stored style owns its strings, and keeps an absent attribute apart from
// an empty one.
std::optional<std::string> attribute_text(const XmlStartElement& element, std::string_view name) {
    auto value = containers::attr_value(element.attributes, name);
    return value ? std::optional<std::string>(*value) : std::nullopt;
}

// The decimals of the first number:number inside the percentage style
// whose start was just read, up to the style's end; none when it gives none.
core::Result<std::optional<std::uint32_t>> read_percentage_decimals(containers::XmlReader& reader) {
    std::optional<std::uint32_t> decimals;
    // Set by the first number:number even when it gives no usable count, so a later one cannot
    // supply the decimals instead.
    bool found = false;
    // The style's own start counts as level 1. With a single number:number inside, the depth runs
    // 1, 2, 1, 0, and the 0 marks the style's end.
    std::uint64_t depth = 1;
    for (;;) {
        ZARN_TRY_ASSIGN(XmlEvent event, odf_event_with_context(containers::next_element(reader),
                                                               "reading number styles"));
        if (const auto* start = std::get_if<XmlStartElement>(&event.value)) {
            ++depth;
            if (!found && is_element(*start, number_ns, "number")) {
                found = true;
                // A count that does not parse leaves `decimals` empty; one above the limit is cut
                // down to it.
                if (auto places = containers::attr_value(start->attributes, "decimal-places"))
                    if (auto count = core::parse_unsigned_decimal<std::uint32_t>(*places))
                        decimals = std::min(*count, core::limits::max_number_format_decimals);
            }
        } else if (std::holds_alternative<containers::XmlEndElement>(event.value)) {
            if (--depth == 0)
                return decimals;
        } else if (std::holds_alternative<containers::XmlEof>(event.value)) {
            return decimals;
        }
    }
}

// The display of the data style whose start `start` was just read, up to
// its end; none for an element that is no data style.
core::Result<std::optional<core::NumberDisplay>> read_data_style(containers::XmlReader& reader,
                                                                 const XmlStartElement& start) {
    // Only local names are compared here, as the caller has already matched the namespace. Every
    // successful branch reads the element to its end, so the caller must not skip it again.
    if (start.name == "percentage-style") {
        ZARN_TRY_ASSIGN(std::optional<std::uint32_t> decimals, read_percentage_decimals(reader));
        return std::optional<core::NumberDisplay>(core::NumberDisplay{core::NumberKind::Percent, decimals});
    }
    core::NumberDisplay display;
    if (start.name == "time-style") {
        // Hours that run past 24 instead of wrapping make an elapsed time.
        auto truncate = containers::attr_value(start.attributes, "truncate-on-overflow");
        // Only the exact value "false" gives Elapsed; a missing attribute or any other value gives
        // a time of day.
        display.kind = truncate && *truncate == "false" ? core::NumberKind::Elapsed : core::NumberKind::TimeOfDay;
    } else if (start.name == "date-style") {
        display.kind = core::NumberKind::Date;
    } else if (start.name != "number-style" && start.name != "currency-style" && start.name != "boolean-style" &&
               start.name != "text-style") {
        // An unknown element is still passed over whole, so the caller's loop does not meet its
        // children as if they were styles.
        ZARN_TRY(odf_skip_element(reader));
        return std::optional<core::NumberDisplay>();
    }
    // Number, currency, boolean and text styles arrive here with the default kind of
    // NumberDisplay.
    ZARN_TRY(odf_skip_element(reader));
    return std::optional<core::NumberDisplay>(display);
}

}  // namespace

core::Result<void> read_ods_number_styles(std::span<const std::uint8_t> part, OdsNumberStyles& styles,
                                          const std::shared_ptr<core::DiagnosticsSink>& sink) {
    auto created = containers::xml_reader_new(part);
    if (!created.ok())
        return core::Failure{odf_error_context(containers::container_error_to_error(std::move(created).error()),
                                               "reading number styles")};
    containers::XmlReader& reader = created.value();
    PartState state{styles, sink};
    for (;;) {
        ZARN_TRY_ASSIGN(XmlEvent event, odf_event_with_context(containers::next_element(reader),
                                                               "reading number styles"));
        if (std::holds_alternative<containers::XmlEof>(event.value))
            return {};
        const auto* start = std::get_if<XmlStartElement>(&event.value);
        // End tags are ignored and no depth is kept: elements that match nothing below are simply
        // entered, which is how styles inside their containers are found.
        if (!start)
            continue;
        // The styles of content.xml all stand before its body.
        if (is_element(*start, office_ns, "body"))
            return {};
        if (start->namespace_uri == number_ns) {
            std::string name(containers::attr_value(start->attributes, "name").value_or(""));
            ZARN_TRY_ASSIGN(std::optional<core::NumberDisplay> display, read_data_style(reader, *start));
            // The order matters: a name already held is turned away before room_left() is asked,
            // so a clash neither uses up room nor warns.
            if (display && !styles.data_styles.contains(name) && state.room_left()) {
                styles.data_styles.emplace(std::move(name), *display);
                ++state.stored;
            }
            continue;
        }
        if (is_element(*start, style_ns, "style") &&
            containers::attr_value(start->attributes, "family") == std::optional<std::string_view>("table-cell")) {
            std::string name(containers::attr_value(start->attributes, "name").value_or(""));
            // Both names come from the start tag and are taken before the reader moves on; the
            // style's children are then skipped.
            OdsCellStyle cell{attribute_text(*start, "data-style-name"), attribute_text(*start, "parent-style-name")};
            ZARN_TRY(odf_skip_element(reader));
            if (!styles.cell_styles.contains(name) && state.room_left()) {
                styles.cell_styles.emplace(std::move(name), std::move(cell));
                ++state.stored;
            }
        }
    }
}

std::optional<core::NumberDisplay> ods_cell_number_display(const OdsNumberStyles& styles, std::string_view name) {
    std::string key(name);
    // The bound also ends a chain that loops, such as two styles that name each other as parent.
    for (unsigned visited = 0; visited < limits::max_style_chain; ++visited) {
        auto cell = styles.cell_styles.find(key);
        if (cell == styles.cell_styles.end())
            return std::nullopt;
        // The nearest data style decides. If it was named but never read, the search ends without
        // a display rather than going on to the parent.
        if (cell->second.data_style) {
            auto data = styles.data_styles.find(*cell->second.data_style);
            if (data == styles.data_styles.end())
                return std::nullopt;
            return data->second;
        }
        if (!cell->second.parent)
            return std::nullopt;
        // For example, "ce2" without a data style but with parent "ce1" makes the next round look
        // up "ce1", whose data style is then used.
        key = *cell->second.parent;
    }
    return std::nullopt;
}

}  // namespace zarn::odf
