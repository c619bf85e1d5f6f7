// Marked content: BMC, BDC and EMC keep the stack of open sequences with
// their marked-content identifiers and ActualText, which spans and images
// are stamped with.
#pragma once

#include "pdf/src/content/interpreter/content_interpreter.h"

namespace zarn::pdf {

void begin_marked_content(ContentInterpreter& run);                  // BMC
void begin_marked_content_with_properties(ContentInterpreter& run);  // BDC
void end_marked_content(ContentInterpreter& run);                    // EMC

}  // namespace zarn::pdf
