/*
 * Streams through the XML once, keeping the size of each named page layout until the first master
 * page says which one counts. That master page ends the read, so a layout written after it is not
 * found. Nothing here reports an error: a failed read gives no size, just as a missing layout
 * does.
 */
#include "odf/src/page_layout.h"

#include "containers/src/xml/reader.h"
#include "odf/src/limits.h"
#include "odf/src/odf_common.h"
#include "odf/src/styles.h"

#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>

namespace zarn::odf {

namespace {

using containers::XmlAttribute;
using containers::XmlStartElement;

std::optional<std::string_view> attribute_of(std::span<const XmlAttribute> attributes, std::string_view ns,
                                             std::string_view name) {
    for (const XmlAttribute& attribute : attributes)
        if (attribute.namespace_uri == ns && attribute.name == name)
            return attribute.value;
    return std::nullopt;
}

// A layout's size once both lengths are read and positive.
std::optional<OdfPageSize> size_of(std::span<const XmlAttribute> attributes) {
    // Widths and heights may use different units, as each is converted to points by itself: "10in"
    // by "190.5mm" gives 720 by about 540.
    const std::optional<std::string_view> width = attribute_of(attributes, fo_ns, "page-width");
    const std::optional<std::string_view> height = attribute_of(attributes, fo_ns, "page-height");
    if (!width || !height)
        return std::nullopt;
    const std::optional<double> points_wide = parse_odf_length(*width);
    const std::optional<double> points_high = parse_odf_length(*height);
    // Written as !(x > 0) rather than x <= 0 so that a NaN, which the number parser accepts, is
    // refused too.
    if (!points_wide || !points_high || !(*points_wide > 0) || !(*points_high > 0))
        return std::nullopt;
    return OdfPageSize{*points_wide, *points_high};
}

}  // namespace

std::optional<OdfPageSize> odp_slide_size(std::span<const std::uint8_t> styles_xml) {
    auto created = containers::xml_reader_new(styles_xml);
    if (!created.ok())
        return std::nullopt;
    containers::XmlReader& reader = created.value();
    // Layouts come before the master pages in the file, but nothing makes
    // them: every layout is kept until the first master names one.
    std::unordered_map<std::string, std::optional<OdfPageSize>> layouts;
    std::uint64_t layouts_seen = 0;
    std::optional<std::string> open_layout;  // the layout whose properties may follow
    std::optional<std::string> master_layout;
    for (;;) {
        auto event = containers::next_element(reader);
        if (!event.ok())
            break;
        const auto& value = event.value().value;
        if (std::holds_alternative<containers::XmlEof>(value))
            break;
        const auto* start = std::get_if<XmlStartElement>(&value);
        if (!start)
            continue;
        if (is_element(*start, style_ns, "page-layout")) {
            // Cleared before the limit and name checks, so the properties of a layout that is
            // passed over are not credited to the one before it.
            open_layout.reset();
            // Past the limit the scan goes on, because the master page still has to be found.
            if (++layouts_seen > limits::max_styles_per_part)
                continue;
            const std::optional<std::string_view> name = attribute_of(start->attributes, style_ns, "name");
            if (name) {
                open_layout = std::string(*name);
                // An entry already under this name stays as it is, size included.
                layouts.try_emplace(*open_layout, std::nullopt);
            }
        } else if (is_element(*start, style_ns, "page-layout-properties")) {
            if (open_layout) {
                auto& size = layouts[*open_layout];
                // The first usable size of a name wins; unusable properties leave the entry empty
                // for a later element to fill.
                if (!size)
                    size = size_of(start->attributes);
            }
        } else if (is_element(*start, style_ns, "master-page")) {
            if (auto name = attribute_of(start->attributes, style_ns, "page-layout-name"))
                master_layout = std::string(*name);
            // Leaves the loop even when this master page names no layout; a later one is not
            // tried.
            break;
        }
    }
    if (!master_layout)
        return std::nullopt;
    const auto found = layouts.find(*master_layout);
    // A layout that was found may still hold no size.
    return found == layouts.end() ? std::nullopt : found->second;
}

}  // namespace zarn::odf
