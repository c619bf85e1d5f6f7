// The body story of a Word 97-2003 document walked a stretch of paragraphs
// at a time for a writer that drops each stretch once written: opening
// leaves the body unread, keeping only what the walk needs, and the walk
// gives the paragraphs, tables and links that reading the body whole would
// give, in the same order.
#pragma once

#include "containers/src/cfb/stream.h"
#include "core/src/result.h"
#include "doc/src/piece_table.h"
#include "doc/src/properties.h"
#include "doc/src/tables.h"
#include "doc/src/text.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace zarn::doc {

// What walking the body needs. The WordDocument stream's stretches view the
// input bytes, which must outlive the walk, or `owned`, a copy of a small
// stream (one in the compound file's mini stream lives in the archive).
struct DocBodySource {
    DocBodySource() = default;
    // Moved, never copied: a copy's stretches would still view `owned` of
    // the original.
    DocBodySource(DocBodySource&&) = default;
    DocBodySource& operator=(DocBodySource&&) = default;
    DocBodySource(const DocBodySource&) = delete;
    DocBodySource& operator=(const DocBodySource&) = delete;

    std::vector<Piece> pieces;
    std::vector<std::uint8_t> owned;
    containers::CfbStreamStretches word_document;
    std::vector<CpRange> hidden;  // deleted and hidden text, sorted and disjoint
    // The document's paragraph runs, kept here instead of in its
    // DocDocument while the body is walked.
    DocParaRuns paragraph_runs;
    std::uint32_t end_cp = 0;     // the body's CPs are 0..end_cp
    PieceCharCounts counts;       // of the body's characters
};

// How many styled slices the character runs can cut the body into at most,
// when its CPs rise throughout: one per paragraph, one more per run start
// or end within a paragraph, one more per break in a paragraph's CPs.
std::uint64_t body_slice_bound(const DocBodySource& body, std::size_t character_runs);

// How many node identifiers the body's paragraphs, links and tables can
// take at most in a conversion, when its CPs rise throughout.
std::uint64_t body_node_id_bound(const DocBodySource& body);

// The body read whole, as opening reads it.
core::Result<DocStory> read_body_story(const DocBodySource& body);

// The walk: each next() moves the next stretch of at least `paragraphs`
// body paragraphs (fewer only at the end) through the table building into
// `out`, emptied first: the paragraphs outside tables and the tables ended
// among them, each table's position counted in this stretch's paragraphs.
// The links of the fields read so far join `links`, each stretch's sorted
// and made disjoint on its own, which is how they all would be when the
// body's CPs rise. False once the body is done. The source and `runs` are
// borrowed.
class DocBodyWalk {
public:
    DocBodyWalk(const DocBodySource& body, ParaRunList runs);

    core::Result<bool> next(std::size_t paragraphs, DocTables& out, std::vector<DocLink>& links);

private:
    StoryWalk m_walk;
    DocTableBuilder m_tables;
    bool m_done = false;
};

}  // namespace zarn::doc
