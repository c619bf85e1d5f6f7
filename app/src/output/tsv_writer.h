// The TSV form of a document: every table, in document order, under a header
// line "# Table N (page P, C columns, R rows)" ("page P: Name" on a named
// page, a sheet), one line per row with the
// cells' plain texts parted by tabs. Everything that is not a table is left
// out, and a document without tables writes nothing.
//
// Failure contract: nothing in a document makes the writer fail; it returns
// the sink's first write failure, after which nothing more is written.
#pragma once

#include "app/src/output/sink.h"
#include "core/src/document/content.h"
#include "core/src/document/document.h"
#include "core/src/document/overlay.h"
#include "core/src/result.h"

#include <cstdint>
#include <span>
#include <vector>

namespace zarn::app {

// One table found in the content tree.
struct TableRef {
    bool page_known = false;
    std::uint64_t page = 0;  // zero-based; meaningful only when page_known
    const core::Table* table = nullptr;  // points into the walked blocks; never null once collected
};

// Appends a TableRef for every table among the blocks, depth first, each
// block before its descendants, descending into list items, sections and
// shapes. Tables inside table cells are part of their cell's text and are
// not collected. A table's page is known when `page_assignments` is given and
// holds an entry for the table block's NodeId. Blocks nested deeper than the
// nesting limit are not visited.
void collect_tables(std::span<const core::Block> blocks, const core::DenseOverlay<std::uint64_t>* page_assignments,
                    std::vector<TableRef>& tables);

// Writes the tables of the document's content. Callers pass the presentation
// layer's page_assignments when the document has one; without it every page
// is written as "page ?". A page whose definition carries a name (a sheet)
// is written "page N: Name".
core::Result<void> write_tables_tsv(const core::Document& document, ByteSink& sink,
                                    const core::DenseOverlay<std::uint64_t>* page_assignments);

}  // namespace zarn::app
