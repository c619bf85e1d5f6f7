// A table cell of a text document: its plain text and its spans.
#pragma once

#include "odf/src/annotation.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zarn::odf {

struct OdfCell {
    std::string text;
    std::uint64_t col_span = 1;
    std::uint64_t row_span = 1;
    std::vector<OdfComment> comments{};  // the comments in the cell, not part of its text
    bool operator==(const OdfCell&) const = default;
};

}  // namespace zarn::odf
