// Readable DOC reader records in test failure messages.
#pragma once

#include "doc/src/text.h"

#include <cstddef>
#include <ostream>

namespace zarn::doc {

inline void PrintTo(const DocParagraph& paragraph, std::ostream* out) {
    static constexpr const char* marks[] = {"Paragraph", "Cell", "StoryEnd"};
    *out << "{\"" << paragraph.text << "\", " << paragraph.cp_start << ".." << paragraph.cp_end << ", "
         << marks[std::size_t(paragraph.mark)] << "}";
}

}  // namespace zarn::doc
