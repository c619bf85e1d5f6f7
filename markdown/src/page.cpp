/*
 * Derives text, spans, lines and tables from a document's block tree. Text comes from the
 * plain-text helpers, block by block. Spans and lines share one recursive walk: it flattens a
 * block's inlines into spans at the current counter value, then finishes the line, which stores
 * the spans and steps the counter. Tables are gathered by a separate recursion through lists and
 * quotes. Each public function builds its own walker or result, so calls share no state.
 */
#include "markdown/src/page.h"

#include "core/src/values.h"
#include "markdown/src/plain_text.h"

#include <span>
#include <string_view>

namespace zarn::markdown {

namespace {

core::TextSpan make_span(std::string text, double y, bool bold = false, bool italic = false) {
    core::TextSpan span;
    span.text = std::move(text);
    span.y = y;
    span.is_bold = bold;
    span.is_italic = italic;
    return span;
}

// A link adds no span of its own: its children are appended in its place and keep their bold and
// italic flags. Empty texts are skipped, but a break adds a span even when it stands alone, which
// is enough to make its line count as non-empty.
void append_inline_spans(std::span<const MarkdownInline> inlines, double y, std::vector<core::TextSpan>& spans) {
    for (const MarkdownInline& node : inlines) {
        std::visit(core::Overloaded{
                       [&](const TextInline& text) {
                           if (!text.text.empty())
                               spans.push_back(make_span(text.text, y, text.bold, text.italic));
                       },
                       [&](const CodeInline& code) {
                           if (!code.text.empty())
                               spans.push_back(make_span(code.text, y));
                       },
                       [&](const LinkInline& link) { append_inline_spans(link.children, y, spans); },
                       [&](const ImageInline& image) {
                           if (!image.alt.empty())
                               spans.push_back(make_span(image.alt, y));
                       },
                       [&](const SoftBreak&) { spans.push_back(make_span(" ", y)); },
                       [&](const HardBreak&) { spans.push_back(make_span("\n", y)); },
                   },
                   node.value);
    }
}

// Cells run together with no span marking their boundary; a row whose cells are all empty leaves
// `spans` untouched.
void append_row_spans(std::span<const MarkdownCell> cells, double y, std::vector<core::TextSpan>& spans) {
    for (const MarkdownCell& cell : cells)
        append_inline_spans(cell, y, spans);
}

// The lines of a code block: split at "\n", a "\r" before a "\n" removed, no
// line for an empty text and no empty line after a final "\n".
std::vector<std::string_view> code_lines(std::string_view text) {
    // For "a\r\n\nb" the lines are "a", "" and "b"; for "a\n" the loop ends with start == 2,
    // giving only "a". The views point into `text`.
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        std::string_view line = text.substr(start, end - start);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

// The spans walk and the lines walk differ only in when the counter steps:
// the spans walk steps for every heading, paragraph and table row, the lines
// walk only when one made spans.
enum class CounterStep { Always, WithSpans };

// The step mode also decides which result fills: Always collects into m_spans, WithSpans into
// m_lines. The take method must match the mode given to the constructor, or it returns an empty
// vector.
class PageWalk {
public:
    explicit PageWalk(CounterStep step) : m_step(step) {}

    void blocks(std::span<const MarkdownBlock> blocks) {
        for (const MarkdownBlock& block : blocks)
            walk(block);
    }

    std::vector<core::TextSpan> take_spans() && { return std::move(m_spans); }
    std::vector<core::TextLine> take_lines() && { return std::move(m_lines); }

private:
    void walk(const MarkdownBlock& block) {
        std::visit(core::Overloaded{
                       [&](const HeadingBlock& heading) { line_of_inlines(heading.inlines); },
                       [&](const ParagraphBlock& paragraph) { line_of_inlines(paragraph.inlines); },
                       [&](const CodeBlock& code) {
                           // A blank code line still yields one span with empty text, so it is
                           // stored and steps the counter in both modes.
                           for (std::string_view line : code_lines(code.text))
                               finish_line({make_span(std::string(line), m_y)});
                       },
                       [&](const ThematicBreakBlock&) {},
                       [&](const ListBlock& list) {
                           for (const auto& item : list.items)
                               blocks(item);
                       },
                       [&](const TableBlock& table) {
                           line_of_row(table.header);
                           for (const auto& row : table.rows)
                               line_of_row(row);
                       },
                       [&](const QuoteBlock& quote) { blocks(quote.blocks); },
                       [&](const ImageBlock& image) {
                           // An image without alt text bypasses finish_line, so it does not step
                           // the counter even in Always mode, unlike an empty paragraph.
                           if (!image.alt.empty())
                               finish_line({make_span(image.alt, m_y)});
                       },
                   },
                   block.value);
    }

    void line_of_inlines(std::span<const MarkdownInline> inlines) {
        std::vector<core::TextSpan> spans;
        append_inline_spans(inlines, m_y, spans);
        finish_line(std::move(spans));
    }

    void line_of_row(std::span<const MarkdownCell> cells) {
        std::vector<core::TextSpan> spans;
        append_row_spans(cells, m_y, spans);
        finish_line(std::move(spans));
    }

    // A heading "A", an empty paragraph and a paragraph "B" give y 0 and 2 in the spans walk, but
    // 0 and 1 in the lines walk. The y values of the two results therefore cannot be matched once
    // a line without spans occurs.
    void finish_line(std::vector<core::TextSpan> spans) {
        if (spans.empty()) {
            if (m_step == CounterStep::Always)
                m_y += 1;
            return;
        }
        if (m_step == CounterStep::Always) {
            for (core::TextSpan& span : spans)
                m_spans.push_back(std::move(span));
        } else {
            m_lines.push_back(core::TextLine{std::move(spans), m_y, false});
        }
        m_y += 1;
    }

    CounterStep m_step;
    double m_y = 0;
    std::vector<core::TextSpan> m_spans;
    std::vector<core::TextLine> m_lines;
};

core::PageTableRow page_row(std::span<const MarkdownCell> cells, std::size_t column_count, bool header) {
    core::PageTableRow row;
    row.is_header = header;
    row.cells.resize(column_count);
    // With column_count 3, a row of 2 cells leaves the third at its default and a row of 5 loses
    // its last two.
    for (std::size_t i = 0; i < column_count && i < cells.size(); ++i)
        row.cells[i].text = markdown_inline_text(cells[i]);
    return row;
}

// Unlike the std::visit calls, which need a case for each block type to compile, this chain
// silently passes over types it does not name, so a new block type that holds blocks must be added
// here by hand.
void collect_tables(std::span<const MarkdownBlock> blocks, std::vector<core::PageTable>& tables) {
    for (const MarkdownBlock& block : blocks) {
        if (const auto* table = std::get_if<TableBlock>(&block.value)) {
            core::PageTable page_table;
            page_table.rows.push_back(page_row(table->header, table->column_count, true));
            for (const auto& row : table->rows)
                page_table.rows.push_back(page_row(row, table->column_count, false));
            page_table.num_columns = table->column_count;
            page_table.header_row_count = 1;
            tables.push_back(std::move(page_table));
        } else if (const auto* list = std::get_if<ListBlock>(&block.value)) {
            for (const auto& item : list->items)
                collect_tables(item, tables);
        } else if (const auto* quote = std::get_if<QuoteBlock>(&block.value)) {
            collect_tables(quote->blocks, tables);
        }
    }
}

}  // namespace

std::string markdown_page_text(const MarkdownDocument& document) {
    std::string out;
    std::string block_text;
    bool first = true;
    for (const MarkdownBlock& block : document.blocks) {
        block_text.clear();
        append_block_text(block, block_text);
        if (block_text.empty())
            continue;
        // The separator depends on an earlier non-empty block, not on the index: "A", a thematic
        // break and "B" give "A\nB", with no blank line for the break.
        if (!first)
            out += '\n';
        first = false;
        out += block_text;
    }
    return out;
}

std::vector<core::TextSpan> markdown_page_spans(const MarkdownDocument& document) {
    PageWalk walk(CounterStep::Always);
    walk.blocks(document.blocks);
    return std::move(walk).take_spans();
}

std::vector<core::TextLine> markdown_page_lines(const MarkdownDocument& document) {
    PageWalk walk(CounterStep::WithSpans);
    walk.blocks(document.blocks);
    return std::move(walk).take_lines();
}

std::vector<core::PageTable> markdown_page_tables(const MarkdownDocument& document) {
    std::vector<core::PageTable> tables;
    collect_tables(document.blocks, tables);
    return tables;
}

}  // namespace zarn::markdown
