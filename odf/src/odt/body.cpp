#include "odf/src/odt/body.h"

namespace zarn::odf {

core::Result<OdtBody> parse_odt_body(std::span<const std::uint8_t>, const OdfStyleMap&,
                                     const std::shared_ptr<core::DiagnosticsSink>&) {
    return OdtBody{};
}

core::Result<void> parse_odt_frame(containers::XmlReader&, std::vector<std::string>&) { return {}; }

}  // namespace zarn::odf
