// PdfDocument: an opened PDF file. It owns the resolver, through which every
// object and stream of the file is read, and shares the diagnostics sink with
// it. Used by one thread at a time, like the resolver.
#pragma once

#include "pdf/src/object/diagnostics.h"
#include "pdf/src/object/resolver.h"

#include <memory>

namespace zarn::pdf {

struct PdfDocument {
    std::unique_ptr<PdfResolver> resolver;  // null once the document is closed
    bool encrypted = false;                 // the trailer has /Encrypt
    std::shared_ptr<PdfDiagnosticsSink> diagnostics;
};

// Empties the document's object and decoded-stream caches; a closed document
// has none.
void pdf_clear_caches(PdfDocument& document);

}  // namespace zarn::pdf
