// One writer per value kind for the entries of a JSON object: each writes the
// key and then the value at the writer's position, so a record's writer is a
// list of calls, one per field, in the record's key order. The same calls
// give the pretty form of the reports and the compact form of the chunk
// records; only the JsonWriter's style differs.
#pragma once

#include "app/src/output/json_value.h"
#include "app/src/output/json_writer.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zarn::app {

void json_entry_str(JsonWriter& json, std::string_view key, std::string_view value);
void json_entry_string(JsonWriter& json, std::string_view key, const std::string& value);
// null when absent.
void json_entry_opt_str(JsonWriter& json, std::string_view key, const std::optional<std::string>& value);
void json_entry_bool(JsonWriter& json, std::string_view key, bool value);
void json_entry_usize(JsonWriter& json, std::string_view key, std::uint64_t value);
// Shortest form that reads back to the same value, always with a fraction or
// an exponent; null when not finite.
void json_entry_f64(JsonWriter& json, std::string_view key, double value);
void json_entry_usize_list(JsonWriter& json, std::string_view key, const std::vector<std::uint64_t>& values);
void json_entry_str_list(JsonWriter& json, std::string_view key, const std::vector<std::string>& values);
// An object of string values with the keys in ascending byte order, so the
// same map gives the same bytes in every run whatever its hash order.
void json_entry_string_map(JsonWriter& json, std::string_view key,
                           const std::unordered_map<std::string, std::string>& values);
// A value tree; its objects come out with their keys sorted.
void json_entry_citation(JsonWriter& json, std::string_view key, const JsonValue& value);

// The map's entries sorted by key bytes; the text reports list them the same way.
std::vector<std::pair<std::string_view, std::string_view>> sorted_entries(
    const std::unordered_map<std::string, std::string>& values);

}  // namespace zarn::app
