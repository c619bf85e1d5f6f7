#include "pdf/src/object/text_string.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace zarn::pdf {
namespace text_string_test {

using namespace std::literals;

TEST(DecodeTextString, Utf16WithByteOrderMark) {
    struct Case {
        std::string_view bytes;
        std::string_view text;
    };
    const Case cases[] = {
        {"\xFE\xFF\x00\x41\x00\x42"sv, "AB"},
        {"\xFE\xFF\x00\x41\x00"sv, "A"},                                // odd last byte ignored
        {"\xFE\xFF"sv, ""},
        {"\xFE\xFF\xD8\x3D\xDE\x00"sv, "\xF0\x9F\x98\x80"},             // surrogate pair: U+1F600
        {"\xFE\xFF\xD8\x3D\x00\x41"sv, "\xEF\xBF\xBD" "A"},             // unpaired high surrogate
        {"\xFE\xFF\xDE\x00\x00\x41"sv, "\xEF\xBF\xBD" "A"},             // lone low surrogate
        {"\xFE\xFF\x00\xE9\x20\xAC"sv, "\xC3\xA9\xE2\x82\xAC"},         // é €
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::string(c.bytes)));
        EXPECT_EQ(decode_text_string(c.bytes), c.text);
    }
}

TEST(DecodeTextString, PdfDocEncoding) {
    struct Case {
        std::string_view bytes;
        std::string_view text;
    };
    const Case cases[] = {
        {"", ""},
        {"Plain text", "Plain text"},
        {"\xFE"sv, "\xC3\xBE"},                           // a lone FE is þ
        {"\xFF\xFE\x41"sv, "\xC3\xBF\xC3\xBE" "A"},       // no little-endian mark
        {"\xEF\xBB\xBF"sv, "\xC3\xAF\xC2\xBB\xC2\xBF"},   // no UTF-8 mark
        {"\x18"sv, "\xCB\x98"},                           // breve
        {"\x1F"sv, "\xCB\x9C"},                           // small tilde
        {"\x80"sv, "\xE2\x80\xA2"},                       // bullet
        {"\x93"sv, "\xEF\xAC\x81"},                       // fi ligature
        {"\x9E"sv, "\xC5\xBE"},                           // z with caron
        {"\x9F"sv, "\xEF\xBF\xBD"},
        {"\xA0"sv, "\xC2\xA0"},                           // no-break space, not the euro sign
        {"\xAD"sv, "\xC2\xAD"},
        {"\x09\x0A\x0D"sv, "\t\n\r"},
        {"\x01\x7F"sv, "\xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::string(c.bytes)));
        EXPECT_EQ(decode_text_string(c.bytes), c.text);
    }
}

}  // namespace text_string_test
}  // namespace zarn::pdf
