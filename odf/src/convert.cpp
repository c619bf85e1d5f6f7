#include "odf/src/convert.h"

#include "core/src/document/document.h"

namespace zarn::odf {

core::Result<core::Document> odf_to_document(const OdfDocument&, core::DiagnosticsSink&, std::uint64_t) {
    return core::new_document();
}

}  // namespace zarn::odf
