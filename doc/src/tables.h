// Tables of a Word 97-2003 body story. The file has no table objects: cells
// are story pieces flagged in-table by their paragraph properties, each cell
// ends with a 0x07 mark, and a row ends with a 0x07 mark whose properties
// say row end. The pieces are moved into rows and cells in one pass; the
// pieces outside tables stay paragraphs.
#pragma once

#include "core/src/document/page_table.h"
#include "doc/src/properties.h"
#include "doc/src/run_index.h"
#include "doc/src/text.h"

#include <cstddef>
#include <memory>
#include <span>
#include <vector>

namespace zarn::doc {

struct DocTables {
    std::vector<core::PageTable> tables;      // in reading order
    std::vector<DocParagraph> paragraphs;     // outside tables, in order, none empty
    // Per table, the number of paragraphs before it: where it stands in
    // the body.
    std::vector<std::size_t> table_positions;
};

// build_doc_tables a stretch of paragraphs at a time: take() moves each
// stretch's paragraphs outside tables into `out` and the tables they end,
// each table's position counted in `out`'s paragraphs; a table still open
// at a stretch's end waits for the next stretch, or for finish(). The runs
// are borrowed.
class DocTableBuilder {
public:
    explicit DocTableBuilder(ParaRunList runs);
    ~DocTableBuilder();
    DocTableBuilder(const DocTableBuilder&) = delete;
    DocTableBuilder& operator=(const DocTableBuilder&) = delete;

    void take(std::vector<DocParagraph> paragraphs, DocTables& out);
    // Ends the table still open, after `out`'s paragraphs.
    void finish(DocTables& out);

private:
    struct Pending;
    bool m_no_runs = true;
    ParaRunIndex m_index;
    std::unique_ptr<Pending> m_pending;
};

// The body's tables and the paragraphs outside them. The paragraph run at a
// piece's mark decides where it goes; without paragraph runs there are no
// tables. An in-table piece ended by a paragraph mark joins the cell's text
// with a line feed; one ended by a cell mark ends the cell; a row end closes
// the row.
DocTables build_doc_tables(std::vector<DocParagraph> paragraphs, std::span<const DocParaRun> runs);

}  // namespace zarn::doc
