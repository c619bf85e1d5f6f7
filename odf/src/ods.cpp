#include "odf/src/ods.h"

namespace zarn::odf {

core::Result<std::vector<OdsSheet>> parse_ods_body(std::span<const std::uint8_t>,
                                                   const std::shared_ptr<core::DiagnosticsSink>&) {
    return std::vector<OdsSheet>{};
}

}  // namespace zarn::odf
