#include "markdown/src/text/lowercase.h"

#include "core/src/unicode.h"
#include "markdown/src/text/label_hash.h"

#include <gtest/gtest.h>

namespace zarn::markdown {
namespace lowercase_test {

struct Case {
    std::string_view text;
    std::string_view lowered;
};

const Case lowercase_cases[] = {
    {"", ""},
    {"ABC xyz 123", "abc xyz 123"},
    {"ÀÉÎÕÜ Ÿ", "àéîõü ÿ"},
    {"ĀĂĄ", "āăą"},
    {"ΑΒΓ", "αβγ"},
    {"ЖУК", "жук"},
    {"ԱԲ", "աբ"},
    {"\xE2\x84\xAA", "k"},            // KELVIN SIGN
    {"\xC4\xB0", "i\xCC\x87"},        // CAPITAL I WITH DOT ABOVE: two code points
    {"ΣΑΣ", "σας"},                  // final sigma at the end of a word
    {"ΣΑΣ ΟΔΟΣ.", "σας οδος."},
    {"Σ", "σ"},                      // no cased letter before it
    {"ΑΣ'Α", "ασ'α"},                // the apostrophe is skipped: a letter follows
    {"ΑΣ\xCC\x81", "ας\xCC\x81"},    // a combining mark is skipped: nothing follows
    {"ß", "ß"},
    {"\xF0\x90\x90\x80", "\xF0\x90\x90\xA8"},  // DESERET CAPITAL LONG I
};

TEST(Lowercase, FullUnicodeMapping) {
    for (const Case& c : lowercase_cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(lowercase(c.text), c.lowered);
    }
}

TEST(LabelHash, CandidateHashEqualsKeyHash) {
    // Summed code point by code point from the original text, the hash must
    // equal the hash of the lower-cased key, final sigma included.
    for (const Case& c : lowercase_cases) {
        SCOPED_TRACE(c.text);
        LabelHash running;
        std::size_t position = 0;
        while (position < c.text.size())
            running.add_code_point(core::next_code_point(c.text, position));
        LabelHash key = hash_key(lowercase(c.text));
        EXPECT_EQ(running.value, key.value);
        EXPECT_EQ(running.length, key.length);
    }
    EXPECT_NE(hash_key("ab").value, hash_key("ba").value);
}

}  // namespace lowercase_test
}  // namespace zarn::markdown
