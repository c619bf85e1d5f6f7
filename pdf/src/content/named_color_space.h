// A run's /ColorSpace resources by name: what cs and CS find when the name
// is not a device space. Counts of direct entries come from the run's
// tables; indirect entries are resolved on demand.
#pragma once

#include "pdf/src/content/interpreter/content_interpreter.h"

#include <cstdint>
#include <optional>
#include <string>

namespace zarn::pdf {

// The count of a /ColorSpace resource of the run by its name: the count
// computed for a direct entry when the run was built, else the indirect
// entry resolved now (on every call) and counted. Nothing for an unknown
// name, a failing resolution or an unknown count.
std::optional<std::uint8_t> named_color_space_components(ContentInterpreter& run, const std::string& name);

}  // namespace zarn::pdf
