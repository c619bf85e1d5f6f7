// The title of a presentation: the text of its first title placeholder.
#pragma once

#include "ppt/src/slides.h"

#include <optional>
#include <span>
#include <string>

namespace zarn::ppt {

// The first Title or CenterTitle block, slide by slide in slide order, whose
// text is not empty once Unicode white space is trimmed from both ends: that
// trimmed text. Notes are not looked at. Absent when no block qualifies.
std::optional<std::string> ppt_first_title(std::span<const PptSlide> slides);

}  // namespace zarn::ppt
