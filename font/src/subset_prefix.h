// Font names without their subset tag: embedded subsets are named with six
// capital letters and a "+" before the font's real name (ABCDEF+Times-Roman).
#pragma once

#include <string_view>

namespace zarn::font {

// The name after the first "+" when that "+" is byte 6 and the six bytes
// before it are capital letters A to Z; otherwise the name unchanged. The
// result is a view into `name`.
std::string_view strip_subset_prefix(std::string_view name);

}  // namespace zarn::font
