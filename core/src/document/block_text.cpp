/*
 * Flattens blocks to plain text by appending to one shared string, so no level builds and joins
 * strings of its own. block_text starts each top-level block at depth 0; write_block_text then
 * picks the case for the block's kind, and lists, tables, sections and shapes come back to it
 * through write_blocks, one level deeper each time. Headings and paragraphs go through
 * write_inlines instead. Separators are placed by the container, not by the block written, and the
 * depth checks bound the recursion on deeply nested input.
 */
#include "core/src/document/block_text.h"

#include "core/src/document/table_grid.h"
#include "core/src/limits.h"

namespace zarn::core {

namespace {

// Links are the one inline that recurses, so `depth` is the number of links around this node.
// Footnote references and images add nothing, not even a space.
void write_inline_text(const Inline& node, std::string& out, std::uint32_t depth) {
    if (depth > limits::max_nesting_depth)
        return;
    std::visit(Overloaded{
                   [&](const TextInline& text) { out += text.text; },
                   [&](const CodeInline& code) { out += code.text; },
                   [&](const LinkInline& link) {
                       for (const Inline& child : link.content)
                           write_inline_text(child, out, depth + 1);
                   },
                   [&](const FootnoteRefInline&) {},
                   [&](const InlineImage&) {},
                   [&](const SoftBreak&) { out += ' '; },
                   [&](const LineBreak&) { out += '\n'; },
               },
               node.value);
}

// A block's inlines count their own depth from 0, so a paragraph at the
// deepest written block level still shows its text.
void write_inlines(const std::vector<Inline>& inlines, std::string& out) {
    for (const Inline& node : inlines)
        write_inline_text(node, out, 0);
}

// `depth` is the level of the containing block. Separators go by position, whether or not a
// neighbour wrote anything: paragraph "a", an image and paragraph "b" joined by '\n' give
// "a\n\nb".
void write_blocks(const std::vector<Block>& blocks, char separator, std::string& out, std::uint32_t depth) {
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        if (i > 0)
            out += separator;
        write_block_text(blocks[i], out, depth + 1);
    }
}

// Rows laid out on the table's grid, so a value stays under its column's
// header whatever spans stand beside or above it; the empty positions after
// a row's last cell give no separators.
void write_table_text(const Table& table, std::string& out, std::uint32_t depth) {
    TableGrid grid(table);
    TableRowReader rows(table);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        if (r > 0)
            out += '\n';
        std::size_t position = 0;
        std::size_t owed_tabs = 0;
        grid.row(rows.row(r), [&](const TableCell* cell) {
            // Tabs are held back until a cell follows. For positions A, empty, B, empty the count
            // is 0 at A, 2 at B and 1 at the end, which gives "A\t\tB" with the last tab never
            // written.
            if (position++ > 0)
                ++owed_tabs;
            if (!cell)
                return;
            out.append(owed_tabs, '\t');
            owed_tabs = 0;
            write_blocks(cell->content, ' ', out, depth);
        });
    }
}

}  // namespace

void write_block_text(const Block& block, std::string& out, std::uint32_t depth) {
    if (depth > limits::max_nesting_depth)
        return;
    std::visit(Overloaded{
                   [&](const HeadingBlock& heading) { write_inlines(heading.content, out); },
                   [&](const ParagraphBlock& paragraph) { write_inlines(paragraph.content, out); },
                   [&](const TableBlock& table) { write_table_text(table.table, out, depth); },
                   [&](const ListBlock& list) {
                       // An item adds no level of its own: in a list at depth 3 the item's blocks
                       // are written at depth 4.
                       for (std::size_t i = 0; i < list.items.size(); ++i) {
                           if (i > 0)
                               out += '\n';
                           write_blocks(list.items[i].content, '\n', out, depth);
                       }
                   },
                   [&](const CodeBlock& code) { out += code.text; },
                   [&](const ImageBlock&) {},
                   [&](const PageBreakBlock&) {},
                   [&](const ThematicBreakBlock&) {},
                   [&](const SectionBlock& section) { write_blocks(section.children, '\n', out, depth); },
                   [&](const ShapeBlock& shape) { write_blocks(shape.children, '\n', out, depth); },
               },
               block.value);
}

std::string block_text(std::span<const Block> blocks) {
    std::string out;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        if (i > 0)
            out += '\n';
        write_block_text(blocks[i], out, 0);
    }
    return out;
}

}  // namespace zarn::core
