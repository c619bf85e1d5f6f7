// JSON form of the content tree: blocks, inlines, list items, tables, cell
// values, shape kinds and section roles. Each object starts with its "type"
// tag (where it has one) and then holds its fields in declared order.
#pragma once

#include "app/src/output/json_value.h"
#include "app/src/output/json_writer.h"
#include "core/src/document/content.h"

namespace zarn::app {

void write_block_json(JsonWriter& json, const core::Block& block);
void write_inline_json(JsonWriter& json, const core::Inline& node);
void write_table_json(JsonWriter& json, const core::Table& table);
void write_cell_value_json(JsonWriter& json, const core::CellValue& value);
void write_text_style_json(JsonWriter& json, const core::TextStyle& style);

// The same forms as generic values (sorted keys), for JSON Lines.
JsonValue block_to_json_value(const core::Block& block);
JsonValue inline_to_json_value(const core::Inline& node);
JsonValue cell_value_to_json_value(const core::CellValue& value);
JsonValue shape_kind_to_json_value(const core::ShapeKind& kind);
JsonValue section_role_to_json_value(const core::SectionRole& role);

}  // namespace zarn::app
