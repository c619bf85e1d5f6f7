// Turning an opened workbook into a Document: one table block per sheet,
// the sheets separated by page breaks.
#pragma once

#include "core/src/document/document.h"
#include "core/src/result.h"
#include "xls/src/open.h"

#include <cstddef>

namespace zarn::xls {

// Converts the first `sheet_limit` sheets, hidden ones included. Fails when
// a sheet index is out of range or node identifiers run out.
core::Result<core::Document> xls_to_document(const XlsDocument& document, std::size_t sheet_limit);

}  // namespace zarn::xls
