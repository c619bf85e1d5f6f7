// The walk over the main part that gathers the body: the paragraphs of
// w:body in document order, through the wrappers around them, read whole or
// a stretch at a time.
#pragma once

#include "containers/src/xml/reader.h"
#include "core/src/result.h"
#include "docx/src/alternate_content.h"
#include "docx/src/document.h"
#include "docx/src/limits.h"
#include "docx/src/parse_context.h"

#include <cstddef>
#include <string>
#include <vector>

namespace zarn::docx {

// Reads the main part from `reader` (at its start) to the end, appending to
// `body` every w:p inside w:body, at any depth: content controls, custom XML
// and tracked-change wrappers leave no element of their own but their
// paragraphs are kept; of an mc:AlternateContent only the mc:Fallback
// branch is read. Bookmark names go to `bookmarks`. Once `max_elements`
// paragraphs and tables are read, each further w:p or w:tbl is skipped, and
// one ResourceLimit warning at the end counts them. Fails on malformed XML
// ("parsing document.xml"; nesting past the reader's limit is malformed) and
// with the errors of the paragraphs and of skipping.
core::Result<void> parse_docx_body(containers::XmlReader& reader, DocxParseContext& context,
                                   DocxBody& body, std::vector<std::string>& bookmarks,
                                   std::size_t max_elements = limits::max_body_elements);

// Where the walk stands between stretches.
struct DocxBodyWalk {
    std::size_t max_elements = limits::max_body_elements;
    AlternateContentFilter alternates = {};
    std::size_t depth = 0;
    bool in_body = false;
    std::size_t read = 0;      // paragraphs and tables kept
    std::size_t left_out = 0;  // skipped past max_elements
    bool done = false;         // the end of the part was reached
};

// The same walk over a main part it keeps, paused after each stretch, so
// that a caller can convert and drop the elements of one stretch before the
// next is read. Its steps together read what parse_docx_body reads, with
// the same warnings, in the same order.
class DocxBodyReader {
public:
    // Fails with "initializing XML parser for document.xml" when the part
    // is not UTF-8.
    static core::Result<DocxBodyReader> open(DocxSharedBytes main_part,
                                             std::size_t max_elements = limits::max_body_elements);

    // Appends the next paragraphs and tables of the body to `body`, at most
    // `count`; false once the part is read to its end (the limit warning
    // given then). Fails as parse_docx_body does; after a failure the
    // reader must not be asked again.
    core::Result<bool> next(DocxParseContext& context, DocxBody& body, std::vector<std::string>& bookmarks,
                            std::size_t count);

    // A new reader over the same part, from its start.
    core::Result<DocxBodyReader> again() const { return open(m_main_part, m_walk.max_elements); }

private:
    DocxBodyReader(DocxSharedBytes main_part, containers::XmlReader reader, std::size_t max_elements)
        : m_main_part(std::move(main_part)), m_reader(std::move(reader)) {
        m_walk.max_elements = max_elements;
    }

    // The bytes the reader views: shared, so that they stay where they are
    // when the reader moves.
    DocxSharedBytes m_main_part;
    containers::XmlReader m_reader;
    DocxBodyWalk m_walk;
};

}  // namespace zarn::docx
