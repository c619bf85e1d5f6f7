// Resource names as text. Operators find fonts, XObjects, colour spaces and
// the rest by name, so the keys of the resource tables and the name
// operands of content must be converted alike: their bytes made UTF-8, each
// ill-formed sequence replaced by U+FFFD, then compared exactly.
#pragma once

#include <string>
#include <string_view>

namespace zarn::pdf {

// The name's bytes as UTF-8 text. Never fails.
std::string resource_name_text(std::string_view bytes);

// resource_name_text into `out`, reusing its storage.
void assign_resource_name(std::string& out, std::string_view bytes);

}  // namespace zarn::pdf
