/*
 * Puts single members into a JSON object that the caller has already opened and will close: each
 * helper calls key() and then writes one value. The helpers keep no state of their own, since the
 * position lives in the JsonWriter passed in. The map writer first goes through sorted_entries,
 * which settles the order before a member is written.
 */
#include "app/src/output/json_entries.h"

#include <algorithm>

namespace zarn::app {

void json_entry_str(JsonWriter& json, std::string_view key, std::string_view value) {
    json.key(key);
    json.string(value);
}

void json_entry_string(JsonWriter& json, std::string_view key, const std::string& value) {
    json_entry_str(json, key, value);
}

// The key is written even without a value, so a record keeps the same keys; an empty string comes
// out as "" and stays distinct from null.
void json_entry_opt_str(JsonWriter& json, std::string_view key, const std::optional<std::string>& value) {
    json.key(key);
    if (value)
        json.string(*value);
    else
        json.null();
}

void json_entry_bool(JsonWriter& json, std::string_view key, bool value) {
    json.key(key);
    json.boolean(value);
}

void json_entry_usize(JsonWriter& json, std::string_view key, std::uint64_t value) {
    json.key(key);
    json.uint(value);
}

void json_entry_f64(JsonWriter& json, std::string_view key, double value) {
    json.key(key);
    json.number(value);
}

void json_entry_usize_list(JsonWriter& json, std::string_view key, const std::vector<std::uint64_t>& values) {
    json.key(key);
    json.begin_array();
    for (std::uint64_t value : values)
        json.uint(value);
    json.end_array();
}

void json_entry_str_list(JsonWriter& json, std::string_view key, const std::vector<std::string>& values) {
    json.key(key);
    json.begin_array();
    for (const std::string& value : values)
        json.string(value);
    json.end_array();
}

// The pairs are views into the map's own strings, so the result is valid only while the map lives
// and its entries stay in place. Map keys are unique, so comparing keys alone fixes the order:
// "b", "a", "B" come out as "B", "a", "b".
std::vector<std::pair<std::string_view, std::string_view>> sorted_entries(
    const std::unordered_map<std::string, std::string>& values) {
    std::vector<std::pair<std::string_view, std::string_view>> entries(values.begin(), values.end());
    // string_view compares as unsigned bytes (char_traits<char>::compare).
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return entries;
}

void json_entry_string_map(JsonWriter& json, std::string_view key,
                           const std::unordered_map<std::string, std::string>& values) {
    json.key(key);
    json.begin_object();
    for (const auto& [name, value] : sorted_entries(values))
        json_entry_str(json, name, value);
    json.end_object();
}

void json_entry_citation(JsonWriter& json, std::string_view key, const JsonValue& value) {
    json.key(key);
    write_json_value(json, value);
}

}  // namespace zarn::app
