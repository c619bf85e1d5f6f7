// RTF documents of any bytes: parsing, the page operations and the
// conversion into the document model must finish without a fault.
#include "core/src/diagnostics.h"
#include "rtf/src/convert.h"
#include "rtf/src/page.h"
#include "rtf/src/parser/parser.h"

#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zarn;
    core::NullDiagnostics sink;
    const std::span<const std::uint8_t> bytes(data, size);
    auto document = rtf::rtf_open(bytes, sink);
    // Input the reader refuses (no "{\rtf" header, cut short before any text)
    // still goes through the parser, which takes any bytes.
    if (!document.ok())
        document = rtf::rtf_parse(bytes);
    if (!document.ok())
        return 0;
    (void)rtf::rtf_page_text(document.value());
    (void)rtf::rtf_page_images(document.value());
    (void)rtf::rtf_build_document(std::move(document).value());
    return 0;
}
