#include "pptx/src/convert.h"

namespace zarn::pptx {

// Stand-in until the conversion is built.
core::Result<core::Document> pptx_to_document(PptxDocument, core::DiagnosticsSink&, std::uint64_t) {
    return core::Error("not yet built");
}

}  // namespace zarn::pptx
