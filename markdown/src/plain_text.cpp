/*
 * Flattens blocks and inlines into plain text by appending to a string the caller owns. A block
 * that holds blocks goes to a joining helper, which calls back for each child, while links recurse
 * within the inline walk. The functions that return a string wrap the appending ones with a fresh
 * buffer. The appending ones do not clear what is already there.
 */
#include "markdown/src/plain_text.h"

#include "core/src/values.h"

namespace zarn::markdown {

namespace {

// The separator goes by index and not by whether text was written, so three blocks with an empty
// middle one give "A\n\nB".
void append_blocks_joined(std::span<const MarkdownBlock> blocks, std::string& out) {
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        if (i > 0)
            out += '\n';
        append_block_text(blocks[i], out);
    }
}

// A row is written with the cells it has; no tabs are added to fill it up to the table's column
// count.
void append_row_text(std::span<const MarkdownCell> cells, std::string& out) {
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i > 0)
            out += '\t';
        append_inline_text(cells[i], out);
    }
}

}  // namespace

void append_inline_text(std::span<const MarkdownInline> inlines, std::string& out) {
    for (const MarkdownInline& node : inlines) {
        std::visit(core::Overloaded{
                       [&](const TextInline& text) { out += text.text; },
                       [&](const CodeInline& code) { out += code.text; },
                       [&](const LinkInline& link) { append_inline_text(link.children, out); },
                       [&](const ImageInline& image) { out += image.alt; },
                       [&](const SoftBreak&) { out += ' '; },
                       [&](const HardBreak&) { out += '\n'; },
                   },
                   node.value);
    }
}

std::string markdown_inline_text(std::span<const MarkdownInline> inlines) {
    std::string out;
    append_inline_text(inlines, out);
    return out;
}

void append_block_text(const MarkdownBlock& block, std::string& out) {
    std::visit(core::Overloaded{
                   [&](const HeadingBlock& heading) { append_inline_text(heading.inlines, out); },
                   [&](const ParagraphBlock& paragraph) { append_inline_text(paragraph.inlines, out); },
                   [&](const CodeBlock& code) { out += code.text; },
                   [&](const ThematicBreakBlock&) {},
                   [&](const ListBlock& list) {
                       // Items {A, B} and {C} give "A\nB\nC": the break between items looks the
                       // same as the one between blocks of an item.
                       for (std::size_t i = 0; i < list.items.size(); ++i) {
                           if (i > 0)
                               out += '\n';
                           append_blocks_joined(list.items[i], out);
                       }
                   },
                   [&](const TableBlock& table) {
                       append_row_text(table.header, out);
                       for (const auto& row : table.rows) {
                           out += '\n';
                           append_row_text(row, out);
                       }
                   },
                   [&](const QuoteBlock& quote) { append_blocks_joined(quote.blocks, out); },
                   [&](const ImageBlock& image) { out += image.alt; },
               },
               block.value);
}

std::string markdown_block_text(const MarkdownBlock& block) {
    std::string out;
    append_block_text(block, out);
    return out;
}

}  // namespace zarn::markdown
