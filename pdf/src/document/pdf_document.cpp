#include "pdf/src/document/pdf_document.h"

namespace zarn::pdf {

void pdf_clear_caches(PdfDocument& document) {
    if (document.resolver)
        clear_object_cache(*document.resolver);
}

}  // namespace zarn::pdf
