#include "docx/src/open.h"

#include "docx/src/package.h"

#include <utility>
#include <vector>

namespace zarn::docx {

core::Result<DocxDocument> docx_open(std::span<const std::uint8_t> bytes,
                                     std::shared_ptr<core::DiagnosticsSink> sink) {
    auto shared = std::make_shared<const std::vector<std::uint8_t>>(bytes.begin(), bytes.end());
    auto parsed = parse_docx_package(std::move(shared), std::move(sink));
    if (!parsed.ok())
        return core::error_with_source("parsing DOCX document", std::move(parsed).error());
    return parsed;
}

}  // namespace zarn::docx
