// What every non-PDF conversion decides from the open options around the
// reader's own converter: a page selection that leaves out the pages it tests
// yields a document with metadata only, and the presentation, relationships
// and interactions flags strip those parts from the converted result.
#pragma once

#include "core/src/document/document.h"
#include "core/src/open_options.h"

#include <cstdint>
#include <utility>

namespace zarn::app {

// Whether the selection (absent: everything) holds any index below `count`.
bool selection_includes_any(const core::OpenOptions& options, std::uint64_t count);

// A new empty document carrying only the reader's metadata.
core::Document metadata_only_document(core::DocumentMetadata metadata);

// Drops the optional parts whose flags are off.
void apply_part_flags(core::Document& document, const core::OpenOptions& options);

// The shape of every non-PDF conversion. `tested_pages` is how many leading
// indices the selection test looks at (1 for most readers: only index 0).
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
