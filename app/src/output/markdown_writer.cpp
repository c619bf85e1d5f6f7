#include "app/src/output/markdown_writer.h"

#include "app/src/output/markdown_escape.h"
#include "core/src/document/block_text.h"
#include "core/src/document/node_id.h"
#include "core/src/document/table_grid.h"
#include "core/src/limits.h"
#include "core/src/unicode.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>

namespace zarn::app {

namespace {

using core::Block;
using core::Inline;

void append_uint(std::string& out, std::uint64_t value) {
    std::array<char, 24> digits;
    auto result = std::to_chars(digits.data(), digits.data() + digits.size(), value);
    out.append(digits.data(), result.ptr);
}

// Fixed notation with two decimals, rounded from the exact binary value with
// ties to even (700.125 gives 700.12).
void append_fixed2(std::string& out, double value) {
    // The largest finite double has 309 integer digits.
    std::array<char, 330> digits;
    auto result = std::to_chars(digits.data(), digits.data() + digits.size(), value, std::chars_format::fixed, 2);
    out.append(digits.data(), result.ptr);
}

// Character styles as bits, so the open set and its differences are masks.
using StyleSet = std::uint8_t;
constexpr StyleSet style_bold = 1 << 0;
constexpr StyleSet style_italic = 1 << 1;
constexpr StyleSet style_strikethrough = 1 << 2;
constexpr StyleSet style_underline = 1 << 3;
constexpr StyleSet style_superscript = 1 << 4;
constexpr StyleSet style_subscript = 1 << 5;

StyleSet style_set(const core::TextStyle& style) {
    return StyleSet((style.bold ? style_bold : 0) | (style.italic ? style_italic : 0) |
                    (style.strikethrough ? style_strikethrough : 0) | (style.underline ? style_underline : 0) |
                    (style.superscript ? style_superscript : 0) | (style.subscript ? style_subscript : 0));
}

constexpr StyleSet html_styles = style_underline | style_superscript | style_subscript;

struct StyleMarker {
    StyleSet style;
    std::string_view open;
    std::string_view close;
};

// In opening order; closing a set of styles walks the list backwards.
constexpr std::array<StyleMarker, 6> style_markers = {{
    {style_subscript, "<sub>", "</sub>"},
    {style_superscript, "<sup>", "</sup>"},
    {style_underline, "<u>", "</u>"},
    {style_strikethrough, "~~", "~~"},
    {style_italic, "_", "_"},
    {style_bold, "**", "**"},
}};

std::string_view closing_marker(StyleSet style) {
    for (const StyleMarker& marker : style_markers)
        if (marker.style == style)
            return marker.close;
    return {};
}

// The styles open at a point of an inline list, in the order they were
// opened. Changes among bold, italic and strikethrough alone write the markers
// of the difference sets in the fixed order, even where emphasis markers then
// cross ("**a_b**_"), so that output stays as it has been. Once an HTML tag is
// involved, markers close in exact reverse order of opening, closing and
// reopening inner ones where needed, so no tag straddles another tag or an
// emphasis marker.
class OpenStyles {
public:
    void change_to(std::string& out, StyleSet wanted) {
        StyleSet closing = StyleSet(m_open & ~wanted);
        StyleSet opening = StyleSet(wanted & ~m_open);
        if (closing == 0 && opening == 0)
            return;
        if (((m_open | wanted) & html_styles) == 0) {
            for (auto marker = style_markers.rbegin(); marker != style_markers.rend(); ++marker)
                if (closing & marker->style)
                    out += marker->close;
            remove(closing);
        } else {
            while (closing != 0) {
                StyleSet top = m_order[--m_size];
                out += closing_marker(top);
                closing = StyleSet(closing & ~top);
                opening = StyleSet(opening | (wanted & top));
            }
        }
        for (const StyleMarker& marker : style_markers) {
            if (opening & marker.style) {
                out += marker.open;
                m_order[m_size++] = marker.style;
            }
        }
        m_open = wanted;
    }

    void close_all(std::string& out) { change_to(out, 0); }

private:
    // Drops the styles from the order, keeping the others' order.
    void remove(StyleSet styles) {
        std::size_t kept = 0;
        for (std::size_t i = 0; i < m_size; ++i)
            if ((m_order[i] & styles) == 0)
                m_order[kept++] = m_order[i];
        m_size = kept;
    }

