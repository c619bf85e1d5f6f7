#include "pdf/src/text/text_measure.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace zarn::pdf {
namespace text_measure_test {

TEST(TextMeasure, CountsCharactersWordsAndEnds) {
    struct Case {
        std::string_view text;
        std::size_t characters;
        std::size_t words;
        std::optional<char32_t> first;
        std::optional<char32_t> last;
    };
    const Case cases[] = {
        {"", 0, 0, std::nullopt, std::nullopt},
        {"ab cd", 5, 2, U'a', U'd'},
        {"  a\tb\n", 6, 2, U' ', U'\n'},
        // Vertical tab, form feed and carriage return separate words; the
        // other control characters do not.
        {"a\vb\fc\rd\x1F" "e\bf", 11, 4, U'a', U'f'},
        {"\u4E2D\u6587", 2, 1, U'\u4E2D', U'\u6587'},
        {"a\u00A0b\u3000c", 5, 3, U'a', U'c'},  // no-break and ideographic spaces are White_Space
        {"x\U0001F600", 2, 1, U'x', U'\U0001F600'},
        {"a\xC3", 2, 1, U'a', U'\uFFFD'},        // a truncated sequence is one U+FFFD
        {"\xE4\xB8\xAD\x80", 2, 1, U'\u4E2D', U'\uFFFD'},  // a stray continuation byte after a character
        {"\x80\x80", 2, 1, U'\uFFFD', U'\uFFFD'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(count_characters(c.text), c.characters);
        EXPECT_EQ(count_words(c.text), c.words);
        EXPECT_EQ(first_character(c.text), c.first);
        EXPECT_EQ(last_character(c.text), c.last);
    }
}

// ASCII is counted eight bytes at a time: a character of more bytes, a
// broken sequence or a stray continuation byte counts the same wherever it
// falls against those blocks.
TEST(TextMeasure, CountsCharactersAcrossEightByteBlocks) {
    struct Case {
        std::string_view text;
        std::size_t characters;
    };
    const Case cases[] = {
        {"abcdefg", 7},
        {"abcdefgh", 8},
        {"abcdefghijklmnopq", 17},
        {"abcdefg\u00E9", 8},                // the last character's two bytes end the first block
        {"abcdef\u4E2Dxyz", 10},             // three bytes across the blocks' border
        {"abcdefgh\u00E9ijklmnop", 17},      // past a whole ASCII block
        {"\u00E9abcdefghijklmnop", 17},      // before the blocks, which then start on an odd byte
        {"abcdefgh\xC3", 9},                 // a truncated sequence after a block
        {"abcdefgh\x80ijklmnop", 17},        // a stray continuation byte between blocks
        {"abcdefg\xE4\xB8", 9},             // a truncated sequence across the border, a byte each
        {"abcdefghij\U0001F600klmnopqrstu", 22},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(count_characters(c.text), c.characters);
    }
}

}  // namespace text_measure_test
}  // namespace zarn::pdf
