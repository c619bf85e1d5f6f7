/*
 * Steps a part reader forward to the next start tag and tells callers when the enclosing element
 * or the input has ended.
 */
#include "pptx/src/element_walk.h"

#include <string>
#include <utility>
#include <variant>

namespace zarn::pptx {

core::Result<const containers::XmlStartElement*> pptx_next_start_within(PptxPartReader& reader, std::uint32_t entry,
                                                                         std::string_view context,
                                                                         containers::XmlEvent& event) {
    while (true) {
        auto next = pptx_next_event(reader);
        if (!next.ok())
            return core::Failure{pptx_xml_error(std::move(next).error(), std::string(context))};
        // Moved out before the lookup, so the returned pointer refers to the caller's storage and
        // not to a local.
        event = std::move(next).value();
        if (const auto* start = std::get_if<containers::XmlStartElement>(&event.value))
            return start;
        if (std::holds_alternative<containers::XmlEof>(event.value))
            return nullptr;
        // An element entered at depth 3 ends when its end tag leaves 2; an inner end tag leaves 3
        // or more.
        if (std::holds_alternative<containers::XmlEndElement>(event.value) && reader.depth < entry)
            return nullptr;
    }
}

}  // namespace zarn::pptx
