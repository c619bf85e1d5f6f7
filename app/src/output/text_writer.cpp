#include "app/src/output/text_writer.h"

#include "core/src/document/block_text.h"
#include "core/src/document/list_labels.h"
#include "core/src/document/table_grid.h"
#include "core/src/limits.h"
#include "core/src/values.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <span>
#include <string_view>
#include <variant>

namespace zarn::app {

namespace {

using namespace std::string_view_literals;

// The emphasis marker put on both sides of a text inline; the other style
// flags have no plain-text form.
std::string_view emphasis_marker(const core::TextStyle& style) {
    if (style.bold && style.italic)
        return "***"sv;
    if (style.bold)
        return "**"sv;
    if (style.italic)
        return "*"sv;
    return {};
}

// The number of the item at `index` of an ordered list. Saturates rather than
// wraps, so a hostile start near the top never numbers items from 0 again.
std::uint64_t item_number(std::uint64_t start, std::uint64_t index) {
    constexpr std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
    return index > max - start ? max : start + index;
}

// Indentation of nested list items; deeper lists stay at its width.
constexpr std::string_view spaces = "                                                                ";

bool is_paragraph(const core::Block& block) { return std::holds_alternative<core::ParagraphBlock>(block.value); }

// The cell's plain text as one line: the blocks' texts joined by "\n", then
// every tab and line feed turned into a space so that neither can be taken
// for a cell or row separator.
void cell_text(const core::TableCell& cell, std::string& scratch) {
    scratch.clear();
    for (std::size_t i = 0; i < cell.content.size(); ++i) {
        if (i > 0)
            scratch += '\n';
        core::write_block_text(cell.content[i], scratch, 0);
    }
    for (char& c : scratch) {
        if (c == '\t' || c == '\n')
            c = ' ';
    }
}

// One walk over blocks and inlines. Depths count from the walk's first block
// (and, for inlines, from the block that holds them), as in the plain text
// of blocks.
class TextWalk {
public:
    explicit TextWalk(OutputWriter& out) : m_out(out), m_scratch(m_own_scratch) {}
    TextWalk(OutputWriter& out, std::string& scratch) : m_out(out), m_scratch(scratch) {}

    void block(const core::Block& block, std::uint32_t depth);
    void inlines(std::span<const core::Inline> inlines, std::uint32_t depth);

private:
    void inline_node(const core::Inline& node, std::uint32_t depth);
    void list(const core::ListBlock& list, std::uint32_t depth, std::size_t indent);
    void item_block(const core::Block& block, std::uint32_t depth);

