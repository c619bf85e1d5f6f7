// The `json` output mode: one Document as one JSON object and a line feed.
// Members in order: "version" (1), "content", "presentation" (when asked for
// and present), "relationships" (when present), "metadata", "interactions"
// (when present), "images". Fonts, warnings, the NodeId counter and the
// encryption flag never appear.
#pragma once

#include "app/src/output/json_writer.h"
#include "app/src/output/sink.h"
#include "core/src/document/document.h"

namespace zarn::app {

struct JsonDocumentOptions {
    JsonStyle style = JsonStyle::Compact;
    bool include_presentation = true;
    // Without raw spans the presentation's "raw_spans" member is [].
    bool include_raw_spans = false;
};

// Fails only when the sink refuses a write; writing stops there and the
// error carries the sink's error as its source.
core::Result<void> write_document_json(const core::Document& document, ByteSink& sink,
                                       const JsonDocumentOptions& options);

}  // namespace zarn::app
