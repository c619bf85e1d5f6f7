// Page selections as users write them: one-based numbers and ranges joined by
// commas ("3,7,9-12"), turned into sorted, distinct zero-based indices.
#pragma once

#include "core/src/result.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace zarn::app {

// Fails with the first bad piece's message: "page range cannot be empty",
// "invalid page number: '{}'", "invalid page range: '{}' (both start and end
// required)", "page numbers are 1-based, got 0", "reversed page range: {}-{}",
// "page range {}-{} has {} pages, max is {}". Empty pieces are skipped, so a
// text of commas alone gives an empty selection.
core::Result<std::vector<std::uint64_t>> parse_page_range(std::string_view text);

}  // namespace zarn::app
