/*
 * Pulls element events from the XML reader until the end of the part and files each mapping into
 * one of two maps, with one loop serving both element kinds. An XML error returns at once and
 * discards the entries gathered so far.
 */
#include "containers/src/opc/content_types.h"

#include "containers/src/xml/reader.h"
#include "containers/src/zip/archive.h"

namespace zarn::containers {

ContainerResult<ContentTypes> parse_content_types(std::span<const std::uint8_t> bytes) {
    ZARN_TRY_ASSIGN(XmlReader reader, xml_reader_new(bytes));
    ContentTypes types;
    for (;;) {
        ZARN_TRY_ASSIGN(XmlEvent event, next_element(reader));
        if (std::holds_alternative<XmlEof>(event.value))
            return types;
        const auto* start = std::get_if<XmlStartElement>(&event.value);
        if (!start)
            continue;
        const bool is_override = start->name == "Override";
        if (!is_override && start->name != "Default")
            continue;
        auto key = attr_value(start->attributes, is_override ? "PartName" : "Extension");
        auto content_type = attr_value(start->attributes, "ContentType");
        if (!key || !content_type)
            continue;
        auto& map = is_override ? types.overrides : types.defaults;
        // Only the key is lower-cased: Extension="PNG" is stored under "png", while its media type
        // keeps the case it was written in.
        map.insert_or_assign(ascii_lower(*key), std::string(*content_type));
    }
}

}  // namespace zarn::containers
