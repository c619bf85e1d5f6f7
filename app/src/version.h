// The program's name, version and one-line description.
#pragma once

#include <string>
#include <string_view>

namespace zarn::app {

inline constexpr std::string_view program_name = "zarn";
inline constexpr std::string_view program_version = "0.1.0-alpha.1";
inline constexpr std::string_view program_about = "Extract text, tables, and images from documents";

// "zarn 0.1.0-alpha.1"
std::string version_line();

}  // namespace zarn::app
