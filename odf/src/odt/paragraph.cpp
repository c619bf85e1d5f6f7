#include "odf/src/odt/paragraph.h"

namespace zarn::odf {

core::Result<OdtParagraph> parse_odt_paragraph(containers::XmlReader&, std::optional<std::string> style_name,
                                               std::uint8_t outline_level, OdtParagraphContext&) {
    return OdtParagraph{{}, std::move(style_name), outline_level};
}

core::Result<std::vector<OdtRun>> parse_odt_span(containers::XmlReader&, std::uint64_t&,
                                                 const std::optional<std::string>&, const OdfEmphasis&,
                                                 const std::optional<std::string>&, const OdfStyleMap&) {
    return std::vector<OdtRun>{};
}

std::uint8_t odt_heading_level(std::span<const containers::XmlAttribute>) { return 1; }

}  // namespace zarn::odf
