// What every non-PDF conversion decides from the open options around the
// reader's own converter: a page selection that leaves out the pages it tests
// yields a document with metadata only, and the presentation, relationships
// and interactions flags strip those parts from the converted result.
#pragma once

#include "core/src/document/document.h"
#include "core/src/open_options.h"
#include "core/src/page_filter.h"

#include <cstdint>
#include <utility>

namespace zarn::app {

// Whether the selection (absent: everything) holds any index below `count`.
bool selection_includes_any(const core::OpenOptions& options, std::uint64_t count);

// The selection as the readers of workbooks and presentations take it.
core::PageFilter page_filter(const core::OpenOptions& options);

// A new empty document carrying only the reader's metadata.
core::Document metadata_only_document(core::DocumentMetadata metadata);

// Makes the converted document of a one-page format (DOCX, DOC, ODT, RTF,
// Markdown) that one page: a page definition of index 0 without size, and
// every top-level block (with the tables nested in them) assigned to it.
// Nothing when the presentation layer is off or the selection left page 0
// out (the metadata-only document).
void mark_single_page(core::Document& document, const core::OpenOptions& options);

// Drops the optional parts whose flags are off.
void apply_part_flags(core::Document& document, const core::OpenOptions& options);

// The shape of every non-PDF conversion. `tested_pages` is how many leading
// indices the selection test looks at: 1 for readers of one page, the pages
// the reader would convert (up to max_pages) for workbooks and presentations.
// `metadata` gives the reader's metadata; `convert` runs the reader's own
// converter and returns a Result<Document>.
template <class MetadataFn, class ConvertFn>
core::Result<core::Document> convert_with_options(const core::OpenOptions& options, std::uint64_t tested_pages,
                                                  MetadataFn&& metadata, ConvertFn&& convert) {
    if (!selection_includes_any(options, tested_pages))
        return metadata_only_document(metadata());
    core::Result<core::Document> converted = convert();
    if (!converted.ok())
        return converted;
    apply_part_flags(converted.value(), options);
    return converted;
}

}  // namespace zarn::app
