// DOCX packages of any bytes: parsing, the page operations and the
// conversion into the document model must finish without a fault. Read a
// stretch at a time, the body must convert to the same blocks, within the
// node-identifier bound the first reading finds.
#include "core/src/diagnostics.h"
#include "docx/src/convert.h"
#include "docx/src/open.h"
#include "docx/src/package.h"
#include "docx/src/page.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace {

using namespace zarn;

// The body of `bytes` read and converted three elements at a time.
void check_stretches(const docx::DocxSharedBytes& bytes, const core::Document& whole) {
    auto sink = std::make_shared<core::NullDiagnostics>();
    auto parts = docx::parse_docx_parts(bytes, sink);
    if (!parts.ok())
        __builtin_trap();  // the whole parse opened the same parts
    auto check = docx::docx_check_body(parts.value(), 3);
    if (!check.ok() || check.value().node_id_bound < whole.next_node_id.load())
        __builtin_trap();
    docx::DocxDocument& document = parts.value().document;
    auto reader = parts.value().body.again();
    if (!reader.ok())
        __builtin_trap();
    docx::DocxParseContext context = docx::docx_body_context(document, *sink);
    std::vector<std::string> bookmarks;
    docx::DocxStretchConverter converter(document);
    std::vector<core::Block> blocks;
    auto take = [&] {
        std::vector<core::Block>& content = converter.document().content;
        blocks.insert(blocks.end(), std::make_move_iterator(content.begin()), std::make_move_iterator(content.end()));
        content.clear();
    };
    if (!converter.begin().ok())
        __builtin_trap();
    take();
    docx::DocxBody elements;
    for (bool more = true; more;) {
        auto read = reader.value().next(context, elements, bookmarks, 3);
        if (!read.ok())
            __builtin_trap();
        more = read.value();
        for (; !elements.empty(); elements.pop_front())
            if (!converter.convert(elements.front()).ok())
                __builtin_trap();
        take();
    }
    if (!converter.finish().ok())
        __builtin_trap();
    take();
    if (blocks != whole.content || converter.document().next_node_id.load() != whole.next_node_id.load())
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto bytes = std::make_shared<const std::vector<std::uint8_t>>(data, data + size);
    auto document = docx::parse_docx_package(bytes, std::make_shared<core::NullDiagnostics>());
    if (!document.ok())
        return 0;
    (void)docx::docx_page_text(document.value());
    (void)docx::docx_page_lines(document.value());
    (void)docx::docx_page_spans(document.value());
    (void)docx::docx_page_tables(document.value());
    (void)docx::docx_page_images(document.value());
    auto converted = docx::docx_to_document(document.value());
    if (converted.ok())
        check_stretches(bytes, converted.value());
    return 0;
}