    OutputWriter& m_out;
    std::string m_own_scratch;
    std::string& m_scratch;  // table cell texts, reused across cells
};

void TextWalk::block(const core::Block& block, std::uint32_t depth) {
    if (depth > core::limits::max_nesting_depth || m_out.failed())
        return;
    std::visit(core::Overloaded{
                   [&](const core::HeadingBlock& heading) {
                       for (std::uint8_t i = 0; i < heading.level; ++i)
                           m_out.put('#');
                       m_out.put(' ');
                       inlines(heading.content, 0);
                       m_out.put('\n');
                   },
                   [&](const core::ParagraphBlock& paragraph) {
                       inlines(paragraph.content, 0);
                       m_out.put('\n');
                   },
                   [&](const core::TableBlock& table) {
                       if (core::table_row_count(table.table) == 0)
                           m_out.put('\n');
                       else
                           write_table_rows_text(table.table, m_out, m_scratch);
                   },
                   [&](const core::ListBlock& list_block) { list(list_block, depth, 0); },
                   [&](const core::CodeBlock& code) {
                       m_out.write("```"sv);
                       if (code.language)
                           m_out.write(*code.language);
                       m_out.put('\n');
                       m_out.write(code.text);
                       if (code.text.empty() || code.text.back() != '\n')
                           m_out.put('\n');
                       m_out.write("```\n"sv);
                   },
                   [&](const core::ImageBlock& image) {
                       if (!image.alt_text) {
                           m_out.write("[Image]\n"sv);
                           return;
                       }
                       m_out.write("[Image: "sv);
                       m_out.write(*image.alt_text);
                       m_out.write("]\n"sv);
                   },
                   [&](const core::PageBreakBlock&) {},
                   [&](const core::ThematicBreakBlock&) { m_out.write("---\n"sv); },
                   [&](const core::SectionBlock& section) {
                       // Speaker notes would read as slide text without a
                       // line that says what follows.
                       if (!section.children.empty() && section.role &&
                           section.role->kind == core::SectionRoleKind::Notes)
                           m_out.write("Notes:\n"sv);
                       for (std::size_t i = 0; i < section.children.size(); ++i) {
                           if (i > 0)
                               m_out.put('\n');
                           this->block(section.children[i], depth + 1);
                       }
                   },
                   [&](const core::ShapeBlock& shape) {
                       if (shape.alt_text) {
                           m_out.write("[Shape: "sv);
                           m_out.write(*shape.alt_text);
                           m_out.write("]\n"sv);
                       }
                       for (const core::Block& child : shape.children)
                           this->block(child, depth + 1);
                   },
               },
               block.value);
}

void TextWalk::list(const core::ListBlock& list, std::uint32_t depth, std::size_t indent) {
    for (std::size_t i = 0; i < list.items.size(); ++i) {
        if (m_out.failed())
            return;
        m_out.write(spaces.substr(0, indent));
        std::size_t marker_width = 2;
        switch (list.kind) {
        case core::ListKind::Unordered:
            m_out.write("- "sv);
            break;
        case core::ListKind::Ordered: {
            const std::string label = core::list_item_label(list.numbering, item_number(list.start, i));
            m_out.write(label);
            m_out.write(". "sv);
            marker_width = label.size() + 2;
            break;
        }
        }
        // Later blocks of the item start at its text's left edge, so a
        // nested list reads as part of the item it follows.
        const std::size_t content_indent = std::min(indent + marker_width, spaces.size());
        const std::vector<core::Block>& blocks = list.items[i].content;
        bool line_open = true;
        for (std::size_t j = 0; j < blocks.size(); ++j) {
            if (const auto* nested = std::get_if<core::ListBlock>(&blocks[j].value)) {
                // Every item of a nested list carries the indent, not only
                // its first; the list ends its own last line.
                if (line_open)
                    m_out.put('\n');
                if (depth + 1 <= core::limits::max_nesting_depth)
                    this->list(*nested, depth + 1, content_indent);
                line_open = false;
                continue;
            }
            // Only the block's first line is indented; later lines of a code
            // block or table keep their own left edge.
            if (j > 0) {
                if (line_open)
                    m_out.put('\n');
                m_out.write(spaces.substr(0, content_indent));
            }
            item_block(blocks[j], depth + 1);
            line_open = true;
        }
        if (line_open)
            m_out.put('\n');
    }
}

// Headings and paragraphs in an item give only their inlines, so the item's
// marker and text share one line; every other block is written in full.
void TextWalk::item_block(const core::Block& block, std::uint32_t depth) {
    if (depth > core::limits::max_nesting_depth)
        return;
    if (const auto* heading = std::get_if<core::HeadingBlock>(&block.value)) {
        inlines(heading->content, 0);
        return;
    }
    if (const auto* paragraph = std::get_if<core::ParagraphBlock>(&block.value)) {
        inlines(paragraph->content, 0);
        return;
    }
    this->block(block, depth);
}

// The emphasis marker of a text inline; empty for any other inline.
std::string_view text_marker(const core::Inline& node) {
    const auto* text = std::get_if<core::TextInline>(&node.value);
    return text ? emphasis_marker(text->style) : std::string_view();
}

void TextWalk::inlines(std::span<const core::Inline> nodes, std::uint32_t depth) {
    // Neighbouring text inlines of one emphasis share one pair of markers:
    // a reader that splits a bold title into word runs must not write
    // "**The**** title**".
    for (std::size_t i = 0; i < nodes.size();) {
        const std::string_view marker = text_marker(nodes[i]);
        if (marker.empty() || depth > core::limits::max_nesting_depth) {
            inline_node(nodes[i++], depth);
            continue;
        }
        m_out.write(marker);
        for (; i < nodes.size() && text_marker(nodes[i]) == marker; ++i)
            m_out.write(std::get<core::TextInline>(nodes[i].value).text);
        m_out.write(marker);
    }
}

void TextWalk::inline_node(const core::Inline& node, std::uint32_t depth) {
    if (depth > core::limits::max_nesting_depth)
        return;
    std::visit(core::Overloaded{
                   [&](const core::TextInline& text) {
                       const std::string_view marker = emphasis_marker(text.style);
                       m_out.write(marker);
                       m_out.write(text.text);
                       m_out.write(marker);
                   },
                   [&](const core::CodeInline& code) {
                       m_out.put('`');
                       m_out.write(code.text);
                       m_out.put('`');
                   },
                   [&](const core::LinkInline& link) {
                       m_out.put('[');
                       inlines(link.content, depth + 1);
                       m_out.write("]("sv);
                       m_out.write(link.url);
                       m_out.put(')');
                   },
                   [&](const core::FootnoteRefInline& footnote) {
                       m_out.write("[^"sv);
                       m_out.write(footnote.label);
                       m_out.put(']');
                   },
                   [&](const core::InlineImage& image) {
                       if (!image.alt_text) {
                           m_out.write("[Image]"sv);
                           return;
                       }
                       m_out.write("[Image: "sv);
                       m_out.write(*image.alt_text);
                       m_out.put(']');
                   },
                   [&](const core::SoftBreak&) { m_out.put(' '); },
                   [&](const core::LineBreak&) { m_out.put('\n'); },
               },
               node.value);
}

}  // namespace

void write_text(const core::Block& block, OutputWriter& out) { TextWalk(out).block(block, 0); }

void write_inlines_text(std::span<const core::Inline> inlines, OutputWriter& out) { TextWalk(out).inlines(inlines, 0); }

core::Result<void> write_document_text(const core::Document& document, ByteSink& sink) {
    TextBlockStream stream(sink);
    stream.write(document.content);
    return stream.finish();
}

void TextBlockStream::write(std::span<const core::Block> blocks) {
    TextWalk walk(m_out, m_scratch);
    for (const core::Block& block : blocks) {
        if (m_out.failed())
            break;
        // Consecutive paragraphs run on line by line; every other pair of
        // blocks is parted by an empty line.
        const bool paragraph = is_paragraph(block);
        if (m_started && !(m_previous_paragraph && paragraph))
            m_out.put('\n');
        walk.block(block, 0);
        m_started = true;
        m_previous_paragraph = paragraph;
    }
}

namespace {

// A cell's text as cell_text gives it, written without a copy when it holds
// no tab or line feed.
void write_field(std::string_view text, OutputWriter& out) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\t' && text[i] != '\n')
            continue;
        out.write(text.substr(start, i - start));
        out.put(' ');
        start = i + 1;
    }
    out.write(text.substr(start));
}

