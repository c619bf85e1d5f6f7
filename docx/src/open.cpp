/*
 * Wraps the package parser for callers that hold the raw input: the bytes go into a shared buffer,
 * the parse runs on it, and a failure gets the outer error message. A caller that wants the body
 * in pieces opens the parts and can run the check pass over them first.
 */
#include "docx/src/open.h"

#include "docx/src/convert.h"
#include "docx/src/package.h"

#include <utility>
#include <vector>

namespace zarn::docx {

core::Result<DocxDocument> docx_open(std::span<const std::uint8_t> bytes,
                                     std::shared_ptr<core::DiagnosticsSink> sink) {
    auto shared = std::make_shared<const std::vector<std::uint8_t>>(bytes.begin(), bytes.end());
    auto parsed = parse_docx_package(std::move(shared), std::move(sink));
    if (!parsed.ok())
        return docx_open_error(std::move(parsed).error());
    return parsed;
}

core::Result<DocxParts> docx_open_parts(std::vector<std::uint8_t> bytes, std::shared_ptr<core::DiagnosticsSink> sink) {
    auto shared = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
    auto parsed = parse_docx_parts(std::move(shared), std::move(sink));
    if (!parsed.ok())
        return docx_open_error(std::move(parsed).error());
    return parsed;
}

core::Result<DocxBodyCheck> docx_check_body(DocxParts& parts, std::size_t stretch) {
    DocxDocument& document = parts.document;
    core::NullDiagnostics no_sink;
    DocxParseContext context = docx_body_context(document, document.sink ? *document.sink : no_sink);
    DocxBodyCheck check;
    // Taken while the body is still empty; the loop adds the share of its elements.
    check.node_id_bound = docx_node_id_bound(document);
    DocxBody body;
    for (bool first = true, more = true; more; first = false) {
        ZARN_TRY_ASSIGN(more, parts.body.next(context, body, document.bookmarks, stretch));
        for (const DocxBodyElement& element : body)
            check.node_id_bound += docx_node_id_bound(element);
        // Only a body that ended in the first call is complete in `body`; later on, earlier
        // stretches are already gone.
        if (first && !more) {
            document.body = std::move(body);
            check.kept = true;
        }
        body.clear();
    }
    return check;
}

core::Error docx_open_error(core::Error cause) {
    return core::error_with_source("parsing DOCX document", std::move(cause));
}

}  // namespace zarn::docx
