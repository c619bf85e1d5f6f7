// Parsed DOCX records written directly in the conversion and page tests, and
// a short text form of a converted Document's content that a table of cases
// can compare.
#pragma once

#include "core/src/document/document.h"
#include "docx/src/document.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zarn::docx::testing {

inline DocxRun text_run(std::string text) {
    DocxRun run;
    run.text = std::move(text);
    return run;
}

// The text stays in the run and only the flag is set, so a test can tell whether the code under
// test looks at the flag.
inline DocxRun hidden_run(std::string text) {
    DocxRun run = text_run(std::move(text));
    run.hidden = true;
    return run;
}

inline DocxParagraph paragraph_of(std::vector<DocxRun> runs) {
    DocxParagraph paragraph;
    paragraph.runs = std::move(runs);
    return paragraph;
}

inline DocxParagraph text_paragraph(std::string text) { return paragraph_of({text_run(std::move(text))}); }

// Takes and returns the paragraph by value, so it can be wrapped round another builder:
// numbered(text_paragraph("x"), "1"). Level 0, the default, is the level that add_numbering
// defines.
inline DocxParagraph numbered(DocxParagraph paragraph, std::string num_id, std::uint8_t ilvl = 0) {
    paragraph.numbering = DocxNumberingRef{std::move(num_id), ilvl};
    return paragraph;
}

inline DocxTableCell cell_of(std::string text) {
    DocxTableCell cell;
    cell.text = std::move(text);
    return cell;
}

// The two overloads let a test list paragraphs and tables in one body without naming the variant.
inline DocxBodyElement element(DocxParagraph paragraph) { return DocxBodyElement{std::move(paragraph)}; }
inline DocxBodyElement element(DocxTable table) { return DocxBodyElement{std::move(table)}; }

// A numbering whose instance `num_id` uses format `num_fmt` at level 0 and
// starts at `start`.
inline void add_numbering(DocxNumbering& numbering, const std::string& num_id, const std::string& num_fmt,
                          std::uint64_t start = 1) {
    DocxAbstractNum abstract;
    // The abstract id is derived from the instance id, "5" giving "a5", so instances with
    // different ids never share a definition and the two kinds of id cannot be mixed up unnoticed.
    abstract.abstract_num_id = "a" + num_id;
    abstract.levels.push_back(DocxLevel{num_fmt, std::nullopt, start, 0});
    // Copied and not moved, because the next line still reads the id from `abstract`.
    numbering.abstract_nums.emplace(abstract.abstract_num_id, abstract);
    numbering.nums.emplace(num_id, DocxNum{num_id, abstract.abstract_num_id, {}});
}

// Declared ahead because describe() calls describe_blocks() before its definition. Both append to
// `out` and call themselves for nested content.
void describe_inlines(const std::vector<core::Inline>& inlines, std::string& out);
void describe_blocks(const std::vector<core::Block>& blocks, std::string& out);

// Blocks separated by " ": "p:text", "h2:text", "list(ol,3):[a|b]",
// "table(2c,1h):[a,b(2x1)/c]", "header:{...}"; inlines: text as is, "**x**"
// bold, "*x*" italic, "<url|text>" a link, "[^label]" a note reference,
// "![alt](2)" an inline image of asset 2.
inline std::string describe(const core::Document& document) {
    std::string out;
    describe_blocks(document.content, out);
    return out;
}

