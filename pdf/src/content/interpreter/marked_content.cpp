#include "pdf/src/content/interpreter/marked_content.h"

namespace zarn::pdf {

void begin_marked_content(ContentInterpreter&) {}
void begin_marked_content_with_properties(ContentInterpreter&) {}
void end_marked_content(ContentInterpreter&) {}

}  // namespace zarn::pdf