    std::array<StyleSet, style_markers.size()> m_order{};
    std::size_t m_size = 0;
    StyleSet m_open = 0;  // the styles in m_order
};

void append_image(MarkdownWriter& writer, core::ImageRef image, const std::optional<std::string>& alt_text) {
    auto name = markdown_image_name(writer.document, image);
    if (!name) {
        writer.output += "_(image)_";
        return;
    }
    writer.output += "![";
    if (alt_text)
        append_markdown_text(writer.output, *alt_text, {.in_brackets = true});
    writer.output += "](";
    writer.output += *name;
    writer.output += ')';
}

void append_cell_text(std::span<const Block> blocks, std::string& out) {
    std::size_t start = out.size();
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        if (i > 0)
            out += ' ';
        core::write_block_text(blocks[i], out, 0);
    }
    for (std::size_t i = start; i < out.size(); ++i)
        if (out[i] == '\t' || out[i] == '\n')
            out[i] = ' ';
}

void append_html_escaped(std::string& out, std::string_view text) {
    const char* run = text.data();
    const char* end = text.data() + text.size();
    for (const char* p = run; p != end; ++p) {
        std::string_view entity;
        switch (*p) {
            case '&': entity = "&amp;"; break;
            case '<': entity = "&lt;"; break;
            case '>': entity = "&gt;"; break;
            default: continue;
        }
        out.append(run, p);
        out += entity;
        run = p + 1;
    }
    out.append(run, end);
}

// A cell that cannot be written on one pipe-table line: several blocks, a
// nested structure, or a text holding a line feed or the column separator.
bool cell_needs_html(const core::TableCell& cell, std::string& scratch) {
    if (cell.content.size() >= 2)
        return true;
    if (cell.content.empty())
        return false;
    const Block& block = cell.content.front();
    if (std::get_if<core::TableBlock>(&block.value) || std::get_if<core::ListBlock>(&block.value) ||
        std::get_if<core::CodeBlock>(&block.value))
        return true;
    scratch.clear();
    core::write_block_text(block, scratch, 0);
    return scratch.find_first_of("\n|") != std::string::npos;
}

bool table_needs_html(const core::Table& table, std::string& scratch) {
    core::TableRowReader rows(table);
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (const core::TableCell& cell : rows.row(r).cells)
            if (cell_needs_html(cell, scratch))
                return true;
    return false;
}

// The rows laid out on the table's grid, so a value stays under its header
// whatever spans the rows hold; a table that says it has no columns still
// gets one. A pipe table has as many fields in a row as in its separator,
// so cells past the last column are not written.
void write_pipe_table(std::string& out, const core::Table& table, std::string& scratch) {
    core::TableGrid grid(table);
    const std::uint64_t columns = std::max<std::uint64_t>(grid.columns(), 1);
    core::TableRowReader rows(table);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        out += '|';
        std::uint64_t fields = 0;
        grid.row(rows.row(r), [&](const core::TableCell* cell) {
            if (fields == columns)
                return;
            ++fields;
            out += ' ';
            if (cell) {
                scratch.clear();
                append_cell_text(cell->content, scratch);
                append_markdown_text(out, scratch, {});
            }
            out += " |";
        });
        for (; fields < columns; ++fields)
            out += "  |";
        out += '\n';
        if (r == 0) {
            out += '|';
            for (std::uint64_t j = 0; j < columns; ++j)
                out += " --- |";
            out += '\n';
        }
    }
}

// Appends ` NAME="N"` when the span is more than one.
void append_span_attribute(std::string& out, std::string_view name, std::uint64_t span) {
    if (span <= 1)
        return;
    char digits[20];  // holds any 64-bit value
    auto end = std::to_chars(digits, digits + sizeof digits, span).ptr;
    out += ' ';
    out += name;
    out += "=\"";
    out.append(digits, static_cast<std::size_t>(end - digits));
    out += '"';
}

// The cells as they stand, with their spans as colspan and rowspan, which
// lay them out on the grid in any HTML reader. A span is cut to the columns
// left in its row and to the rows left in the table, as on the pipe grid.
void write_html_table(std::string& out, const core::Table& table, std::string& scratch) {
    out += "<table>\n";
    const core::TableGrid grid(table);
    core::TableRowReader rows(table);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const core::TableRow& row = rows.row(r);
        const std::string_view tag = row.is_header ? "th" : "td";
        out += "<tr>";
        std::uint64_t column = 0;
        for (const core::TableCell& cell : row.cells) {
            const std::uint64_t col_span = grid.span_at(cell, column);
            column += col_span;
            out += '<';
            out += tag;
            append_span_attribute(out, "colspan", col_span);
            append_span_attribute(out, "rowspan", std::min<std::uint64_t>(cell.row_span, rows.size() - r));
            out += '>';
            scratch.clear();
            append_cell_text(cell.content, scratch);
            append_html_escaped(out, scratch);
            out += "</";
            out += tag;
            out += '>';
        }
        out += "</tr>\n";
    }
    out += "</table>\n";
}

