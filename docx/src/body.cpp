#include "docx/src/body.h"

#include "core/src/format.h"
#include "docx/src/alternate_content.h"
#include "docx/src/docx_common.h"
#include "docx/src/paragraph.h"
#include "docx/src/table.h"

#include <variant>

namespace zarn::docx {
namespace {

void warn_body_limit(DocxParseContext& context, std::size_t max_elements, std::size_t left_out) {
    if (left_out > 0)
        context.sink.warning(docx_limit_warning(core::format(
            "body element limit ({}) exceeded, truncating: {} more paragraphs and tables left out", max_elements,
            left_out)));
}

}  // namespace

core::Result<void> parse_docx_body(containers::XmlReader& reader, DocxParseContext& context,
                                   DocxBody& body, std::vector<std::string>& bookmarks,
                                   std::size_t max_elements) {
    AlternateContentFilter alternates;
    std::size_t depth = 0;
    bool in_body = false;
    std::size_t left_out = 0;
    while (true) {
        ZARN_TRY_ASSIGN(containers::XmlEvent event,
                        docx_context_error(containers::next_element(reader), "parsing document.xml"));
        if (const auto* start = std::get_if<containers::XmlStartElement>(&event.value)) {
            ++depth;
            if (!alternates.admits(*start, depth))
                continue;
            if (!in_body) {
                in_body = is_wordml_element(*start, "body");
                continue;
            }
            const bool paragraph = is_wordml_element(*start, "p");
            if (!paragraph && !is_wordml_element(*start, "tbl"))
                continue;  // a wrapper: its paragraphs join the body
            if (body.size() >= max_elements) {
                ++left_out;
                ZARN_TRY(docx_skip_element(reader));
            } else if (paragraph) {
                ZARN_TRY_ASSIGN(DocxParagraph read, parse_docx_paragraph(reader, context, bookmarks));
                body.emplace_back().value.emplace<DocxParagraph>(std::move(read));
            } else {
                ZARN_TRY_ASSIGN(DocxTable read, parse_docx_table(reader, context));
                body.emplace_back().value.emplace<DocxTable>(std::move(read));
            }
            --depth;  // the element's end tag is consumed
        } else if (const auto* end = std::get_if<containers::XmlEndElement>(&event.value)) {
            alternates.end(depth);
            if (in_body && is_wordml_element(*end, "body"))
                in_body = false;
            if (depth > 0)
                --depth;
        } else if (std::holds_alternative<containers::XmlEof>(event.value)) {
            warn_body_limit(context, max_elements, left_out);
            return {};
        }
    }
}

}  // namespace zarn::docx
