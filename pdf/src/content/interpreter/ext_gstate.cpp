#include "pdf/src/content/interpreter/ext_gstate.h"

namespace zarn::pdf {

// FIXME: graphics-state parameter dictionaries are not applied yet; gs leaves
// the state as it is until their entries are read.
void apply_ext_gstate(ContentInterpreter&, std::string_view) {}

}  // namespace zarn::pdf
