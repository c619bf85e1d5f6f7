/*
 * Removes soft hyphens and applies Normalization Form C to a document in place. The walk starts at
 * the top-level blocks, recurses through tables, lists, sections and shapes with a growing depth
 * that bounds it, and hands headings and paragraphs to a separate walk over inlines. Single texts
 * are replaced one by one, while a compact sheet keeps its cell texts in one shared buffer that is
 * rebuilt together with the cells' offsets. Both ways leave plain ASCII alone.
 */
#include "app/src/format/normalize.h"

#include "core/src/document/sheet_table.h"
#include "core/src/limits.h"
#include "core/src/unicode.h"

#include <cstring>

namespace zarn::app {

namespace {

bool is_ascii(std::string_view text) {
    const char* p = text.data();
    const char* end = p + text.size();
    // Eight bytes at a time: any byte with its top bit set makes it non-ASCII.
    for (; end - p >= 8; p += 8) {
        // Copied rather than read through a cast pointer, as p need not be aligned for a 64-bit
        // load. Byte order does not matter, because the mask is the same for each byte.
        std::uint64_t word;
        std::memcpy(&word, p, 8);
        if (word & 0x8080808080808080ull)
            return false;
    }
    // At most seven bytes remain: a text of 19 takes two words and then three single bytes.
    for (; p != end; ++p)
        if (static_cast<unsigned char>(*p) >= 0x80)
            return false;
    return true;
}

void normalize_field(std::string& text) {
    // ASCII is already in Form C, so such a text needs no new string.
    if (!contains_soft_hyphen(text) && is_ascii(text))
        return;
    text = normalize_string(text);
}

void normalize_inline_text(core::Inline& node, std::uint32_t depth) {
    // Links can nest without bound in a hostile document; stop where the
    // block walk stops too.
    if (depth > core::limits::max_nesting_depth)
        return;
    std::visit(core::Overloaded{
                   [](core::TextInline& text) { normalize_field(text.text); },
                   [](core::CodeInline& code) { normalize_field(code.text); },
                   [&](core::LinkInline& link) {
                       for (core::Inline& child : link.content)
                           normalize_inline_text(child, depth + 1);
                   },
                   [](core::FootnoteRefInline&) {},
                   [](core::InlineImage&) {},
                   [](core::SoftBreak&) {},
                   [](core::LineBreak&) {},
               },
               node.value);
}

void normalize_inlines(std::vector<core::Inline>& inlines) {
    // Each inline starts again at depth 0, so link nesting is counted apart from block nesting.
    for (core::Inline& node : inlines)
        normalize_inline_text(node, 0);
}

}  // namespace

bool contains_soft_hyphen(std::string_view text) {
    const char* p = text.data();
    const char* end = p + text.size();
    // An empty text skips the loop, so memchr is not handed a possibly null pointer.
    while (p != end) {
        const void* found = std::memchr(p, 0xc2, std::size_t(end - p));
        if (!found)
            return false;
        const char* c2 = static_cast<const char*>(found);
        // In UTF-8 the soft hyphen is c2 ad. Other characters share the lead byte, so c2 a0 c2 ad
        // fails on the first pair and matches on the second. A c2 at the very end has no partner
        // to read.
        if (c2 + 1 != end && static_cast<unsigned char>(c2[1]) == 0xad)
            return true;
        p = c2 + 1;
    }
    return false;
}

std::string normalize_string(std::string_view text) {
    if (!contains_soft_hyphen(text))
        return core::normalize_nfc(text);
    // Hyphens go before composition, since one between a letter and its combining mark keeps them
    // apart: 65 c2 ad cc 81 becomes 65 cc 81, which then composes to c3 a9.
    std::string without;
    without.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (static_cast<unsigned char>(text[i]) == 0xc2 && i + 1 < text.size() &&
            static_cast<unsigned char>(text[i + 1]) == 0xad) {
            // Steps onto the second byte; the loop's own increment then passes it.
            ++i;
            continue;
        }
        without += text[i];
    }
    return core::normalize_nfc(without);
}

void normalize_nested_blocks(std::vector<core::Block>& blocks, std::uint32_t depth);

// A compact sheet table: its texts are rewritten into a new buffer only when
// some text needs it, which a sheet of plain ASCII never does.
void normalize_sheet_cells(core::SheetCells& sheet, std::uint32_t depth) {
    // These cells hold blocks of their own, which the test of the shared buffer below says nothing
    // about, so they are walked before the early return.
    for (core::TableCell& cell : sheet.whole)
        normalize_nested_blocks(cell.content, depth + 1);
    if (!contains_soft_hyphen(sheet.text) && is_ascii(sheet.text))
        return;
    std::string text;
    text.reserve(sheet.text.size());
    for (core::SheetCell& cell : sheet.cells) {
        if (cell.shape == core::SheetCellShape::Empty || cell.shape == core::SheetCellShape::Whole)
            continue;
        // A view into the old buffer, which therefore has to stay in place until the last cell is
        // copied.
        const std::string_view old = std::string_view(sheet.text).substr(cell.text_offset, cell.text_length);
        // Offsets follow the new buffer even for unchanged cells. If a four-byte text shrinks to
        // two, the next cell moves from offset 4 to 2.
        cell.text_offset = text.size();
        if (contains_soft_hyphen(old) || !is_ascii(old)) {
            const std::string normal = normalize_string(old);
            // The length field has 32 bits. A result too long for it is dropped, and the old text
            // is copied below with its old length.
            if (normal.size() <= UINT32_MAX) {
                text += normal;
                cell.text_length = static_cast<std::uint32_t>(normal.size());
                continue;
            }
        }
        text += old;
    }
    sheet.text = std::move(text);
}

void normalize_nested_blocks(std::vector<core::Block>& blocks, std::uint32_t depth) {
    if (depth > core::limits::max_nesting_depth || blocks.empty())
        return;
    for (core::Block& block : blocks) {
        std::visit(core::Overloaded{
                       [](core::HeadingBlock& heading) { normalize_inlines(heading.content); },
                       [](core::ParagraphBlock& paragraph) { normalize_inlines(paragraph.content); },
                       [&](core::TableBlock& table) {
                           if (!table.table.sheet->rows.empty())
                               normalize_sheet_cells(table.table.sheet.edit(), depth);
                           for (core::TableRow& row : table.table.rows)
                               for (core::TableCell& cell : row.cells)
                                   normalize_nested_blocks(cell.content, depth + 1);
                       },
                       [&](core::ListBlock& list) {
                           for (core::ListItem& item : list.items)
                               normalize_nested_blocks(item.content, depth + 1);
                       },
                       [](core::CodeBlock& code) { normalize_field(code.text); },
                       [](core::ImageBlock&) {},
                       [](core::PageBreakBlock&) {},
                       [](core::ThematicBreakBlock&) {},
                       [&](core::SectionBlock& section) { normalize_nested_blocks(section.children, depth + 1); },
                       [&](core::ShapeBlock& shape) { normalize_nested_blocks(shape.children, depth + 1); },
                   },
                   block.value);
    }
}

void normalize_text_fields(core::Document& document) {
    normalize_nested_blocks(document.content, 0);
    // Raw spans carry their own texts outside the block tree, so the walk above does not reach
    // them.
    if (document.presentation)
        for (core::RawSpan& span : document.presentation->raw_spans)
            normalize_field(span.text);
}

}  // namespace zarn::app
