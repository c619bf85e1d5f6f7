// A compact text form of Markdown inlines and blocks, so that test tables can
// state whole parse results on one line:
//   T"text"bis  text, with b(old) i(talic) s(trikethrough) flags when set
//   C"code"  L<url>(children)  I"alt"<url>  SB  HB
// Blocks render one per line, nested content indented by two spaces:
//   H2 T"x"   P T"a" SB T"b"   CODE<lang>"text"   HR   IMG"alt"<url>
//   LIST ordered start=3 / ITEM   TABLE cols=2 / HEAD | ROW (cells by " | ")
//   QUOTE
#pragma once

#include "core/src/format.h"
#include "core/src/values.h"
#include "markdown/src/document.h"

#include <span>
#include <string>

namespace zarn::markdown::testing {

// Declared ahead because a link holds inlines of its own: render_inline and render_inlines call
// each other.
inline std::string render_inlines(std::span<const MarkdownInline> inlines);

// Dispatches on the variant with one lambda per alternative, so a new kind of inline fails to
// compile until it gets a form here. std::visit needs the same return type from each lambda, which
// is why the break forms are wrapped in std::string. Text is written without escaping, so a quote
// inside it looks like the closing one.
inline std::string render_inline(const MarkdownInline& node) {
    return std::visit(core::Overloaded{
                          [](const TextInline& text) {
                              std::string out = "T\"" + text.text + "\"";
                              if (text.bold)
                                  out += 'b';
                              if (text.italic)
                                  out += 'i';
                              if (text.strikethrough)
                                  out += 's';
                              return out;
                          },
                          [](const CodeInline& code) { return "C\"" + code.text + "\""; },
                          [](const LinkInline& link) {
                              // The URL sits behind a pointer that is followed without a check, so
                              // links built by hand need one set.
                              return "L<" + *link.url + ">(" + render_inlines(link.children) + ")";
                          },
                          [](const ImageInline& image) { return "I\"" + image.alt + "\"<" + *image.url + ">"; },
                          [](const SoftBreak&) { return std::string("SB"); },
                          [](const HardBreak&) { return std::string("HB"); },
                      },
                      node.value);
}

inline std::string render_inlines(std::span<const MarkdownInline> inlines) {
    std::string out;
    for (const MarkdownInline& node : inlines) {
        // Testing for empty output is enough to place separators, because even the shortest form,
        // such as SB, is not empty.
        if (!out.empty())
            out += ' ';
        out += render_inline(node);
    }
    return out;
}

// Declared ahead because lists and quotes contain blocks, so rendering recurses through
// render_blocks_into.
inline void render_block(const MarkdownBlock& block, const std::string& indent, std::string& out);

inline void render_blocks_into(std::span<const MarkdownBlock> blocks, const std::string& indent, std::string& out) {
    for (const MarkdownBlock& block : blocks)
        render_block(block, indent, out);
}

inline void render_cells(std::span<const MarkdownCell> cells, std::string& out) {
    // Separators go by index, not by whether there is output: the row prefix is already in it, and
    // an empty cell renders as nothing but must still show its place, as in T"a" | followed by a
    // blank.
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i > 0)
            out += " | ";
        out += render_inlines(cells[i]);
    }
}

// Writes the indent for the block's first line only; handlers that produce more lines repeat it
// themselves. An ordered list at the top level gives "LIST ordered start=3", then "  ITEM", then "
// P T"a"".
inline void render_block(const MarkdownBlock& block, const std::string& indent, std::string& out) {
    out += indent;
    std::visit(core::Overloaded{
                   [&](const HeadingBlock& heading) {
                       out += core::format("H{} {}\n", heading.level, render_inlines(heading.inlines));
                   },
                   [&](const ParagraphBlock& paragraph) { out += "P " + render_inlines(paragraph.inlines) + "\n"; },
                   [&](const CodeBlock& code) {
                       // A fence without a language and one with an empty language both render as
                       // CODE<>. Line breaks in the code are copied as they are, so its later
                       // lines carry no indent.
                       out += "CODE<" + code.language.value_or("") + ">\"" + code.text + "\"\n";
                   },
                   [&](const ThematicBreakBlock&) { out += "HR\n"; },
                   [&](const ListBlock& list) {
                       out += std::string("LIST ") + (list.ordered ? "ordered" : "bullet") +
                              " start=" + std::to_string(list.start) + "\n";
                       for (const auto& item : list.items) {
                           out += indent + "  ITEM\n";
                           render_blocks_into(item, indent + "    ", out);
                       }
                   },
                   [&](const TableBlock& table) {
                       // The column count is printed apart from the cells, so a row with too few
                       // or too many cells stays visible in the result.
                       out += "TABLE cols=" + std::to_string(table.column_count) + "\n";
                       out += indent + "  HEAD ";
                       render_cells(table.header, out);
                       out += "\n";
                       for (const auto& row : table.rows) {
                           out += indent + "  ROW ";
                           render_cells(row, out);
                           out += "\n";
                       }
                   },
                   [&](const QuoteBlock& quote) {
                       out += "QUOTE\n";
                       render_blocks_into(quote.blocks, indent + "  ", out);
                   },
                   [&](const ImageBlock& image) { out += "IMG\"" + image.alt + "\"<" + *image.url + ">\n"; },
               },
               block.value);
}

// Top-level blocks have no indent, and each block ends with a newline, so expected strings must
// end with one too. No blocks give an empty string.
inline std::string render_blocks(std::span<const MarkdownBlock> blocks) {
    std::string out;
    render_blocks_into(blocks, "", out);
    return out;
}

}  // namespace zarn::markdown::testing
