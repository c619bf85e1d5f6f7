/*
 * Checks the helpers that write one name and value into an open JSON object. Each case wraps a
 * single helper call in a lambda; one_entry puts the braces around it and returns the text, which
 * is compared in pretty and in compact style. The cases concentrate on values with a special form,
 * such as absent strings, non-finite numbers, empty containers and unsorted maps.
 */
#include "app/src/output/json_entries.h"

#include "app/tests/output/json_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

namespace zarn::app {
namespace json_entries_test {

using testing::json_text;

// One object holding the single entry that `entry` writes.
std::string one_entry(const std::function<void(JsonWriter&)>& entry, JsonStyle style) {
    // The entry helpers write a member, which is only valid inside an object, so the object is
    // opened before the callback runs and closed after it. The callback must leave the writer at
    // the same nesting level.
    return json_text(
        [&](JsonWriter& json) {
            json.begin_object();
            entry(json);
            json.end_object();
        },
        style);
}

TEST(JsonEntries, EachValueKindInPrettyAndCompactForm) {
    struct Case {
        const char* name;
        std::function<void(JsonWriter&)> entry;
        std::string pretty;
        std::string compact;
    };
    // An unordered_map promises no iteration order, so the sorted output expected below has to
    // come from the entry helper.
    const std::unordered_map<std::string, std::string> properties = {{"zeta", "z"}, {"alpha", "a"}, {"Beta", "b"}};
    // These are ordinary literals, not raw ones, so "\\t" stands for the two characters backslash
    // and t in the JSON. An absent string gives null and an empty one gives "", and the two must
    // stay distinct.
    const Case cases[] = {
        {"absent string", [](JsonWriter& j) { json_entry_opt_str(j, "title", std::nullopt); },
         "{\n  \"title\": null\n}", "{\"title\":null}"},
        {"present empty string", [](JsonWriter& j) { json_entry_opt_str(j, "title", std::string()); },
         "{\n  \"title\": \"\"\n}", "{\"title\":\"\"}"},
        {"tab and U+0001 escaped", [](JsonWriter& j) { json_entry_str(j, "k", "a\tb\x01"); },
         "{\n  \"k\": \"a\\tb\\u0001\"\n}", "{\"k\":\"a\\tb\\u0001\"}"},
        {"whole real keeps a fraction", [](JsonWriter& j) { json_entry_f64(j, "x", 0.0); },
         "{\n  \"x\": 0.0\n}", "{\"x\":0.0}"},
        {"NaN as null", [](JsonWriter& j) { json_entry_f64(j, "x", std::nan("")); },
         "{\n  \"x\": null\n}", "{\"x\":null}"},
        {"infinity as null",
         [](JsonWriter& j) { json_entry_f64(j, "x", std::numeric_limits<double>::infinity()); },
         "{\n  \"x\": null\n}", "{\"x\":null}"},
        {"empty list", [](JsonWriter& j) { json_entry_usize_list(j, "pages", {}); },
         "{\n  \"pages\": []\n}", "{\"pages\":[]}"},
        {"list of numbers", [](JsonWriter& j) { json_entry_usize_list(j, "pages", {1, 12}); },
         "{\n  \"pages\": [\n    1,\n    12\n  ]\n}", "{\"pages\":[1,12]}"},
        {"list of strings", [](JsonWriter& j) { json_entry_str_list(j, "names", {"a"}); },
         "{\n  \"names\": [\n    \"a\"\n  ]\n}", "{\"names\":[\"a\"]}"},
        {"empty map", [](JsonWriter& j) { json_entry_string_map(j, "properties", {}); },
         "{\n  \"properties\": {}\n}", "{\"properties\":{}}"},
        // Capitals sort before lower case: the order is by bytes.
        {"map sorted by key bytes", [&](JsonWriter& j) { json_entry_string_map(j, "p", properties); },
         "{\n  \"p\": {\n    \"Beta\": \"b\",\n    \"alpha\": \"a\",\n    \"zeta\": \"z\"\n  }\n}",
         "{\"p\":{\"Beta\":\"b\",\"alpha\":\"a\",\"zeta\":\"z\"}}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same callback runs once per style, so it must not use up or change what it captures.
        EXPECT_EQ(one_entry(c.entry, JsonStyle::Pretty), c.pretty);
        EXPECT_EQ(one_entry(c.entry, JsonStyle::Compact), c.compact);
    }
}

TEST(JsonEntries, MapKeysSortAsUnsignedBytes) {
    // A key starting with a byte above 0x7F sorts after ASCII, as UTF-8 text does.
    const std::unordered_map<std::string, std::string> map = {{"\xC3\xA9t\xC3\xA9", "1"}, {"zoo", "2"}};
    EXPECT_EQ(one_entry([&](JsonWriter& j) { json_entry_string_map(j, "m", map); }, JsonStyle::Compact),
              "{\"m\":{\"zoo\":\"2\",\"\xC3\xA9t\xC3\xA9\":\"1\"}}");
}

}  // namespace json_entries_test
}  // namespace zarn::app
