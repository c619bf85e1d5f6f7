// OpenDocument packages of any bytes: opening, every page operation on every
// sheet, slide or text page, and the conversion into the document model must
// finish without a fault.
#include "core/src/diagnostics.h"
#include "odf/src/convert.h"
#include "odf/src/document.h"
#include "odf/src/page.h"

#include <cstdint>
#include <memory>
#include <span>
#include <utility>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zarn;
    auto opened = odf::open_odf(std::span<const std::uint8_t>(data, size), std::make_shared<core::NullDiagnostics>());
    if (!opened.ok())
        return 0;
    const odf::OdfDocument& document = opened.value();
    const std::uint64_t pages = odf::odf_page_count(document);
    for (std::uint64_t index = 0; index < pages; ++index) {
        (void)odf::odf_page_text(document, index);
        (void)odf::odf_page_lines(document, index);
        (void)odf::odf_page_spans(document, index);
        (void)odf::odf_page_tables(document, index);
    }
    (void)odf::odf_metadata(document);
    core::NullDiagnostics sink;
    (void)odf::odf_to_document(document, sink, 100);
    return 0;
}