// The rows of a sheet table in compact form, read straight from its cells
// rather than rebuilt into table rows: the text of a cell of one paragraph
// of one text inline is its slice of the buffer. False, with nothing
// written, for a table of ordinary rows or one with whole cells.
bool write_sheet_rows_text(const core::Table& table, OutputWriter& out) {
    const core::SheetCells& sheet = *table.sheet;
    if (sheet.rows.empty() || !sheet.whole.empty())
        return false;
    core::TableGrid grid(table);
    const std::string_view text = sheet.text;
    std::uint64_t begin = 0;
    for (const core::SheetRow& row : sheet.rows) {
        if (out.failed())
            return true;
        const std::span<const core::SheetCell> cells(sheet.cells.data() + begin,
                                                     static_cast<std::size_t>(row.cell_end - begin));
        begin = row.cell_end;
        bool first = true;
        grid.row_of(cells, [&](const core::SheetCell* cell) {
            if (!first)
                out.put('\t');
            first = false;
            if (cell && cell->shape != core::SheetCellShape::Empty)
                write_field(text.substr(static_cast<std::size_t>(cell->text_offset), cell->text_length), out);
        });
        out.put('\n');
    }
    return true;
}

}  // namespace

void write_table_rows_text(const core::Table& table, OutputWriter& out, std::string& scratch) {
    if (write_sheet_rows_text(table, out))
        return;
    core::TableGrid grid(table);
    core::TableRowReader rows(table);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        if (out.failed())
            return;
        const core::TableRow& row = rows.row(r);
        bool first = true;
        grid.row(row, [&](const core::TableCell* cell) {
            if (!first)
                out.put('\t');
            first = false;
            if (!cell)
                return;
            cell_text(*cell, scratch);
            out.write(scratch);
        });
        out.put('\n');
    }
}

}  // namespace zarn::app
