// A table cell of a text document: its plain text and its spans.
#pragma once

#include <cstdint>
#include <string>

namespace zarn::odf {

struct OdfCell {
    std::string text;
    std::uint64_t col_span = 1;
    std::uint64_t row_span = 1;
    bool operator==(const OdfCell&) const = default;
};

}  // namespace zarn::odf