void render_table(MarkdownWriter& writer, const core::Table& table) {
    if (core::table_row_count(table) == 0)
        return;
    std::string scratch;
    if (table_needs_html(table, scratch))
        write_html_table(writer.output, table, scratch);
    else
        write_pipe_table(writer.output, table, scratch);
}

// Renders the blocks with one "\n" between each two, which leaves an empty
// line between them since every rendered block ends with "\n".
void render_children(MarkdownWriter& writer, std::span<const Block> children, std::uint32_t depth) {
    for (std::size_t i = 0; i < children.size(); ++i) {
        if (i > 0)
            writer.output += '\n';
        render_markdown_block(writer, children[i], depth + 1);
    }
}

// Indentation of nested list items; deeper lists stay at its width.
constexpr std::string_view list_indent = "                                                                ";

// Markdown numbers items with digits only, so an ordered list of any
// numbering writes its numbers; the plain text writes the letters.
void render_list(MarkdownWriter& writer, const core::ListBlock& list, std::uint32_t depth, std::size_t indent) {
    constexpr std::uint64_t max_number = std::numeric_limits<std::uint64_t>::max();
    std::string& out = writer.output;
    for (std::size_t i = 0; i < list.items.size(); ++i) {
        out += list_indent.substr(0, indent);
        const std::size_t marker_start = out.size();
        if (list.kind == core::ListKind::Ordered) {
            // Saturates rather than wraps, so numbers never fall back.
            std::uint64_t number = i > max_number - list.start ? max_number : list.start + i;
            append_uint(out, number);
            out += ". ";
        } else {
            out += "- ";
        }
        // A nested list must start at the item's text column to belong to it.
        const std::size_t content_indent = std::min(indent + (out.size() - marker_start), list_indent.size());
        const auto& blocks = list.items[i].content;
        bool line_open = true;
        for (std::size_t b = 0; b < blocks.size(); ++b) {
            if (const auto* nested = std::get_if<core::ListBlock>(&blocks[b].value)) {
                // Every item of the nested list carries the indent; the list
                // ends its own last line.
                if (line_open)
                    out += '\n';
                // The comment stands at the nested list's indent, where a
                // comment at the left edge would end the outer list.
                const std::size_t comment_start = out.size();
                out += list_indent.substr(0, content_indent);
                const std::size_t indent_end = out.size();
                write_citation_comment(writer, nested->id);
                if (out.size() == indent_end)
                    out.resize(comment_start);
                if (depth + 1 <= core::limits::max_nesting_depth)
                    render_list(writer, *nested, depth + 1, content_indent);
                line_open = false;
                continue;
            }
            if (b > 0) {
                if (line_open)
                    out += '\n';
                out += list_indent.substr(0, content_indent);
            }
            // Text blocks join the marker's line, where they begin the
            // item's text; anything else is written in full after it.
            writer.line_start = out.size();
            if (const auto* heading = std::get_if<core::HeadingBlock>(&blocks[b].value))
                render_markdown_inlines(writer, heading->content, 0);
            else if (const auto* paragraph = std::get_if<core::ParagraphBlock>(&blocks[b].value))
                render_markdown_inlines(writer, paragraph->content, 0);
            else
                render_markdown_block(writer, blocks[b], depth + 1);
            line_open = true;
        }
        if (line_open)
            out += '\n';
    }
}

void render_code_block(std::string& out, const core::CodeBlock& code) {
    out += "```";
    if (code.language)
        out += *code.language;
    out += '\n';
    out += code.text;
    if (code.text.empty() || code.text.back() != '\n')
        out += '\n';
    out += "```\n";
}

// The plain text of the footnote with every run of white space made one
// space and none at either end.
void append_footnote_text(std::string& out, const core::Footnote& footnote) {
    std::string text;
    std::string spaced;
    for (std::size_t i = 0; i < footnote.content.size(); ++i) {
        if (i > 0)
            text += ' ';
        core::write_block_text(footnote.content[i], text, 0);
    }
    bool pending_space = false;
    bool written = false;
    std::size_t position = 0;
    while (position < text.size()) {
        std::size_t start = position;
        if (core::is_white_space(core::next_code_point(text, position))) {
            pending_space = written;
            continue;
        }
        if (pending_space)
            spaced += ' ';
        pending_space = false;
        written = true;
        // The original bytes, so ill-formed sequences pass through unchanged.
        spaced.append(text, start, position - start);
    }
    append_markdown_text(out, spaced, {});
}

