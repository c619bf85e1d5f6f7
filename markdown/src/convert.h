// Conversion of a MarkdownDocument into the shared Document: Markdown blocks
// and inlines become core blocks and inlines, and link targets become the
// document's hyperlinks.
#pragma once

#include "core/src/document/document.h"
#include "core/src/open_options.h"
#include "core/src/result.h"
#include "markdown/src/document.h"
#include "markdown/src/limits.h"

#include <cstdint>

namespace zarn::markdown {

struct ConvertLimits {
    std::uint64_t max_url_bytes = limits::max_converted_url_bytes;
};

// Consumes the Markdown document. When the options select pages and page 0
// is not among them, the result is an empty Document (page count 1).
// Otherwise the blocks are converted in order; node identifiers are taken in
// document order (inlines before their heading or paragraph, a container
// before what it holds). Link URLs are registered as hyperlinks in the order
// first met. Fails with "NodeId allocation limit exceeded" when identifiers
// run out, and with a resource-limit error when the link targets would copy
// more than limits.max_url_bytes. The stored warnings are not forwarded:
// load_markdown delivered each of them to its sink once, and sending them
// again here would report every fault twice.
core::Result<core::Document> markdown_to_document(MarkdownDocument document, const core::OpenOptions& options,
                                                  const ConvertLimits& limits = {});

}  // namespace zarn::markdown
