/*
 * Checks utf16_xml_to_utf8 by laying out the same text as UTF-16 bytes in both byte orders and
 * comparing what comes back. The helpers le and be produce the bytes, and converted folds the
 * three outcomes (new text, nothing to convert, an error) into one string that a table can hold.
 * One test covers detection and malformed input, the other the output limit.
 */
#include "containers/src/xml/utf16.h"

#include <gtest/gtest.h>

#include <string>

namespace zarn::containers {
namespace utf16_test {

using namespace std::string_literals;

// Low byte first, so U+65E5 becomes E5 65. A character above U+FFFF is already two units in the
// view.
std::string le(std::u16string_view text) {
    std::string out;
    for (char16_t c : text) {
        out += static_cast<char>(c & 0xFF);
        out += static_cast<char>(c >> 8);
    }
    return out;
}

std::string be(std::u16string_view text) {
    std::string out;
    for (char16_t c : text) {
        out += static_cast<char>(c >> 8);
        out += static_cast<char>(c & 0xFF);
    }
    return out;
}

// The converted text, "as is" when the input is not UTF-16, or the error.
std::string converted(const std::string& bytes, std::uint64_t max_output = 1000) {
    auto result = utf16_xml_to_utf8(bytes, max_output);
    if (!result.ok())
        return result.error().text();
    return result.value() ? *result.value() : "as is";
}

TEST(Utf16Xml, ConvertedByMarkOrDeclaration) {
    const std::u16string xml = u"<?xml version=\"1.0\" encoding=\"UTF-16\"?><a b=\"caf\u00e9\">\u65e5\U0001F600</a>";
    // The expected text has no mark but still says UTF-16: the declaration is not edited.
    const std::string utf8 = "<?xml version=\"1.0\" encoding=\"UTF-16\"?><a b=\"caf\xC3\xA9\">\xE6\x97\xA5\xF0\x9F\x98\x80</a>";
    struct Case {
        const char* label;
        std::string input;
        std::string output;
    };
    // The s suffix keeps the NUL bytes in the literals. Error indexes count bytes with the mark
    // included: 2 + 6 = 8 for the high surrogate.
    const Case cases[] = {
        {"little-endian with mark", "\xFF\xFE"s + le(xml), utf8},
        {"big-endian with mark", "\xFE\xFF"s + be(xml), utf8},
        {"little-endian declaration, no mark", le(xml), utf8},
        {"big-endian declaration, no mark", be(xml), utf8},
        {"mark only", "\xFF\xFE"s, ""},
        {"UTF-8", "<?xml version=\"1.0\"?><a/>", "as is"},
        {"UTF-8 with its mark", "\xEF\xBB\xBF<a/>", "as is"},
        {"a UTF-32 mark is no UTF-16 one", "\xFF\xFE\0\0"s + "<\0\0\0"s, "as is"},
        {"binary", "\x89PNG\r\n", "as is"},
        {"empty", "", "as is"},
        {"odd byte count", "\xFF\xFE<\0a"s, "XML error: invalid UTF-16: odd byte count 5"},
        {"lone high surrogate", "\xFF\xFE"s + le(u"<a>") + "\x3D\xD8"s + le(u"</a>"),
         "XML error: invalid UTF-16: unpaired surrogate at index 8"},
        {"lone low surrogate at the end", "\xFE\xFF"s + be(u"<a/>") + "\xDE\x00"s,
         "XML error: invalid UTF-16: unpaired surrogate at index 10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(converted(c.input), c.output);
    }
}

TEST(Utf16Xml, OutputBoundedByTheLimit) {
    const std::string input = "\xFF\xFE"s + le(u"<a>\u65e5\u65e5\u65e5</a>");  // 7 + 9 + 4 UTF-8 bytes
    // 3 + 9 + 4 = 16 bytes of UTF-8, so 16 is just enough and 15 is one short.
    EXPECT_EQ(converted(input, 16), "<a>\xE6\x97\xA5\xE6\x97\xA5\xE6\x97\xA5</a>");
    EXPECT_EQ(converted(input, 15), "resource limit: UTF-16 part exceeds limit 15 bytes as UTF-8");
}

}  // namespace utf16_test
}  // namespace zarn::containers
