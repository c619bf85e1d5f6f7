// Turning an opened workbook into a Document: each sheet one page, opened by
// a heading of its name and holding its table blocks, the sheets separated
// by page breaks.
#pragma once

#include "core/src/document/document.h"
#include "core/src/page_filter.h"
#include "core/src/result.h"
#include "xls/src/open.h"

#include <cstddef>

namespace zarn::xls {

// Converts the sheets that `pages` selects among the first `sheet_limit`,
// hidden ones included: per sheet a page definition (its index and name, 0
// by 0), a level-1 heading of the name and the tables, every block assigned
// to the sheet's index. Fails when a sheet index is out of range or node
// identifiers run out.
core::Result<core::Document> xls_to_document(const XlsDocument& document, std::size_t sheet_limit,
                                             const core::PageFilter& pages = core::PageFilter{});

}  // namespace zarn::xls
