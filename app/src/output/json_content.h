// JSON form of the content tree: blocks, inlines, list items, tables, cell
// values, shape kinds and section roles. Each object starts with its "type"
// tag (where it has one) and then holds its fields in declared order.
//
// The writers fail only through the sink of the JsonWriter. Nesting deeper
// than limits::max_nesting_depth (blocks inside blocks, links inside links,
// formula results inside formula results) is written as null in place of the
// over-deep record, so a hostile tree cannot exhaust the stack.
#pragma once

#include "app/src/output/json_value.h"
#include "app/src/output/json_writer.h"
#include "core/src/document/content.h"

#include <cstdint>
#include <optional>

namespace zarn::app {

void write_block_json(JsonWriter& json, const core::Block& block);
void write_inline_json(JsonWriter& json, const core::Inline& node);
void write_table_json(JsonWriter& json, const core::Table& table);
void write_cell_value_json(JsonWriter& json, const core::CellValue& value);
void write_text_style_json(JsonWriter& json, const core::TextStyle& style);
// A unit kind or role as its string, Custom and Named as a one-member object.
void write_shape_kind_json(JsonWriter& json, const core::ShapeKind& kind);
void write_section_role_json(JsonWriter& json, const core::SectionRole& role);

// The same forms as generic values (sorted keys), for JSON Lines.
JsonValue block_to_json_value(const core::Block& block);
JsonValue inline_to_json_value(const core::Inline& node);
JsonValue cell_value_to_json_value(const core::CellValue& value);
JsonValue shape_kind_to_json_value(const core::ShapeKind& kind);
JsonValue section_role_to_json_value(const core::SectionRole& role);
// A table block as a JSON Lines record, its keys sorted as in the generic
// form with "page" (when given) and "zarn": "block" added; the rows are
// built and written one at a time, so a table of a million rows is never
// held whole as values.
void write_table_block_record(JsonWriter& json, const core::TableBlock& block, std::optional<std::uint64_t> page);
// Any block as its JSON Lines record, without the line feed: a table as
// write_table_block_record writes it, any other block in its generic form
// with "page" (when given) and "zarn": "block" added.
void write_block_record(JsonWriter& json, const core::Block& block, std::optional<std::uint64_t> page);

}  // namespace zarn::app
