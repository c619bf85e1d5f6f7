// A line's text as page extraction joins it: its spans' texts run together
// as they are (word spaces are already in front of the spans that follow one).
#pragma once

#include "pdf/src/text/line_building.h"

#include <string>

namespace zarn::pdf::testing {

inline std::string line_text(const PdfTextLine& line) {
    std::string text;
    for (const auto& span : line.spans)
        text += span.text;
    return text;
}

}  // namespace zarn::pdf::testing
