/*
 * Walks the main part's XML events and appends the body's paragraphs and tables to the caller's
 * list. One loop serves both entries: parse_docx_body runs it once to the end with a fresh walk
 * state, while DocxBodyReader keeps the state and calls it a stretch at a time. A paragraph or
 * table that is kept goes to its own parser, which consumes it through its end tag.
 */
#include "docx/src/body.h"

#include "core/src/format.h"
#include "docx/src/docx_common.h"
#include "docx/src/paragraph.h"
#include "docx/src/table.h"

#include <limits>
#include <utility>
#include <variant>

namespace zarn::docx {
namespace {

// With a limit of 3 and 5 paragraphs, 2 are reported; a count of 0 gives no warning.
void warn_body_limit(DocxParseContext& context, std::size_t max_elements, std::size_t left_out) {
    if (left_out > 0)
        context.sink.warning(docx_limit_warning(core::format(
            "body element limit ({}) exceeded, truncating: {} more paragraphs and tables left out", max_elements,
            left_out)));
}

// Walks on until `count` more elements are appended or the part ends; true
// while there is more to read.
core::Result<bool> walk_body(containers::XmlReader& reader, DocxBodyWalk& walk, DocxParseContext& context,
                             DocxBody& body, std::vector<std::string>& bookmarks, std::size_t count) {
    if (walk.done)
        return false;
    std::size_t appended = 0;
    // If the last element fills the stretch, the answer is still true; the next call appends
    // nothing, meets the end and returns false.
    while (appended < count) {
        ZARN_TRY_ASSIGN(containers::XmlEvent event,
                        docx_context_error(containers::next_element(reader), "parsing document.xml"));
        if (const auto* start = std::get_if<containers::XmlStartElement>(&event.value)) {
            ++walk.depth;
            // A refused element keeps its depth raised, because its end tag still arrives as an
            // event and lowers it.
            if (!walk.alternates.admits(*start, walk.depth))
                continue;
            if (!walk.in_body) {
                walk.in_body = is_wordml_element(*start, "body");
                continue;
            }
            const bool paragraph = is_wordml_element(*start, "p");
            if (!paragraph && !is_wordml_element(*start, "tbl"))
                continue;  // a wrapper: its paragraphs join the body
            // read counts across stretches and appended only within this one, so the limit holds
            // for the whole part. A skipped table counts once, whatever paragraphs it contains.
            if (walk.read >= walk.max_elements) {
                ++walk.left_out;
                ZARN_TRY(docx_skip_element(reader));
            } else if (paragraph) {
                // Appended only once parsed, so a failure leaves no empty entry in body.
                ZARN_TRY_ASSIGN(DocxParagraph read, parse_docx_paragraph(reader, context, bookmarks));
                body.emplace_back().value.emplace<DocxParagraph>(std::move(read));
                ++walk.read;
                ++appended;
            } else {
                ZARN_TRY_ASSIGN(DocxTable read, parse_docx_table(reader, context));
                body.emplace_back().value.emplace<DocxTable>(std::move(read));
                ++walk.read;
                ++appended;
            }
            --walk.depth;  // the element's end tag is consumed
        } else if (const auto* end = std::get_if<containers::XmlEndElement>(&event.value)) {
            walk.alternates.end(walk.depth);
            if (walk.in_body && is_wordml_element(*end, "body"))
                walk.in_body = false;
            if (walk.depth > 0)
                --walk.depth;
        } else if (std::holds_alternative<containers::XmlEof>(event.value)) {
            warn_body_limit(context, walk.max_elements, walk.left_out);
            walk.done = true;
            return false;
        }
    }
    return true;
}

}  // namespace

core::Result<void> parse_docx_body(containers::XmlReader& reader, DocxParseContext& context,
                                   DocxBody& body, std::vector<std::string>& bookmarks,
                                   std::size_t max_elements) {
    DocxBodyWalk walk;
    walk.max_elements = max_elements;
    // With this count the loop in effect runs until the part ends or an error occurs, so the
    // returned flag is not needed.
    ZARN_TRY(walk_body(reader, walk, context, body, bookmarks, std::numeric_limits<std::size_t>::max()));
    return {};
}

core::Result<DocxBodyReader> DocxBodyReader::open(DocxSharedBytes main_part, std::size_t max_elements) {
    auto reader = containers::xml_reader_new(*main_part);
    if (!reader.ok())
        return core::error_add_context(containers::container_error_to_error(std::move(reader).error()),
                                       "initializing XML parser for document.xml");
    return DocxBodyReader(std::move(main_part), std::move(reader).value(), max_elements);
}

core::Result<bool> DocxBodyReader::next(DocxParseContext& context, DocxBody& body,
                                        std::vector<std::string>& bookmarks, std::size_t count) {
    // m_walk holds the depth and flags, so a stretch may stop inside nested wrappers and the next
    // resumes there.
    return walk_body(m_reader, m_walk, context, body, bookmarks, count);
}

}  // namespace zarn::docx
