/*
 * Lists a document's tables in reading order, then writes each as a "# Table" header line followed
 * by tab-separated rows. The walk records a pointer to each table and, where an assignment exists,
 * its page; the list position later becomes the table's printed number. One scratch string serves
 * both the header and the cell texts. A sink failure stays in the OutputWriter until the final
 * finish() returns it.
 */
#include "app/src/output/tsv_writer.h"

#include "app/src/output/text_writer.h"
#include "core/src/document/sheet_table.h"
#include "core/src/limits.h"
#include "core/src/values.h"

#include <charconv>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>

namespace zarn::app {

namespace {

using namespace std::string_view_literals;

void collect_from(std::span<const core::Block> blocks, const core::DenseOverlay<std::uint64_t>* page_assignments,
                  std::vector<TableRef>& tables, std::uint32_t depth);

void collect_block(const core::Block& block, const core::DenseOverlay<std::uint64_t>* page_assignments,
                   std::vector<TableRef>& tables, std::uint32_t depth) {
    // Bounds the recursion with collect_from: deeper blocks are skipped along with their tables,
    // and nothing reports it.
    if (depth > core::limits::max_nesting_depth)
        return;
    std::visit(core::Overloaded{
                   [&](const core::TableBlock& table) {
                       TableRef ref;
                       // Borrowed from the block, so the document must stay alive and unmoved
                       // while the list is in use. Tables nested in this table's cells get no
                       // entry of their own.
                       ref.table = &table.table;
                       if (page_assignments) {
                           if (const std::uint64_t* page = page_assignments->get(table.id)) {
                               ref.page_known = true;
                               ref.page = *page;
                           }
                       }
                       tables.push_back(ref);
                   },
                   [&](const core::ListBlock& list) {
                       for (const core::ListItem& item : list.items)
                           collect_from(item.content, page_assignments, tables, depth + 1);
                   },
                   [&](const core::SectionBlock& section) {
                       collect_from(section.children, page_assignments, tables, depth + 1);
                   },
                   [&](const core::ShapeBlock& shape) {
                       collect_from(shape.children, page_assignments, tables, depth + 1);
                   },
                   [&](const core::HeadingBlock&) {},
                   [&](const core::ParagraphBlock&) {},
                   [&](const core::CodeBlock&) {},
                   [&](const core::ImageBlock&) {},
                   [&](const core::PageBreakBlock&) {},
                   [&](const core::ThematicBreakBlock&) {},
               },
               block.value);
}

void collect_from(std::span<const core::Block> blocks, const core::DenseOverlay<std::uint64_t>* page_assignments,
                  std::vector<TableRef>& tables, std::uint32_t depth) {
    for (const core::Block& block : blocks)
        collect_block(block, page_assignments, tables, depth);
}

void append_decimal(std::string& out, std::uint64_t value) {
    char digits[20];  // holds any 64-bit value
    // to_chars adds no terminating null, so the length comes from its end pointer.
    auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, static_cast<std::size_t>(end - digits));
}

// The names of the named pages (sheets) by page index; a later page
// definition of the same index wins.
using PageNames = std::unordered_map<std::uint64_t, std::string_view>;

// The views borrow the document's strings. An unnamed page adds no entry and leaves an earlier
// name for the same index standing.
PageNames page_names(const core::Document& document) {
    PageNames names;
    if (!document.presentation)
        return names;
    for (const core::PageDef& page : document.presentation->pages)
        if (page.name)
            names.insert_or_assign(page.index, std::string_view(*page.name));
    return names;
}

// The name on the header line: control characters (C0, DEL and C1) would
// break the line or hide in a terminal, so each becomes one space.
void append_page_name(std::string& out, std::string_view name) {
    for (std::size_t i = 0; i < name.size(); ++i) {
        // Where char is signed, bytes from 0x80 up would compare as negative, pass the test below
        // 0x20 and turn UTF-8 letters into spaces.
        const auto byte = static_cast<unsigned char>(name[i]);
        if (byte < 0x20 || byte == 0x7f) {
            out += ' ';
        } else if (byte == 0xc2 && i + 1 < name.size() && static_cast<unsigned char>(name[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(name[i + 1]) <= 0x9f) {
            // In UTF-8 a C1 control is two bytes, so the second is skipped too: c2 85 gives one
            // space, while c2 a9 lies past the range and is copied.
            out += ' ';
            ++i;
        } else {
            out += name[i];
        }
    }
}

// "page N" with the one-based page number, then ": name" for a named page,
// or "page ?" when unknown. The largest index has no 64-bit successor, so
// its number is spelled out.
void append_page_text(std::string& out, const TableRef& ref, const PageNames& names) {
    out += "page "sv;
    if (!ref.page_known) {
        out += '?';
        return;
    }
    if (ref.page == std::numeric_limits<std::uint64_t>::max())
        out += "18446744073709551616"sv;
    else
        append_decimal(out, ref.page + 1);
    // Names are keyed by the zero-based index, not the printed number: index 2 named "Sales" gives
    // "page 3: Sales".
    if (auto name = names.find(ref.page); name != names.end()) {
        out += ": "sv;
        append_page_name(out, name->second);
    }
}

}  // namespace

void collect_tables(std::span<const core::Block> blocks, const core::DenseOverlay<std::uint64_t>* page_assignments,
                    std::vector<TableRef>& tables) {
    collect_from(blocks, page_assignments, tables, 0);
}

core::Result<void> write_tables_tsv(const core::Document& document, ByteSink& sink,
                                    const core::DenseOverlay<std::uint64_t>* page_assignments) {
    std::vector<TableRef> tables;
    collect_tables(document.content, page_assignments, tables);
    // Without assignments no table gets a page from the walk, so the names would not be looked up.
    const PageNames names = page_assignments ? page_names(document) : PageNames{};

    OutputWriter out(sink);
    std::string scratch;  // header lines, then cell texts
    for (std::size_t i = 0; i < tables.size(); ++i) {
        if (out.failed())
            break;
        const TableRef& ref = tables[i];
        scratch.clear();
        // Rows end in their own line feed, so this one leaves an empty line between tables.
        if (i > 0)
            scratch += '\n';
        scratch += "# Table "sv;
        append_decimal(scratch, i + 1);
        scratch += " ("sv;
        append_page_text(scratch, ref, names);
        scratch += ", "sv;
        append_decimal(scratch, ref.table->num_columns);
        scratch += " columns, "sv;
        append_decimal(scratch, core::table_row_count(*ref.table));
        scratch += " rows)\n"sv;
        out.write(scratch);
        // The header must already be in the writer, since this call overwrites scratch with cell
        // texts.
        write_table_rows_text(*ref.table, out, scratch);
    }
    // The destructor would flush as well, but could not return the failure.
    return out.finish();
}

}  // namespace zarn::app
