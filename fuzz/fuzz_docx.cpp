// DOCX packages of any bytes: parsing, the page operations and the
// conversion into the document model must finish without a fault.
#include "core/src/diagnostics.h"
#include "docx/src/convert.h"
#include "docx/src/package.h"
#include "docx/src/page.h"

#include <cstdint>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zarn;
    auto bytes = std::make_shared<const std::vector<std::uint8_t>>(data, data + size);
    auto document = docx::parse_docx_package(bytes, std::make_shared<core::NullDiagnostics>());
    if (!document.ok())
        return 0;
    (void)docx::docx_page_text(document.value());
    (void)docx::docx_page_lines(document.value());
    (void)docx::docx_page_spans(document.value());
    (void)docx::docx_page_tables(document.value());
    (void)docx::docx_page_images(document.value());
    (void)docx::docx_to_document(document.value());
    return 0;
}
