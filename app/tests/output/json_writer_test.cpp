#include "app/src/output/json_writer.h"

#include "app/src/output/json_number.h"
#include "app/src/output/json_value.h"
#include "app/tests/output/failing_sink.h"
#include "app/tests/output/json_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace zarn::app {
namespace json_writer_test {

using testing::json_text;

TEST(JsonNumber, DoublesUseShortestDigitsWithPlainOrScientificLayout) {
    struct Case {
        double value;
        std::string text;
    };
    const Case cases[] = {
        {0.0, "0.0"},
        {-0.0, "-0.0"},
        {2.0, "2.0"},
        {1.0, "1.0"},
        {250.0, "250.0"},
        {0.1, "0.1"},
        {3.25, "3.25"},
        {-3.25, "-3.25"},
        {123456.75, "123456.75"},
        {0.001234, "0.001234"},
        {1e-5, "0.00001"},
        {1e-6, "1e-6"},
        {1e-7, "1e-7"},
        {1.5e-7, "1.5e-7"},
        {1e15, "1000000000000000.0"},
        {1e16, "1e+16"},
        {612.0, "612.0"},
        {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
        {std::nan(""), "null"},
        {std::numeric_limits<double>::infinity(), "null"},
        {-std::numeric_limits<double>::infinity(), "null"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string out;
        append_json_double(out, c.value);
        EXPECT_EQ(out, c.text);
    }
}

// Every way of laying digits out, at the edges of the plain range (decimal
// exponents -5 to 15): integers with and without zeros before the point,
// a point inside the digits, zeros after "0.", 17 digits, subnormals and
// three-digit exponents.
TEST(JsonNumber, DoublesAtTheEdgesOfEachLayout) {
    struct Case {
        double value;
        std::string text;
    };
    const Case cases[] = {
        {0.00001, "0.00001"},
        {0.000012345, "0.000012345"},
        {0.000012345678901234567, "0.000012345678901234568"},
        {0.0000099999999999999991, "9.999999999999999e-6"},
        {9.9999999999999995e-7, "1e-6"},
        {0.30000000000000004, "0.30000000000000004"},
        {1.2345678901234567, "1.2345678901234567"},
        {123456789012345.67, "123456789012345.67"},
        {999999999999999.9, "999999999999999.9"},
        {1234567890123456.8, "1234567890123456.8"},
        {9007199254740992.0, "9007199254740992.0"},
        {9999999999999998.0, "9999999999999998.0"},
        {1e16, "1e+16"},
        {12345678901234567890.0, "1.2345678901234567e+19"},
        {1e100, "1e+100"},
        {-2.5e-300, "-2.5e-300"},
        {2.2250738585072014e-308, "2.2250738585072014e-308"},
        {4.9406564584124654e-324, "5e-324"},
        {-2.2250738585072009e-308, "-2.225073858507201e-308"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string out;
        append_json_double(out, c.value);
        EXPECT_EQ(out, c.text);
    }
}

// The text of a double is the library's shortest fixed form in the plain
// range (with ".0" on integers) and its scientific form, with no zeros
// leading the exponent, outside it: compared over 500,000 bit patterns,
// half of them with exponents near the plain range.
TEST(JsonNumber, DoublesMatchTheLibrarysFormsOnRandomBitPatterns) {
    auto library_text = [](double value) {
        std::array<char, 400> text;
        auto result = std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::scientific);
        const std::string scientific(text.data(), result.ptr);
        const std::size_t e = scientific.find('e');
        int exponent = 0;
        std::from_chars(scientific.data() + e + 2, scientific.data() + scientific.size(), exponent);
        if (scientific[e + 1] == '-')
            exponent = -exponent;
        if (exponent < -5 || exponent > 15) {
            std::size_t first = e + 2;
            while (first + 1 < scientific.size() && scientific[first] == '0')
                ++first;
            return scientific.substr(0, e + 2) + scientific.substr(first);
        }
        result = std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
        std::string fixed(text.data(), result.ptr);
        if (fixed.find('.') == std::string::npos)
            fixed += ".0";
        return fixed;
    };
    std::uint64_t state = 0x7ea;
    std::size_t mismatches = 0;
    for (int i = 0; i < 500000; ++i) {
        // splitmix64, its exponents folded towards the plain range half the time
        std::uint64_t z = (state += 0x9e3779b97f4a7c15);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9;
        z = (z ^ (z >> 27)) * 0x94d049bb133111eb;
        z ^= z >> 31;
        if (i % 2 == 0)
            z = (z & 0x800fffffffffffff) | (std::uint64_t(1000 + (z >> 52) % 80) << 52);
        const double value = std::bit_cast<double>(z);
        if (!std::isfinite(value) || value == 0)
            continue;
        std::string out;
        append_json_double(out, value);
        if (out != library_text(value) && ++mismatches <= 10)
            ADD_FAILURE() << std::hexfloat << value << ": " << out << " vs " << library_text(value);
    }
    EXPECT_EQ(mismatches, 0u);
}

TEST(JsonNumber, FloatsKeepTheirOwnWidth) {
    struct Case {
        float value;
        std::string text;
    };
    const Case cases[] = {
        {0.1f, "0.1"},
        {1e-6f, "0.000001"},
        {1e-7f, "1e-7"},
        {1e12f, "1000000000000.0"},
        {1e13f, "1e+13"},
        {-0.0f, "-0.0"},
        {std::numeric_limits<float>::quiet_NaN(), "null"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string out;
        append_json_float(out, c.value);
        EXPECT_EQ(out, c.text);
    }
}

TEST(JsonString, EscapesOnlyQuotesReverseSolidusAndControls) {
    struct Case {
        std::string value;
        std::string text;
    };
    const Case cases[] = {
        {"plain", "\"plain\""},
        {"tab\tline\n\x01", "\"tab\\tline\\n\\u0001\""},
        {"say \"hi\" \\ now", "\"say \\\"hi\\\" \\\\ now\""},
        {"\b\f\r\x1b\x7f", "\"\\b\\f\\r\\u001b\x7f\""},
        {"caf\xc3\xa9/a", "\"caf\xc3\xa9/a\""},
        {"", "\"\""},
    };
    for (const auto& c : cases) {
        std::string out;
        append_json_string(out, c.value);
        EXPECT_EQ(out, c.text);
    }
}

// Text is scanned in blocks of 16 bytes: a character to escape is found at
// every position of a block, in the tail after the last whole block, next
// to bytes of 0x80 and above (which read as negative when signed), and
// several in one block.
TEST(JsonString, FindsEscapesAtEveryPositionOfAScannedBlock) {
    const std::string specials[] = {"\"", "\\", std::string(1, '\0'), "\x1f", "\n"};
    const std::string escaped[] = {"\\\"", "\\\\", "\\u0000", "\\u001f", "\\n"};
    for (std::size_t kind = 0; kind < std::size(specials); ++kind) {
        for (std::size_t position = 0; position < 40; ++position) {
            SCOPED_TRACE(::testing::Message() << "kind " << kind << " at " << position);
            std::string text(40, '\xe9');
            text.replace(position, 1, specials[kind]);
            std::string expected = "\"" + std::string(position, '\xe9') + escaped[kind] +
                                   std::string(39 - position, '\xe9') + "\"";
            std::string out;
            append_json_string(out, text);
            EXPECT_EQ(out, expected);
        }
    }
    std::string out;
    append_json_string(out, std::string(16, ' ') + "a\"b\\c\td" + std::string(3, 'z'));
    EXPECT_EQ(out, "\"" + std::string(16, ' ') + "a\\\"b\\\\c\\td" + std::string(3, 'z') + "\"");
}

// Short texts are tested in words of 8 bytes, and a last part in the block
// or word that ends the text, which reaches back over bytes already tested.
// A character to escape is found at every position of texts of every
// length up to 40, and the byte after it is one that a borrow out of it
// could wrongly mark (a space after a control, '#' after '"', ']' after
// '\\'), so that a second escape in the same text is neither missed nor
// invented.
TEST(JsonString, FindsEscapesAtEveryPositionOfTextsOfEveryLength) {
    struct Special {
        char byte;
        std::string_view escaped;
        char neighbour;  // the byte just above it in value
    };
    const Special specials[] = {{'"', "\\\"", '#'}, {'\\', "\\\\", ']'}, {'\x1f', "\\u001f", ' '},
                                {'\0', "\\u0000", '\x01'}};
    for (const Special& special : specials) {
        for (std::size_t length = 1; length <= 40; ++length) {
            for (std::size_t position = 0; position < length; ++position) {
                SCOPED_TRACE(::testing::Message() << int(special.byte) << " in " << length << " at " << position);
                // Plain bytes, the one after the special its neighbour.
                std::string text(length, 'a');
                std::string expected = "\"";
                for (std::size_t i = 0; i < length; ++i) {
                    if (i == position) {
                        text[i] = special.byte;
                        expected += special.escaped;
                    } else {
                        if (i == position + 1)
                            text[i] = special.neighbour;
                        // The neighbour of the NUL is a control, escaped itself.
                        expected += text[i] == '\x01' ? std::string("\\u0001") : std::string(1, text[i]);
                    }
                }
                expected += '"';
                std::string out;
                append_json_string(out, text);
                EXPECT_EQ(out, expected);
            }
        }
    }
}

void sample(JsonWriter& json) {
    json.begin_object();
    json.key("a");
    json.uint(1);
    json.key("list");
    json.begin_array();
    json.begin_object();
    json.key("style");
    json.begin_object();
    json.end_object();
    json.end_object();
    json.boolean(false);
    json.end_array();
    json.key("empty");
    json.begin_array();
    json.end_array();
    json.key("n");
    json.null();
    json.end_object();
}

TEST(JsonWriter, CompactAndPrettyLayouts) {
    EXPECT_EQ(json_text(sample), R"({"a":1,"list":[{"style":{}},false],"empty":[],"n":null})");
    EXPECT_EQ(json_text(sample, JsonStyle::Pretty),
              "{\n"
              "  \"a\": 1,\n"
              "  \"list\": [\n"
              "    {\n"
              "      \"style\": {}\n"
              "    },\n"
              "    false\n"
              "  ],\n"
              "  \"empty\": [],\n"
              "  \"n\": null\n"
              "}");
}

// A document written in pieces, each by a writer continuing inside the
// containers the first one opened, is the document written whole: the
// members of a list written straight to the output, one as a value placed
// by raw(), and an object's members written after others.
// A literal key is copied as it is, other text is escaped like any string,
// and a number key is its decimal text, in both layouts.
TEST(JsonWriter, KeysFromLiteralsTextsAndNumbers) {
    auto write = [](JsonWriter& json) {
        json.begin_object();
        json.key("plain");
        json.uint(1);
        json.key(std::string_view("say \"hi\""));
        json.uint(2);
        json.key(std::string("tab\t\x01"));
        json.uint(3);
        json.key(std::uint64_t(0));
        json.uint(4);
        json.key(std::numeric_limits<std::uint64_t>::max());
        json.begin_object();
        json.key("");
        json.null();
        json.end_object();
        json.end_object();
    };
    EXPECT_EQ(json_text(write), R"({"plain":1,"say \"hi\"":2,"tab\t\u0001":3,"0":4,"18446744073709551615":{"":null}})");
    EXPECT_EQ(json_text(write, JsonStyle::Pretty),
              "{\n"
              "  \"plain\": 1,\n"
              "  \"say \\\"hi\\\"\": 2,\n"
              "  \"tab\\t\\u0001\": 3,\n"
              "  \"0\": 4,\n"
              "  \"18446744073709551615\": {\n"
              "    \"\": null\n"
              "  }\n"
              "}");
}

// A number key's room is counted from its digits: each side of every step
// to one more digit comes out whole, with nothing cut or left over.
TEST(JsonWriter, NumberKeysOnEitherSideOfEachDigitCount) {
    std::vector<std::uint64_t> numbers{0, std::numeric_limits<std::uint64_t>::max()};
    for (std::uint64_t power = 10;; power *= 10) {
        numbers.push_back(power - 1);
        numbers.push_back(power);
        if (power > std::numeric_limits<std::uint64_t>::max() / 10)
            break;
    }
    for (const JsonStyle style : {JsonStyle::Compact, JsonStyle::Pretty}) {
        const std::string text = json_text(
            [&](JsonWriter& json) {
                json.begin_object();
                for (const std::uint64_t number : numbers) {
                    json.key(number);
                    json.uint(1);
                }
                json.end_object();
            },
            style);
        std::string expected = "{";
        for (std::size_t i = 0; i < numbers.size(); ++i) {
            expected += i > 0 ? "," : "";
            expected += style == JsonStyle::Pretty ? "\n  \"" : "\"";
            expected += std::to_string(numbers[i]) + (style == JsonStyle::Pretty ? "\": 1" : "\":1");
        }
        expected += style == JsonStyle::Pretty ? "\n}" : "}";
        EXPECT_EQ(text, expected);
    }
}

// The writer keeps the texts of recent doubles by a hash of their bits: values
// repeated, values sharing a slot, zeros of both signs and non-finite values
// all come out as their own text, in both layouts.
TEST(JsonWriter, RepeatedAndCollidingDoublesKeepTheirOwnText) {
    std::vector<double> pool = {0.0, -0.0, 1.0, -1.0, 0.1, 612.0, 1e300, 5e-324,
                                std::numeric_limits<double>::infinity(), std::nan("")};
    for (int i = 1; i <= 40; ++i)
        pool.push_back(i * 0.37 + 100);
    std::vector<double> values;
    std::uint64_t state = 1;
    for (int i = 0; i < 5000; ++i) {
        state = state * 6364136223846793005 + 1442695040888963407;
        values.push_back(pool[std::size_t(state >> 33) % pool.size()]);
    }
    for (const JsonStyle style : {JsonStyle::Compact, JsonStyle::Pretty}) {
        std::string expected = "[";
        for (std::size_t i = 0; i < values.size(); ++i) {
            expected += i == 0 ? "" : ",";
            if (style == JsonStyle::Pretty)
                expected += "\n  ";
            append_json_double(expected, values[i]);
        }
        expected += style == JsonStyle::Pretty ? "\n]" : "]";
        const std::string written = json_text(
            [&](JsonWriter& json) {
                json.begin_array();
                for (double value : values)
                    json.number(value);
                json.end_array();
            },
            style);
        EXPECT_EQ(written, expected);
    }
}

// An object of numbers made in one piece writes what its members written
// one by one write: in an array and after a key, with values repeated
// (taken from the recent texts), zeros of both signs and non-finite ones.
TEST(JsonWriter, NumberObjectsMatchTheirMembersWrittenOneByOne) {
    static constexpr std::array<JsonKey, 4> names{"x_min", "y_min", "x_max", "y_max"};
    const std::vector<std::array<double, 4>> objects = {
        {0.0, -0.0, 612.0, 792.0},
        {0.1, 0.1, 1e300, 5e-324},
        {std::numeric_limits<double>::infinity(), std::nan(""), -1.0, 0.1},
        {612.0, 792.0, 612.0, 792.0},
    };
    auto by_members = [&](JsonWriter& json, const std::array<double, 4>& values) {
        json.begin_object();
        for (std::size_t i = 0; i < names.size(); ++i) {
            json.key(names[i]);
            json.number(values[i]);
        }
        json.end_object();
    };
    for (const JsonStyle style : {JsonStyle::Compact, JsonStyle::Pretty}) {
        auto write = [&](bool one_piece) {
            return json_text(
                [&](JsonWriter& json) {
                    json.begin_object();
                    json.key("boxes");
                    json.begin_array();
                    for (const auto& values : objects)
                        one_piece ? json.number_object(names, values) : by_members(json, values);
                    json.end_array();
                    json.key("last");
                    one_piece ? json.number_object(names, objects[1]) : by_members(json, objects[1]);
                    json.end_object();
                },
                style);
        };
        EXPECT_EQ(write(true), write(false));
    }
    EXPECT_EQ(json_text([&](JsonWriter& json) { json.number_object(names, objects[0]); }),
              R"({"x_min":0.0,"y_min":-0.0,"x_max":612.0,"y_max":792.0})");
}

// Members under number keys made in one piece (a node's page, box or
// styling's text) write what their key and value written apart write, in
// both layouts: first and later members, numbers on either side of each
// digit count as keys and values, boxes with repeated, zero and non-finite
// values, verbatim texts of either kind of container.
TEST(JsonWriter, NumberKeyedMembersMatchTheirKeyAndValueWrittenApart) {
    std::vector<std::uint64_t> numbers{0, std::numeric_limits<std::uint64_t>::max()};
    for (std::uint64_t power = 10;; power *= 10) {
        numbers.push_back(power - 1);
        numbers.push_back(power);
        if (power > std::numeric_limits<std::uint64_t>::max() / 10)
            break;
    }
    static constexpr std::array<JsonKey, 4> names{"x_min", "y_min", "x_max", "y_max"};
    const std::vector<std::array<double, 4>> boxes = {
        {0.0, -0.0, 612.0, 792.0},
        {107.84783780000001, 9.9626, 1e300, 5e-324},
        {std::numeric_limits<double>::infinity(), std::nan(""), -1.0, 0.1},
    };
    for (const JsonStyle style : {JsonStyle::Compact, JsonStyle::Pretty}) {
        auto write = [&](bool one_piece) {
            return json_text(
                [&](JsonWriter& json) {
                    json.begin_object();
                    json.key("pages");
                    json.begin_object();
                    for (std::size_t i = 0; i < numbers.size(); ++i) {
                        const std::uint64_t value = numbers[numbers.size() - 1 - i];
                        if (one_piece) {
                            json.uint_member(numbers[i], value);
                        } else {
                            json.key(numbers[i]);
                            json.uint(value);
                        }
                    }
                    json.end_object();
                    json.key("texts");
                    json.begin_object();
                    for (std::size_t i = 0; i < numbers.size(); ++i) {
                        const std::string_view text = i % 2 == 0 ? R"({"font_size":9.9626})" : "[]";
                        if (one_piece) {
                            json.raw_member(numbers[i], text);
                        } else {
                            json.key(numbers[i]);
                            json.raw(text);
                        }
                    }
                    json.end_object();
                    json.key("boxes");
                    json.begin_object();
                    for (std::size_t i = 0; i < numbers.size(); ++i) {
                        const std::array<double, 4>& box = boxes[i % boxes.size()];
                        if (one_piece) {
                            json.number_object(numbers[i], names, box);
                        } else {
                            json.key(numbers[i]);
                            json.number_object(names, box);
                        }
                    }
                    json.end_object();
                    json.end_object();
                },
                style);
        };
        EXPECT_EQ(write(true), write(false));
    }
    EXPECT_EQ(json_text([&](JsonWriter& json) {
                  json.begin_object();
                  json.uint_member(12, 3);
                  json.number_object(7, names, boxes[0]);
                  json.raw_member(100, "{}");
                  json.end_object();
              }),
              R"({"12":3,"7":{"x_min":0.0,"y_min":-0.0,"x_max":612.0,"y_max":792.0},"100":{}})");
}

TEST(JsonWriter, PiecesJoinedFromContinuingWritersMatchTheWhole) {
    auto whole = [](JsonWriter& json) {
        json.begin_object();
        json.key("list");
        json.begin_array();
        json.uint(1);
        json.begin_object();
        json.key("inner");
        json.begin_array();
        json.boolean(true);
        json.end_array();
        json.end_object();
        json.uint(3);
        json.end_array();
        json.key("map");
        json.begin_object();
        json.key("x");
        json.uint(1);
        json.key("y");
        json.uint(2);
        json.end_object();
        json.key("empty");
        json.begin_array();
        json.end_array();
        json.end_object();
    };
    for (const JsonStyle style : {JsonStyle::Compact, JsonStyle::Pretty}) {
        SCOPED_TRACE(style == JsonStyle::Pretty ? "pretty" : "compact");
        std::string expected;
        {
            StringSink sink(expected);
            OutputWriter out(sink);
            JsonWriter json(out, style);
            whole(json);
            ASSERT_TRUE(out.finish().ok());
        }
        // Each piece is written by its own writer at the depth it lands.
        auto piece = [&](std::size_t depth, JsonPlace place, auto write) {
            std::string bytes;
            StringSink sink(bytes);
            OutputWriter out(sink);
            JsonWriter json(out, style, depth, place);
            write(json);
            (void)out.finish();
            return bytes;
        };
        const std::string first = piece(2, JsonPlace::FirstMember, [](JsonWriter& json) { json.uint(1); });
        const std::string placed = piece(2, JsonPlace::Placed, [](JsonWriter& json) {
            json.begin_object();
            json.key("inner");
            json.begin_array();
            json.boolean(true);
            json.end_array();
            json.end_object();
        });
        const std::string later = piece(2, JsonPlace::LaterMember, [](JsonWriter& json) { json.uint(3); });
        const std::string y = piece(2, JsonPlace::LaterMember, [](JsonWriter& json) {
            json.key("y");
            json.uint(2);
        });
        std::string joined;
        {
            StringSink sink(joined);
            OutputWriter out(sink);
            JsonWriter json(out, style);
            json.begin_object();
            json.key("list");
            json.begin_array();
            out.write(first);
            json.members_written();
            json.raw(placed);
            out.write(later);
            json.end_array();
            json.key("map");
            json.begin_object();
            json.key("x");
            json.uint(1);
            out.write(y);
            json.end_object();
            json.key("empty");
            json.begin_array();
            json.end_array();
            json.end_object();
            ASSERT_TRUE(out.finish().ok());
        }
        EXPECT_EQ(joined, expected);
    }
}

TEST(JsonValue, ObjectsKeepKeysSortedByBytesAndReplaceDuplicates) {
    JsonObject object;
    object.set("zarn", "block");
    object.set("id", std::uint64_t(3));
    object.set("content", JsonArray{});
    object.set("id", std::uint64_t(4));
    object.set("Z", JsonNull{});
    object.set("page", std::nan(""));
    const std::string text = json_text([&](JsonWriter& json) { write_json_value(json, JsonValue(object)); });
    EXPECT_EQ(text, R"({"Z":null,"content":[],"id":4,"page":null,"zarn":"block"})");
}

using testing::FailingSink;

TEST(OutputWriter, FirstSinkFailureStopsAllLaterWrites) {
    FailingSink sink(4);
    OutputWriter writer(sink, 4);
    writer.write("abcd");
    writer.write("efgh");  // flushes "abcd", buffers "efgh"
    writer.write("ijkl");  // the sink refuses "efgh"
    writer.put('m');
    EXPECT_TRUE(writer.failed());
    auto result = writer.finish();
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().text(), "disk full");
    EXPECT_EQ(sink.accepted, "abcd");
}

// A piece filled in place lands between the writes around it, whether it
// fits the buffer, makes the buffer flush first or outgrows the capacity;
// after a failure it is dropped with everything else.
TEST(OutputWriter, FilledPiecesKeepTheirPlace) {
    struct Case {
        std::size_t capacity;
        std::string_view before;
        std::string_view piece;
        std::string_view after;
    };
    const Case cases[] = {
        {16, "ab", "cdef", "gh"},
        {6, "abcd", "efg", "h"},
        {4, "a", "bcdefghij", "k"},
        {4, "", "", "a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.capacity << " " << c.piece);
        std::string out;
        StringSink sink(out);
        OutputWriter writer(sink, c.capacity);
        writer.write(c.before);
        char* target = writer.fill_target(c.piece.size());
        std::copy(c.piece.begin(), c.piece.end(), target);
        writer.write(c.after);
        ASSERT_TRUE(writer.finish().ok());
        EXPECT_EQ(out, std::string(c.before) + std::string(c.piece) + std::string(c.after));
    }

    FailingSink failing(4);
    OutputWriter writer(failing, 4);
    writer.write("abcd");
    writer.write("efgh");  // the sink refuses "efgh" when the piece comes
    std::copy_n("ijkl", 4, writer.fill_target(4));
    EXPECT_TRUE(writer.failed());
    EXPECT_FALSE(writer.finish().ok());
    EXPECT_EQ(failing.accepted, "abcd");
}

}  // namespace json_writer_test
}  // namespace zarn::app
