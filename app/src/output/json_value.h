// JsonValue: a generic JSON value whose objects keep their members sorted by
// key (ascending UTF-8 bytes), so that anything built from it comes out with
// sorted keys at every depth. JSON Lines records and chunk citations are built
// as such values and then written in the compact form.
#pragma once

#include "app/src/output/json_writer.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace zarn::app {

struct JsonValue;

// Members sorted by key; set() keeps them sorted and replaces a present key.
class JsonObject {
public:
    void set(std::string key, JsonValue value);
    // Adds a member whose key sorts after every present one (the caller
    // guarantees the order): building from sorted members without set()'s
    // search and shifting.
    void append_sorted(std::string key, JsonValue value);
    const JsonValue* find(std::string_view key) const;
    const std::vector<std::pair<std::string, JsonValue>>& members() const { return m_members; }
    bool operator==(const JsonObject&) const;

private:
    std::vector<std::pair<std::string, JsonValue>> m_members;
};

using JsonArray = std::vector<JsonValue>;

struct JsonNull {
    bool operator==(const JsonNull&) const = default;
};

struct JsonValue {
    std::variant<JsonNull, bool, std::uint64_t, std::int64_t, double, std::string, JsonArray, JsonObject> value;

    JsonValue() = default;
    JsonValue(JsonNull) {}
    JsonValue(bool b) : value(b) {}
    JsonValue(std::uint64_t n) : value(n) {}
    JsonValue(std::int64_t n) : value(n) {}
    // A non-finite number becomes null here, when the value is built.
    JsonValue(double d);
    JsonValue(std::string s) : value(std::move(s)) {}
    JsonValue(std::string_view s) : value(std::string(s)) {}
    JsonValue(const char* s) : value(std::string(s)) {}
    JsonValue(JsonArray a) : value(std::move(a)) {}
    JsonValue(JsonObject o) : value(std::move(o)) {}

    bool operator==(const JsonValue&) const = default;
};

// Writes the value at the writer's current position, objects in key order.
void write_json_value(JsonWriter& writer, const JsonValue& value);

// The value as compact JSON text, objects in key order.
std::string compact_json(const JsonValue& value);

}  // namespace zarn::app
