// Column positions from text layout: x positions where the left edges, right
// edges or centres of spans line up on enough rows of a region without any
// span crossing them.
#pragma once

#include "pdf/src/content/interpreter/text_span.h"
#include "pdf/src/table/table_records.h"

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace zarn::pdf {

// Ascending positions; empty when the region holds too few spans or rows.
// `min_rows` defaults to 4.
std::vector<double> find_column_positions(std::span<const PdfTextSpan> spans, const TableBox& region,
                                          std::optional<std::size_t> min_rows = std::nullopt);

}  // namespace zarn::pdf
