#include "odf/src/document.h"

namespace zarn::odf {

OdfKind odf_kind(const OdfDocument& document) { return OdfKind(document.body.index()); }

std::uint64_t odf_page_count(const OdfDocument& document) {
    switch (odf_kind(document)) {
    case OdfKind::Text:
        return 1;
    case OdfKind::Spreadsheet:
        return std::get<std::vector<OdsSheet>>(document.body).size();
    case OdfKind::Presentation:
        return std::get<std::vector<OdpSlide>>(document.body).size();
    }
    return 0;
}

core::Result<OdfDocument> open_odf(std::span<const std::uint8_t>, const std::shared_ptr<core::DiagnosticsSink>&) {
    return core::Failure{core::Error("ODF archive missing content.xml")};
}

}  // namespace zarn::odf