void write_footnotes(MarkdownWriter& writer) {
    if (writer.footnote_labels.empty() || !writer.document.relationships)
        return;
    const auto& footnotes = writer.document.relationships->footnotes;
    bool first = true;
    for (const std::string& label : writer.footnote_labels) {
        auto found = footnotes.find(label);
        if (found == footnotes.end())
            continue;
        if (first)
            writer.output += '\n';
        first = false;
        writer.output += "[^";
        writer.output += label;
        writer.output += "]: ";
        append_footnote_text(writer.output, found->second);
        writer.output += '\n';
    }
}

}  // namespace

MarkdownWriter::MarkdownWriter(const core::Document& document, Citations citations)
    : document(document),
      citations(citations),
      presentation(document.presentation ? &*document.presentation : nullptr) {
    output.reserve(1024);
}

std::string_view markdown_image_extension(core::ImageFormat format) {
    switch (format) {
        case core::ImageFormat::Jpeg: return "jpg";
        case core::ImageFormat::Jpeg2000: return "jpg";  // shares the JPEG extension
        case core::ImageFormat::Png: return "png";
        case core::ImageFormat::Tiff: return "tiff";
        case core::ImageFormat::Jbig2: return "jb2";
        case core::ImageFormat::Ccitt: return "tiff";
        case core::ImageFormat::Gif: return "gif";
        case core::ImageFormat::Bmp: return "bmp";
        case core::ImageFormat::Emf: return "emf";
        case core::ImageFormat::Wmf: return "wmf";
        case core::ImageFormat::Raw: return "bin";
    }
    return "bin";  // a code outside the enumeration
}

std::optional<std::string> markdown_image_name(const core::Document& document, core::ImageRef image) {
    if (image.index >= document.images.size())
        return std::nullopt;
    std::string name = "image-";
    append_uint(name, image.index);
    name += '.';
    name += markdown_image_extension(document.images[std::size_t(image.index)].filter);
    return name;
}

std::string markdown_cell_text(std::span<const Block> blocks) {
    std::string text;
    append_cell_text(blocks, text);
    return text;
}

void write_citation_comment(MarkdownWriter& writer, core::NodeId id) {
    if (writer.citations == Citations::Off || !writer.presentation)
        return;
    const core::Presentation& presentation = *writer.presentation;
    const std::uint64_t* page = presentation.page_assignments.get(id);
    const core::BoundingBox* box = presentation.geometry.get(id);
    if (!page && !box)
        return;
    std::string& out = writer.output;
    out += "<!-- zarn:";
    if (page) {
        out += "page=";
        append_uint(out, *page);
    }
    if (page && box)
        out += ' ';
    if (box) {
        out += "bbox=";
        append_fixed2(out, box->x_min);
        out += ',';
        append_fixed2(out, box->y_min);
        out += ',';
        append_fixed2(out, box->x_max);
        out += ',';
        append_fixed2(out, box->y_max);
    }
    out += " node=";
    core::fmt_node_id(id, out);
    out += " -->\n";
}

void render_markdown_inlines(MarkdownWriter& writer, std::span<const Inline> inlines, std::uint32_t depth) {
    if (depth > core::limits::max_nesting_depth)
        return;
    std::string& out = writer.output;
    OpenStyles open;
    auto close_all = [&] { open.close_all(out); };
    for (const Inline& node : inlines) {
        std::visit(core::Overloaded{
                       // Consecutive texts of one style form one run: between
                       // them the sets do not differ, so no marker is written.
                       [&](const core::TextInline& text) {
                           open.change_to(out, style_set(text.style));
                           append_markdown_text(out, text.text,
                                                {.line_start = out.size() == writer.line_start,
                                                 .in_brackets = depth > 0});
                       },
                       [&](const core::CodeInline& code) {
                           close_all();
                           out += '`';
                           out += code.text;
                           out += '`';
                       },
                       [&](const core::LinkInline& link) {
                           close_all();
                           out += '[';
                           render_markdown_inlines(writer, link.content, depth + 1);
                           out += "](";
                           out += link.url;
                           out += ')';
                       },
                       [&](const core::FootnoteRefInline& reference) {
                           close_all();
                           out += "[^";
                           out += reference.label;
                           out += ']';
                           if (writer.seen_labels.insert(reference.label).second)
                               writer.footnote_labels.push_back(reference.label);
                       },
                       [&](const core::InlineImage& image) {
                           close_all();
                           append_image(writer, image.image_ref, image.alt_text);
                       },
                       [&](const core::SoftBreak&) {
                           close_all();
                           out += ' ';
                       },
                       [&](const core::LineBreak&) {
                           close_all();
                           out += "  \n";
                           writer.line_start = out.size();
                       },
                   },
                   node.value);
    }
    close_all();
}

