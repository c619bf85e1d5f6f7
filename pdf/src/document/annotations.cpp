#include "pdf/src/document/annotations.h"

namespace zarn::pdf {

// FIXME: annotations are not read yet.
std::vector<PdfAnnotation> page_annotations(PdfPage&) { return {}; }

}  // namespace zarn::pdf
