/*
 * Checks read_json by what it accepts and what it keeps. Accepted texts are parsed and written
 * back with compact_json, so one string comparison covers values, key order and repeated keys.
 * Other tests look into the parsed value for number kinds, nesting limits and large objects.
 */
#include "app/src/output/json_reader.h"

#include <gtest/gtest.h>

#include <string>

namespace zarn::app {
namespace json_reader_test {

// The value written back in the compact form, keys in byte order.
std::string round_trip(std::string_view text) {
    const std::optional<JsonValue> value = read_json(text);
    // No JSON text looks like this, so a failed parse shows up as a mismatch in the caller's
    // comparison.
    if (!value)
        return "<none>";
    return compact_json(*value);
}

TEST(ReadJson, ValuesComeBackInKeyOrder) {
    struct Case {
        const char* text;
        const char* written;
    };
    // The two long integers are the largest uint64 and the smallest int64; a detour through double
    // would lose their last digits. The surrogate pair d83d, de00 must join into the single
    // character U+1F600.
    const Case cases[] = {
        {R"({"b":1,"a":[true,null,"x"],"c":{"z":0,"y":-1}})", R"({"a":[true,null,"x"],"b":1,"c":{"y":-1,"z":0}})"},
        {R"( {"k":1,"k":2} )", R"({"k":2})"},  // the last of a repeated key
        {"18446744073709551615", "18446744073709551615"},
        {"-9223372036854775808", "-9223372036854775808"},
        {"1.5", "1.5"},
        {R"("\u00e9\ud83d\ude00")", "\"\u00e9\U0001F600\""},
        {"[]", "[]"},
        {"{}", "{}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(round_trip(c.text), c.written);
    }
}

TEST(ReadJson, NumbersKeepTheirKind) {
    // The index is the position among the variant's alternatives, so reordering them changes the
    // numbers expected below. The result is dereferenced unchecked: pass only texts that parse.
    const auto kind = [](std::string_view text) { return read_json(text)->value.index(); };
    EXPECT_EQ(kind("0"), 2u);     // unsigned
    EXPECT_EQ(kind("-1"), 3u);    // negative
    EXPECT_EQ(kind("1e2"), 4u);   // real
    EXPECT_EQ(kind("1.0"), 4u);
}

TEST(ReadJson, AnythingButOneValueIsNone) {
    // One level past the limit, paired with a text exactly at it, pins the boundary from both
    // sides.
    const std::string too_deep = std::string(max_json_depth + 1, '[') + std::string(max_json_depth + 1, ']');
    const std::string deep_enough = std::string(max_json_depth, '[') + std::string(max_json_depth, ']');
    const std::string texts[] = {"", "   ", "{", "[1,]", "{\"a\"}", "1 2", "nul", "\"\xff\"", "NaN", "{\"a\":1}x",
                                 too_deep};
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.substr(0, 20));
        EXPECT_FALSE(read_json(text).has_value());
    }
    EXPECT_TRUE(read_json(deep_enough).has_value());
}

// A hook may answer with a huge object: building it stays linear.
TEST(ReadJson, ManyMembers) {
    std::string text = "{";
    // Counting down, k19999 to k10000 each sort before all keys already read, the worst order for
    // inserting into a sorted list one by one.
    for (int i = 19999; i >= 0; --i)
        text += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + (i ? "," : "}");
    const std::optional<JsonValue> value = read_json(text);
    ASSERT_TRUE(value);
    const JsonObject& object = std::get<JsonObject>(value->value);
    ASSERT_EQ(object.members().size(), 20000u);
    EXPECT_EQ(object.members().front().first, "k0");
    EXPECT_EQ(*object.find("k19999"), JsonValue(std::uint64_t(19999)));
}

}  // namespace json_reader_test
}  // namespace zarn::app
