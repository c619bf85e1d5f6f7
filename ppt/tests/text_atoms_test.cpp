/*
 * Checks three helpers: the mapping from header values to text types, the decoding of two-byte and
 * single-byte text atoms into UTF-8, and the counting of UTF-16 code units. The decoding tests
 * give each call a recording sink and compare both the returned text and the recorded warnings, so
 * an unexpected warning fails a test as surely as a wrong character. The table-driven tests add a
 * trace that identifies the failing row.
 */
#include "ppt/src/text_atoms.h"

#include "ppt/tests/record_builder.h"
#include "ppt/tests/recording_sink.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace zarn::ppt {
namespace text_atoms_test {

using test::Bytes;
using namespace std::string_view_literals;
using Entries = std::vector<std::pair<std::string, std::string>>;

// Other doubles as the fallback: 0xFFFFFFFF, the largest 32-bit value, still yields a type rather
// than an error.
TEST(PptTextType, MapsTextHeaderValues) {
    const std::pair<std::uint32_t, PptTextType> cases[] = {
        {0, PptTextType::Title},      {1, PptTextType::Body},         {2, PptTextType::Notes},
        {3, PptTextType::Other},      {4, PptTextType::Other},        {5, PptTextType::CenterBody},
        {6, PptTextType::CenterTitle}, {7, PptTextType::HalfBody},    {8, PptTextType::Other},
        {9, PptTextType::Other},      {0xFFFFFFFF, PptTextType::Other},
    };
    for (const auto& [value, type] : cases) {
        SCOPED_TRACE(value);
        EXPECT_EQ(ppt_text_type(value), type);
    }
}

// Picks the decoder a row runs. Being scoped keeps the enumerator Bytes from clashing with the
// buffer type of the same name.
enum class Atom { Chars, Bytes };

TEST(PptDecodeText, DecodesBothAtoms) {
    struct Case {
        const char* name;
        Atom atom;
        Bytes data;
        std::string text;
        // Code and message of each expected warning, in order; an empty list means the decoder
        // must stay silent.
        Entries warnings;
    };
    // A leading byte order mark overrides the atom's usual encoding and is dropped: EF BB BF makes
    // the rest UTF-8 in either atom, while EF BB alone stays text. Carriage return and line feed
    // are handled one by one, so \r\n gives two line feeds. In the UTF-8 controls row, C2 80 is
    // U+0080 and becomes a space, while C2 A0 is U+00A0 and is kept. The row starting with U+0000
    // needs its sv suffix, since a length found by scanning for the terminator would be zero.
    const Case cases[] = {
        {"utf16", Atom::Chars, test::utf16(u"Hi \u00E9\u20AC"), "Hi \u00E9\u20AC", {}},
        {"surrogate pair", Atom::Chars, test::utf16(u"\U0001F600"), "\U0001F600", {}},
        {"breaks become line feeds", Atom::Chars, test::utf16(u"a\rb\vc\r\n"), "a\nb\nc\n\n", {}},
        {"odd length", Atom::Chars, Bytes{'a', 0, 'b', 0, 'c', 0, 'd'}, "abc",
         {{"OddTextCharsLength", "TextCharsAtom has odd byte count (7), truncating last byte"}}},
        {"lone surrogate", Atom::Chars, test::utf16(u"a\xD800"), "a\uFFFD",
         {{"TextCharsDecodeError", "TextCharsAtom contained invalid UTF-16LE sequences"}}},
        {"little-endian mark dropped", Atom::Chars, Bytes{0xFF, 0xFE, 'A', 0}, "A", {}},
        {"big-endian mark switches order", Atom::Chars, Bytes{0xFE, 0xFF, 0, 'A', 0, '\r'}, "A\n", {}},
        {"utf-8 mark in chars", Atom::Chars, Bytes{0xEF, 0xBB, 0xBF, 'h', 'i', '!'}, "hi!", {}},
        {"empty chars", Atom::Chars, Bytes{}, "", {}},
        {"windows-1252", Atom::Bytes, test::ascii("caf\xE9 \x80\x93"), "caf\u00E9 \u20AC\u201C", {}},
        {"bytes breaks", Atom::Bytes, test::ascii("a\rb\vc"), "a\nb\nc", {}},
        // Other control characters never reach the text; tab stays.
        {"controls become spaces", Atom::Chars, test::utf16(u"\u0000a\u0014b\tc\u007Fd\u0085e\u009F"sv),
         " a b\tc d e ", {}},
        {"bytes controls", Atom::Bytes, Bytes{0x00, 'x', 0x1B, '[', 0x7F, 0x09}, " x [ \t", {}},
        {"utf-8 controls", Atom::Chars, Bytes{0xEF, 0xBB, 0xBF, 0xC2, 0x80, 0xC2, 0xA0, 0x01}, " \u00A0 ", {}},
        {"undefined byte", Atom::Bytes, Bytes{'x', 0x81}, "x\uFFFD",
         {{"TextBytesDecodeError", "TextBytesAtom contained invalid CP1252 sequences"}}},
        {"utf-8 mark in bytes", Atom::Bytes, Bytes{0xEF, 0xBB, 0xBF, 0xC3, 0xA9}, "\u00E9", {}},
        {"utf-16 mark in bytes", Atom::Bytes, Bytes{0xFF, 0xFE, 'o', 0, 'k', 0}, "ok", {}},
        {"short mark is text", Atom::Bytes, Bytes{0xEF, 0xBB}, "\u00EF\u00BB", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh sink per row keeps one row's warnings out of the next comparison.
        test::RecordingSink sink;
        const std::string text =
            c.atom == Atom::Chars ? ppt_decode_text_chars(c.data, sink) : ppt_decode_text_bytes(c.data, sink);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(sink.entries(), c.warnings);
    }
}

TEST(PptDecodeText, CutsOverLongAtomsWithoutDecodeWarning) {
    // The cut falls between the two halves of a surrogate pair: the broken
    // half becomes U+FFFD but only the length is warned about.
    Bytes chars = test::utf16(std::u16string(max_text_atom_bytes / 2 - 1, u'a'));
    // The letters fill 10485758 bytes and this tail adds 6, which makes 10485764. Cutting at
    // 10485760 keeps two bytes of the tail, the high surrogate alone.
    const Bytes tail = test::utf16(u"\U0001F600z");
    chars.insert(chars.end(), tail.begin(), tail.end());
    test::RecordingSink sink;
    const std::string text = ppt_decode_text_chars(chars, sink);
    // Each letter takes one byte in UTF-8 and the replacement character three.
    EXPECT_EQ(text.size(), max_text_atom_bytes / 2 - 1 + 3);
    EXPECT_EQ(text.substr(text.size() - 3), "\uFFFD");
    EXPECT_EQ(sink.entries(), (Entries{{"TextTooLong", "TextCharsAtom exceeds max length (10485764 > 10485760), "
                                                       "truncating"}}));

    // One byte over the limit, all of them undefined in Windows-1252, so each kept byte turns into
    // a three-byte U+FFFD. Only the length warning may appear.
    Bytes bytes(max_text_atom_bytes + 1, 0x81);
    test::RecordingSink bytes_sink;
    EXPECT_EQ(ppt_decode_text_bytes(bytes, bytes_sink).size(), max_text_atom_bytes * 3);
    EXPECT_EQ(bytes_sink.entries(), (Entries{{"TextTooLong", "TextBytesAtom exceeds max length (10485761 > "
                                                             "10485760), truncating"}}));
}

// Counts UTF-16 units, not UTF-8 bytes: the last row is 1 + 2 + 1 = 4 units, though its string
// holds six bytes.
TEST(PptUtf16Length, CountsCodeUnits) {
    const std::pair<std::string, std::uint64_t> cases[] = {
        {"", 0}, {"abc", 3}, {"\u00E9", 1}, {"\u20AC", 1}, {"\U0001F600", 2}, {"a\U0001F600b", 4},
    };
    for (const auto& [text, units] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(ppt_utf16_length(text), units);
    }
}

}  // namespace text_atoms_test
}  // namespace zarn::ppt
