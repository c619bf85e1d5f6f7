// PageDiagnostics: where the reading order of one page reports. The page
// extraction builds one per call with the document's sink and the page's
// index; the reading-order functions take it as an optional pointer (null:
// nothing is reported, nothing else changes) and stamp the page index into
// every record they send.
#pragma once

#include "pdf/src/object/diagnostics.h"

#include <cstdint>
#include <memory>
#include <string>

namespace zarn::pdf {

struct PageDiagnostics {
    std::shared_ptr<PdfDiagnosticsSink> sink;  // null drops every record
    std::uint64_t page_index = 0;               // zero-based
};

// A record of the reading order: no byte offset, the page's index.
inline PdfWarning page_record(const PageDiagnostics& diagnostics, PdfWarningKind kind, core::WarningLevel level,
                              std::string message) {
    return PdfWarning{std::nullopt, diagnostics.page_index, std::move(message), kind, level};
}

// Sends a level-warning record through `diagnostics`, when there are any.
inline void page_warning(const PageDiagnostics* diagnostics, PdfWarningKind kind, std::string message) {
    if (diagnostics && diagnostics->sink)
        diagnostics->sink->warning(page_record(*diagnostics, kind, core::WarningLevel::Warning, std::move(message)));
}

// Sends a level-info record through `diagnostics`, when there are any.
inline void page_info(const PageDiagnostics* diagnostics, PdfWarningKind kind, std::string message) {
    if (diagnostics && diagnostics->sink)
        diagnostics->sink->info(page_record(*diagnostics, kind, core::WarningLevel::Info, std::move(message)));
}

}  // namespace zarn::pdf
