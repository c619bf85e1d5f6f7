#include "doc/src/body_walk.h"

#include "doc/src/run_index.h"

#include <utility>

namespace zarn::doc {
namespace {

// Paragraphs end at marks or at the story's end.
std::uint64_t paragraph_bound(const DocBodySource& body) { return body.counts.marks + 1; }

// Breaks in the paragraphs' CPs: where the stream's CPs jump, where a
// control character, a field's instruction or a hidden range was taken
// out, and where fields left open at the end were moved (two per field).
std::uint64_t break_bound(const DocBodySource& body) {
    return body.counts.jumps + 3 * body.counts.controls + body.hidden.size() + 1;
}

}  // namespace

std::uint64_t body_slice_bound(const DocBodySource& body, std::size_t character_runs) {
    return paragraph_bound(body) + 2 * std::uint64_t(character_runs) + break_bound(body);
}

std::uint64_t body_node_id_bound(const DocBodySource& body) {
    // Per paragraph its node, a list and a list item, and as a table piece
    // a table, a row and a cell with its paragraph and text; per link
    // stretch three, a stretch for each link (a field's begin is a control
    // character) and paragraph and break it reaches.
    const std::uint64_t paragraphs = paragraph_bound(body);
    return 12 * paragraphs + 3 * (body.counts.controls + break_bound(body));
}

core::Result<DocStory> read_body_story(const DocBodySource& body) {
    return read_story(body.pieces, body.word_document, 0, body.end_cp, "body", body.hidden);
}

DocBodyWalk::DocBodyWalk(const DocBodySource& body, ParaRunList runs)
    : m_walk(body.pieces, body.word_document, 0, body.end_cp, "body", body.hidden), m_tables(runs) {}

core::Result<bool> DocBodyWalk::next(std::size_t paragraphs, DocTables& out, std::vector<DocLink>& links) {
    out = DocTables();
    if (m_done)
        return false;
    std::vector<DocParagraph> read;
    std::vector<DocLink> read_links;
    ZARN_TRY_ASSIGN(bool more, m_walk.next(paragraphs, read, read_links));
    make_links_disjoint(read_links);
    links.insert(links.end(), std::make_move_iterator(read_links.begin()), std::make_move_iterator(read_links.end()));
    m_tables.take(std::move(read), out);
    if (!more) {
        m_tables.finish(out);
        m_done = true;
    }
    return true;
}

}  // namespace zarn::doc
