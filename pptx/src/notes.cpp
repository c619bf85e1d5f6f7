#include "pptx/src/document.h"

#include "containers/src/xml/reader.h"

#include <iterator>
#include <utility>
#include <variant>

namespace zarn::pptx {

// A notes slide also holds the slide image and header, footer and number
// placeholders; only a text body that follows a body placeholder in the
// same shape is the speaker's text.
core::Result<std::vector<PptxParagraph>> pptx_parse_notes(std::span<const std::uint8_t> bytes,
                                                          PptxSlideContext& context) {
    auto xml = containers::xml_reader_new(bytes);
    if (!xml.ok())
        return core::Failure{pptx_xml_error(std::move(xml).error(), "parsing notes slide XML")};
    PptxPartReader reader{&xml.value(), 0};
    std::vector<PptxParagraph> paragraphs;
    bool after_body = false;
    while (true) {
        auto event = pptx_next_event(reader);
        if (!event.ok())
            return core::Failure{pptx_xml_error(std::move(event).error(), "reading notes slide")};
        const auto& value = event.value().value;
        if (std::holds_alternative<containers::XmlEof>(value))
            return paragraphs;
        if (const auto* end = std::get_if<containers::XmlEndElement>(&value)) {
            if (is_p_element(*end, "sp"))
                after_body = false;
            continue;
        }
        const auto* start = std::get_if<containers::XmlStartElement>(&value);
        if (!start)
            continue;
        if (is_p_element(*start, "sp")) {
            after_body = false;
        } else if (is_p_element(*start, "ph")) {
            // Another placeholder type leaves the flag as it was.
            if (containers::attr_value(start->attributes, "type") == "body")
                after_body = true;
            ZARN_TRY(pptx_skip_element(reader));
        } else if (after_body && is_p_element(*start, "txBody")) {
            ZARN_TRY_ASSIGN(auto body, pptx_parse_text_body(reader, context));
            paragraphs.insert(paragraphs.end(), std::make_move_iterator(body.begin()),
                              std::make_move_iterator(body.end()));
            after_body = false;
        }
    }
}

}  // namespace zarn::pptx
