#include "xlsx/src/document.h"

namespace zarn::xlsx {

// Stand-in until opening lands.
core::Result<XlsxDocument> xlsx_open(std::span<const std::uint8_t>, std::shared_ptr<core::DiagnosticsSink>) {
    return core::Error("XLSX not yet read");
}

core::DocumentMetadata xlsx_metadata(const XlsxDocument& document) { return document.metadata; }

}  // namespace zarn::xlsx
