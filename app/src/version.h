// The program's name, version and one-line description, and the commit the
// binary was built from.
#pragma once

#include <string>
#include <string_view>

namespace zarn::app {

inline constexpr std::string_view program_name = "zarn";
inline constexpr std::string_view program_version = "0.1.0-alpha.1";
inline constexpr std::string_view program_about = "Extract text, tables, and images from documents";

// The short hash of the commit the binary was built from, with "-dirty" when
// the work tree had changes to tracked files, or "unknown" for a build
// outside a git checkout. Defined in a source the build generates
// (cmake/build_commit.cmake), which changes only when the commit does.
std::string_view build_commit();

// "0.1.0-alpha.1 (commit 1a2b3c4)", what --version prints after the name.
std::string version_text();

// "zarn 0.1.0-alpha.1 (commit 1a2b3c4)"
std::string version_line();

}  // namespace zarn::app
