// The `text` output mode: a document's content tree as plain text with light
// markers ("#" before headings, "- " or "N. " before list items, fences around
// code, asterisks for emphasis, bracketed notes for images and shapes, a
// "Notes:" line before speaker notes).
// Metadata, presentation, assets and warnings are not written.
//
// Failure contract: nothing in a document makes these writers fail. They
// write through an OutputWriter, whose first sink failure is sticky; a walk
// stops at the next block once the writer has failed, and the caller learns
// the error from finish(). Blocks and inlines nested deeper than the nesting
// limit are left out silently, as in the plain text of blocks, so a hostile
// tree cannot exhaust the stack.
#pragma once

#include "app/src/output/sink.h"
#include "core/src/document/content.h"
#include "core/src/document/document.h"
#include "core/src/result.h"

#include <span>
#include <string>

namespace zarn::app {

// Writes one block with everything below it.
void write_text(const core::Block& block, OutputWriter& out);

// Writes the inlines in order with nothing between them.
void write_inlines_text(std::span<const core::Inline> inlines, OutputWriter& out);

// Writes every top-level block through write_text, each preceded by "\n"
// unless it is the first or both it and the block before it are paragraphs.
// An empty content list writes nothing. Fails only when the sink does.
core::Result<void> write_document_text(const core::Document& document, ByteSink& sink);

// Writes a document's top-level blocks as write_document_text does, handed in
// order over any number of calls: the same bytes as the whole list at once,
// without the whole list ever standing.
class TextBlockStream {
public:
    explicit TextBlockStream(ByteSink& sink) : m_out(sink) {}

    void write(std::span<const core::Block> blocks);
    // Fails only when the sink did.
    core::Result<void> finish() { return m_out.finish(); }

private:
    OutputWriter m_out;
    std::string m_scratch;  // table cell texts, reused across calls
    bool m_started = false;
    bool m_previous_paragraph = false;
};

// Writes each row of the table as its fields joined by "\t", then "\n". The
// rows are laid out on the table's grid (table_grid.h): a spanning cell is
// followed by empty fields for the other columns it takes, positions a row
// span from above covers are empty, and every row has num_columns fields. A
// cell's text is the plain text of its blocks with every tab and line feed
// turned into a space, so each row stays one line. `scratch` is reused for
// the cells' texts; its contents on entry are discarded.
void write_table_rows_text(const core::Table& table, OutputWriter& out, std::string& scratch);

}  // namespace zarn::app