inline void describe_inlines(const std::vector<core::Inline>& inlines, std::string& out) {
    for (const core::Inline& node : inlines) {
        if (const auto* text = std::get_if<core::TextInline>(&node.value)) {
            // Bold and italic together give "***x***". The closing mark is the opening one
            // reversed, which makes no difference while the marks are all asterisks.
            std::string mark = std::string(text->style.bold ? "**" : "") + (text->style.italic ? "*" : "");
            out += mark + text->text + std::string(mark.rbegin(), mark.rend());
        } else if (const auto* link = std::get_if<core::LinkInline>(&node.value)) {
            out += "<" + link->url + "|";
            // The content of a link is described like any other, so a bold link text reads
            // "<url|**x**>".
            describe_inlines(link->content, out);
            out += ">";
        } else if (const auto* note = std::get_if<core::FootnoteRefInline>(&node.value)) {
            out += "[^" + note->label + "]";
        } else if (const auto* image = std::get_if<core::InlineImage>(&node.value)) {
            // A missing alternative text and an empty one both print as "![](1)", so a test that
            // cares about the difference has to look at alt_text itself.
            out += "![" + image->alt_text.value_or("") + "](" + std::to_string(image->image_ref.index) + ")";
        } else {
            // A kind without a form of its own leaves a "?", so it makes a comparison fail instead
            // of vanishing from the text.
            out += "?";
        }
    }
}

// The fixed words cover four kinds and a named section gives its own name. The remaining kinds all
// read "other", so this text cannot tell them apart.
inline std::string role_name(const core::SectionRole& role) {
    switch (role.kind) {
    case core::SectionRoleKind::Header: return "header";
    case core::SectionRoleKind::Footer: return "footer";
    case core::SectionRoleKind::Footnotes: return "footnotes";
    case core::SectionRoleKind::Endnotes: return "endnotes";
    case core::SectionRoleKind::Named: return role.name;
    default: return "other";
    }
}

inline void describe_blocks(const std::vector<core::Block>& blocks, std::string& out) {
    // Kept per call, so the first block in a list item, cell or section gets no space before it,
    // whatever `out` already holds.
    bool first = true;
    for (const core::Block& block : blocks) {
        if (!first)
            out += " ";
        first = false;
        if (const auto* paragraph = std::get_if<core::ParagraphBlock>(&block.value)) {
            out += "p:";
            describe_inlines(paragraph->content, out);
        } else if (const auto* heading = std::get_if<core::HeadingBlock>(&block.value)) {
            out += "h" + std::to_string(heading->level) + ":";
            describe_inlines(heading->content, out);
        } else if (const auto* list = std::get_if<core::ListBlock>(&block.value)) {
            // A list that is not ordered prints as "ul", and the start number is printed for both
            // kinds.
            out += std::string("list(") + (list->kind == core::ListKind::Ordered ? "ol," : "ul,") +
                   std::to_string(list->start) + "):[";
            for (std::size_t i = 0; i < list->items.size(); ++i) {
                if (i > 0)
                    out += "|";
                describe_blocks(list->items[i].content, out);
            }
            out += "]";
        } else if (const auto* table = std::get_if<core::TableBlock>(&block.value)) {
            out += "table(" + std::to_string(table->table.num_columns) + "c," +
                   std::to_string(table->table.header_row_count) + "h):[";
            for (std::size_t r = 0; r < table->table.rows.size(); ++r) {
                if (r > 0)
                    out += "/";
                const core::TableRow& row = table->table.rows[r];
                for (std::size_t c = 0; c < row.cells.size(); ++c) {
                    if (c > 0)
                        out += ",";
                    // Cell content is described as blocks, so a paragraph in a cell carries its
                    // "p:" here too.
                    describe_blocks(row.cells[c].content, out);
                    // The usual span of one column and one row is left out. Otherwise both numbers
                    // are printed, columns first: a cell "b" over two columns of one row reads
                    // "p:b(2x1)".
                    if (row.cells[c].col_span != 1 || row.cells[c].row_span != 1)
                        out += "(" + std::to_string(row.cells[c].col_span) + "x" +
                               std::to_string(row.cells[c].row_span) + ")";
                }
            }
            out += "]";
        } else if (const auto* section = std::get_if<core::SectionBlock>(&block.value)) {
            // A section without a role prints "none", which differs from the "other" of a role
            // that has no word of its own.
            out += (section->role ? role_name(*section->role) : "none") + ":{";
            describe_blocks(section->children, out);
            out += "}";
        } else {
            out += "?";
        }
    }
}

}  // namespace zarn::docx::testing
