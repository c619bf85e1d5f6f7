// Markdown documents of any bytes: loading, the page operations and the
// conversion into the document model must finish without a fault.
#include "core/src/diagnostics.h"
#include "core/src/open_options.h"
#include "markdown/src/convert.h"
#include "markdown/src/load.h"
#include "markdown/src/page.h"

#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zarn;
    core::NullDiagnostics sink;
    markdown::MarkdownDocument document = markdown::load_markdown(std::span<const std::uint8_t>(data, size), sink);
    (void)markdown::markdown_page_text(document);
    (void)markdown::markdown_page_tables(document);
    (void)markdown::markdown_to_document(std::move(document), core::default_open_options());
    return 0;
}
