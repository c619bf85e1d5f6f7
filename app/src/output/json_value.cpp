/*
 * Keeps the members of a JSON object in a vector sorted by key, and writes values out by recursing
 * through arrays and objects. Lookup and insertion use the same binary search, so both rely on the
 * order that set() maintains and append_sorted() leaves to its caller. Objects with equal members
 * therefore compare equal whatever order they were set in, and writing needs no sort.
 */
#include "app/src/output/json_value.h"

#include "core/src/values.h"

#include <algorithm>
#include <cmath>

namespace zarn::app {

// NaN and the infinities leave the variant at its default, the first alternative, which is
// JsonNull.
JsonValue::JsonValue(double d) {
    if (std::isfinite(d))
        value = d;
}

void JsonObject::set(std::string key, JsonValue value) {
    // The search gives the first member whose key is not less than `key`: either the member to
    // replace or the place to insert. With a and c present, setting b finds c and inserts before
    // it.
    auto position = std::lower_bound(m_members.begin(), m_members.end(), key,
                                     [](const auto& member, const std::string& k) { return member.first < k; });
    if (position != m_members.end() && position->first == key) {
        position->second = std::move(value);
        return;
    }
    m_members.emplace(position, std::move(key), std::move(value));
}

// The order is not checked. A key that sorts before the last one would break the binary searches
// in find() and set(), and a repeated one would be written twice.
void JsonObject::append_sorted(std::string key, JsonValue value) {
    m_members.emplace_back(std::move(key), std::move(value));
}

// The pointer leads into the member vector, so a later set() or append_sorted() can invalidate it.
const JsonValue* JsonObject::find(std::string_view key) const {
    auto position = std::lower_bound(m_members.begin(), m_members.end(), key,
                                     [](const auto& member, std::string_view k) { return member.first < k; });
    if (position == m_members.end() || position->first != key)
        return nullptr;
    return &position->second;
}

bool JsonObject::operator==(const JsonObject& other) const { return m_members == other.m_members; }

// Recursion goes as deep as the value is nested; read_json bounds that for parsed text, but values
// built in code have no such limit.
void write_json_value(JsonWriter& writer, const JsonValue& value) {
    std::visit(core::Overloaded{
                   [&](const JsonNull&) { writer.null(); },
                   [&](bool b) { writer.boolean(b); },
                   [&](std::uint64_t n) { writer.uint(n); },
                   [&](std::int64_t n) { writer.int64(n); },
                   [&](double d) { writer.number(d); },
                   [&](const std::string& s) { writer.string(s); },
                   [&](const JsonArray& array) {
                       writer.begin_array();
                       for (const JsonValue& element : array)
                           write_json_value(writer, element);
                       writer.end_array();
                   },
                   [&](const JsonObject& object) {
                       writer.begin_object();
                       for (const auto& [key, member] : object.members()) {
                           writer.key(key);
                           write_json_value(writer, member);
                       }
                       writer.end_object();
                   },
               },
               value.value);
}

std::string compact_json(const JsonValue& value) {
    std::string out;
    StringSink sink(out);
    {
        OutputWriter output(sink);
        JsonWriter writer(output, JsonStyle::Compact);
        write_json_value(writer, value);
    }
    return out;
}

}  // namespace zarn::app
