#include "xlsx/src/build.h"

namespace zarn::xlsx {

// Stand-in until document building lands.
core::Result<core::Document> xlsx_build_document(XlsxDocument, core::DiagnosticsSink&, std::uint64_t) {
    return core::Error("not yet built");
}

}  // namespace zarn::xlsx
