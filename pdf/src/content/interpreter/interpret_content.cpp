#include "pdf/src/content/interpreter/content_interpreter.h"

namespace zarn::pdf {

void interpret_content(ContentInterpreter&, std::string_view) {}

bool pop_numbers(ContentInterpreter&, double*, std::size_t) { return false; }

void run_warning(ContentInterpreter&, std::string, PdfWarningKind) {}
void run_info(ContentInterpreter&, std::string, PdfWarningKind) {}

}  // namespace zarn::pdf
