#include "odf/src/odp.h"

namespace zarn::odf {

core::Result<std::vector<OdpSlide>> parse_odp_body(std::span<const std::uint8_t>,
                                                   const std::shared_ptr<core::DiagnosticsSink>&) {
    return std::vector<OdpSlide>{};
}

}  // namespace zarn::odf
