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
#include <memory>
#include <vector>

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

// Whether the options let a conversion keep content: they select no pages,
// or select page 0.
bool selects_content(const core::OpenOptions& options);

// Converts a document's top-level blocks a stretch at a time, in order, with
// what markdown_to_document gives them: identifiers and the link-target
// budget run on from stretch to stretch, so the blocks and failures are the
// same as for the whole list. The link targets are registered in a document
// of the converter's own, which holds no content.
class StretchConverter {
public:
    explicit StretchConverter(const ConvertLimits& limits = {});
    StretchConverter(const StretchConverter&) = delete;
    StretchConverter& operator=(const StretchConverter&) = delete;
    ~StretchConverter();

    // Converts the blocks, consuming them, and appends the results to `out`.
    // Fails as markdown_to_document does; a converter that failed stays
    // failed and converts nothing more.
    core::Result<void> convert(std::vector<MarkdownBlock>& blocks, std::vector<core::Block>& out);

    // For a quote or paragraph handed on open (BlockStretchConsumer): a
    // paragraph part's inlines, converted and consumed as convert does
    // them, appended to `out`; and the identifier of such a block, taken
    // when a quote opens and when a paragraph that kept inlines closes, as
    // a whole one would take it. Fail as convert does.
    core::Result<void> convert_inlines(std::vector<MarkdownInline>& inlines, std::vector<core::Inline>& out);
    core::Result<void> take_block_id();

private:
    // Keeps the first failure, and gives it again for any later call.
    core::Result<void> kept(core::Result<void> converted);

    struct State;
    std::unique_ptr<State> m_state;
};

}  // namespace zarn::markdown
