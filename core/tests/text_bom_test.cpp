/*
 * Checks that decode_text_bom turns pending bytes into UTF-8, choosing the encoding from a leading
 * byte order mark and otherwise from the one passed in. The call also consumes its input, so the
 * tests look at the vector afterwards as well as at the text.
 */
#include "core/src/text_bom.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::core {
namespace text_bom_test {

using namespace std::string_view_literals;

std::vector<std::uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

TEST(DecodeTextBom, LeadingMarkOverridesTheCurrentEncoding) {
    struct Case {
        std::string_view bytes;
        CodePage encoding;
        std::string_view text;
    };
    // The sv suffix keeps NUL bytes that a plain literal would lose on conversion. Literals are
    // split after a mark because a hex escape would otherwise swallow a following A or c as
    // another digit. In the last row the mark selects UTF-16 and leaves one byte, half a unit,
    // which becomes U+FFFD.
    const Case cases[] = {
        {""sv, CodePage::Windows1252, ""},
        {"\xFF\xFE" "A\0"sv, CodePage::Windows1252, "A"},
        {"\xFE\xFF\0A"sv, CodePage::Windows1252, "A"},
        {"\xEF\xBB\xBF"sv, CodePage::Windows1252, ""},
        {"\xEF\xBB\xBF" "caf\xC3\xA9"sv, CodePage::Windows1252, "caf\xC3\xA9"},
        {"\xEF\xBB\xBF" "A"sv, CodePage::Utf16Le, "A"},
        {"\xFF\xFE"sv, CodePage::Windows1252, ""},
        // Too short for a mark: decoded with the current encoding.
        {"\xFE"sv, CodePage::Windows1252, "\xC3\xBE"},
        {"\xFF"sv, CodePage::Windows1252, "\xC3\xBF"},
        {"\xEF\xBB"sv, CodePage::Windows1252, "\xC3\xAF\xC2\xBB"},
        {"caf\xE9"sv, CodePage::Windows1252, "caf\xC3\xA9"},
        {"A\0"sv, CodePage::Utf16Le, "A"},
        // Only a leading mark counts; a later one is a character.
        {"A\xEF\xBB\xBF"sv, CodePage::Utf8, "A\xEF\xBB\xBF"},
        // Undecodable bytes are replaced, never refused.
        {"\xFF\xFE" "A"sv, CodePage::Windows1252, "\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.bytes));
        std::vector<std::uint8_t> pending = bytes_of(c.bytes);
        EXPECT_EQ(decode_text_bom(pending, c.encoding), c.text);
        EXPECT_TRUE(pending.empty());
    }
}

TEST(DecodeTextBom, EmptiesThePendingBytesButKeepsTheirStorage) {
    std::vector<std::uint8_t> pending = bytes_of("hello");
    pending.reserve(64);
    // Taken after reserve, which may move the buffer. The later push_back fits the capacity and
    // cannot reallocate, so a different address would mean that decoding had swapped the storage.
    const std::uint8_t* storage = pending.data();
    EXPECT_EQ(decode_text_bom(pending, CodePage::Windows1252), "hello");
    EXPECT_TRUE(pending.empty());
    EXPECT_GE(pending.capacity(), 64u);
    pending.push_back('x');
    EXPECT_EQ(pending.data(), storage);
}

}  // namespace text_bom_test
}  // namespace zarn::core