void render_markdown_paragraph_text(MarkdownWriter& writer, std::span<const Inline> inlines) {
    writer.line_start = writer.output.size();
    render_markdown_inlines(writer, inlines, 0);
}

void render_markdown_heading_text(MarkdownWriter& writer, std::span<const Inline> inlines) {
    std::string& out = writer.output;
    const std::size_t text_start = out.size();
    render_markdown_inlines(writer, inlines, 0);
    // A heading is one line: a break inside its text (a title set on two
    // lines) would end it early.
    std::replace(out.begin() + std::ptrdiff_t(text_start), out.end(), '\n', ' ');
    protect_heading_end(out, text_start);
}

void render_markdown_block(MarkdownWriter& writer, const Block& block, std::uint32_t depth) {
    if (depth > core::limits::max_nesting_depth)
        return;
    std::string& out = writer.output;
    std::visit(core::Overloaded{
                   [&](const core::HeadingBlock& heading) {
                       write_citation_comment(writer, heading.id);
                       std::uint8_t level = heading.level < 1 ? 1 : heading.level > 6 ? 6 : heading.level;
                       out.append(level, '#');
                       out += ' ';
                       render_markdown_heading_text(writer, heading.content);
                       out += '\n';
                   },
                   [&](const core::ParagraphBlock& paragraph) {
                       write_citation_comment(writer, paragraph.id);
                       render_markdown_paragraph_text(writer, paragraph.content);
                       out += '\n';
                   },
                   [&](const core::TableBlock& table) {
                       write_citation_comment(writer, table.id);
                       render_table(writer, table.table);
                   },
                   [&](const core::ListBlock& list) {
                       write_citation_comment(writer, list.id);
                       render_list(writer, list, depth, 0);
                   },
                   [&](const core::CodeBlock& code) {
                       write_citation_comment(writer, code.id);
                       render_code_block(out, code);
                   },
                   [&](const core::ImageBlock& image) {
                       write_citation_comment(writer, image.id);
                       append_image(writer, image.image_ref, image.alt_text);
                       out += '\n';
                   },
                   [&](const core::PageBreakBlock& page_break) {
                       write_citation_comment(writer, page_break.id);
                       out += "---\n";
                   },
                   [&](const core::ThematicBreakBlock& thematic_break) {
                       write_citation_comment(writer, thematic_break.id);
                       out += "---\n";
                   },
                   [&](const core::SectionBlock& section) {
                       // Notes are listed once, at the end, from the references.
                       // A reader that keeps its notes only as sections (no
                       // note relationships) has them written in place instead,
                       // or their text would be lost.
                       const bool notes_listed_at_end =
                           writer.document.relationships && !writer.document.relationships->footnotes.empty();
                       if (notes_listed_at_end && section.role &&
                           (section.role->kind == core::SectionRoleKind::Footnotes ||
                            section.role->kind == core::SectionRoleKind::Endnotes))
                           return;
                       write_citation_comment(writer, section.id);
                       // Speaker notes get a paragraph of their own that
                       // says what follows, so they do not read as slide text.
                       if (!section.children.empty() && section.role &&
                           section.role->kind == core::SectionRoleKind::Notes)
                           out += "**Notes:**\n\n";
                       render_children(writer, section.children, depth);
                   },
                   [&](const core::ShapeBlock& shape) {
                       write_citation_comment(writer, shape.id);
                       if (shape.alt_text) {
                           out += "_(shape: ";
                           append_markdown_text(out, *shape.alt_text, {});
                           out += ")_\n";
                       }
                       render_children(writer, shape.children, depth);
                   },
               },
               block.value);
}

std::string write_markdown(const core::Document& document, Citations citations) {
    std::string text;
    StringSink sink(text);
    // A string sink never fails.
    (void)write_markdown(document, citations, sink, std::numeric_limits<std::size_t>::max());
    return text;
}

core::Result<void> write_markdown(const core::Document& document, Citations citations, ByteSink& sink,
                                  std::size_t flush_bytes) {
    MarkdownWriter writer(document, citations);
    for (std::size_t i = 0; i < document.content.size(); ++i) {
        if (i > 0)
            writer.output += '\n';
        render_markdown_block(writer, document.content[i], 0);
        if (writer.output.size() >= flush_bytes) {
            ZARN_TRY(sink.write_all(writer.output));
            writer.output.clear();
            // Between top-level blocks no line is open: the next block
            // starts its own before it writes text.
            writer.line_start = std::string::npos;
        }
    }
    write_footnotes(writer);
    return sink.write_all(writer.output);
}

}  // namespace zarn::app
