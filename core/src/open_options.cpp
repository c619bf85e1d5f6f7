/*
 * Supplies options left at their in-class defaults.
 */
#include "core/src/open_options.h"

namespace zarn::core {

// Each call allocates its own NullDiagnostics sink.
OpenOptions default_open_options() { return OpenOptions{}; }

}  // namespace zarn::core
