/*
 * Covers the PDF object model: dictionary lookup and insertion, copying, and the two text forms of
 * an object. Small helpers wrap plain values as PdfObject so that nested objects can be written
 * inline in the case tables. display gives a form close to PDF syntax, while debug_form spells out
 * types and raw bytes. Both recurse into arrays and dictionaries, and dictionary output follows
 * entry order, so the expected strings also depend on insert keeping that order.
 */
#include "pdf/src/object/object.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <utility>

namespace zarn::pdf {
namespace object_test {

using namespace std::string_literals;

PdfObject name(std::string bytes) { return PdfName{std::move(bytes)}; }
PdfObject string(std::string bytes) { return PdfString{std::move(bytes)}; }
PdfObject integer(std::int64_t value) { return PdfInteger{value}; }
PdfObject real(double value) { return PdfReal{value}; }

// Goes through insert and doesn't fill entries directly, so repeated keys are merged just as the
// dictionary itself merges them.
PdfDictionary dictionary(std::vector<PdfDictionaryEntry> entries) {
    PdfDictionary dict;
    for (auto& entry : entries)
        dict.insert(std::move(entry.key), std::move(entry.value));
    return dict;
}

// The second "A" overwrites the value in the first slot: inserting A=1, B=2, A=3 leaves A=3, B=2.
TEST(PdfDictionary, RepeatedKeyKeepsFirstPositionAndLastValue) {
    PdfDictionary dict = dictionary({{"A", integer(1)}, {"B", integer(2)}, {"A", integer(3)}});
    ASSERT_EQ(dict.entries.size(), 2u);
    EXPECT_EQ(dict.entries[0], (PdfDictionaryEntry{"A", integer(3)}));
    EXPECT_EQ(dict.entries[1], (PdfDictionaryEntry{"B", integer(2)}));
    ASSERT_NE(dict.find("A"), nullptr);
    EXPECT_EQ(*dict.find("A"), integer(3));
}

TEST(PdfDictionary, LookupComparesWholeKeysExactly) {
    // The s suffix keeps the zero byte as a key of length one; a plain literal would end there and
    // become the empty key, which is looked up below and must not be found.
    PdfDictionary dict = dictionary({{"Len", integer(1)}, {"Length", integer(2)}, {"\0"s, integer(3)}});
    const struct {
        std::string key;
        std::optional<std::int64_t> value;
    } cases[] = {{"Length", 2}, {"Len", 1}, {"length", std::nullopt}, {"Lengths", std::nullopt},
                 {""s, std::nullopt}, {"\0"s, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        const PdfObject* found = dict.find(c.key);
        if (!c.value) {
            EXPECT_EQ(found, nullptr);
            continue;
        }
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(*found, integer(*c.value));
    }
}

TEST(PdfObject, CopiesAreDeep) {
    PdfObject original = PdfArray{{name("X"), dictionary({{"K", string("v")}})}};
    PdfObject copy = original;
    // Replaces an element inside the copy's array. If the two objects shared their items, the
    // original would print 7 as well.
    std::get_if<PdfArray>(&copy.value)->items[0] = integer(7);
    EXPECT_EQ(display(original), "[/X << /K (v) >>]");
    EXPECT_EQ(display(copy), "[7 << /K (v) >>]");
}

TEST(PdfObject, TypeNameOnePerKind) {
    const std::pair<PdfObject, std::string_view> cases[] = {
        {PdfNull{}, "null"},          {PdfBoolean{true}, "boolean"}, {PdfInteger{1}, "integer"},
        {PdfReal{1.5}, "real"},       {PdfName{"N"}, "name"},        {PdfString{"s"}, "string"},
        {PdfArray{}, "array"},        {PdfDictionary{}, "dictionary"}, {PdfStream{}, "stream"},
        {ObjRef{1, 0}, "reference"},
    };
    // The binding called name hides the helper function of that name inside the loop.
    for (const auto& [object, name] : cases)
        EXPECT_EQ(object_type_name(object), name);
}

// Reals print without an exponent however large or small: 1e-7 becomes 0.0000001. Names escape the
// space, # and bytes outside printable ASCII, so 7F turns into #7F while ~ stays. Strings print in
// parentheses, with inner ones unescaped, if their bytes are valid UTF-8, and as hex otherwise. A
// dictionary key shows each byte as the code point of the same number, so E9 comes out as the
// UTF-8 pair C3 A9.
TEST(PdfObject, DisplayForm) {
    PdfDictionary catalog = dictionary({{"Type", name("Catalog")}, {"Pages", ObjRef{2, 0}}});
    const struct {
        PdfObject object;
        std::string text;
    } cases[] = {
        {PdfNull{}, "null"},
        {PdfBoolean{true}, "true"},
        {PdfBoolean{false}, "false"},
        {integer(-42), "-42"},
        {integer(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808"},
        {real(0.5), "0.5"},
        {real(3.0), "3"},
        {real(-0.0), "-0"},
        {real(1e21), "1000000000000000000000"},
        {real(1e-7), "0.0000001"},
        {real(0.1), "0.1"},
        {real(std::nan("")), "NaN"},
        {real(std::numeric_limits<double>::infinity()), "inf"},
        {real(-std::numeric_limits<double>::infinity()), "-inf"},
        {name("A B"), "/A#20B"},
        {name("a#b"), "/a#23b"},
        {name(""), "/"},
        {name("\x7F\x80~!"), "/#7F#80~!"},
        {string("hi"), "(hi)"},
        {string("a)b("), "(a)b()"},
        {string("\xFF"), "<FF>"},
        {string("\xC3\xA9"), "(\xC3\xA9)"},
        {string("\xC0\x80"), "<C080>"},  // overlong UTF-8 is not text
        {string("\xED\xA0\x80"), "<EDA080>"},  // nor is a surrogate
        {PdfArray{}, "[]"},
        {PdfArray{{integer(1), PdfArray{{name("N")}}, PdfNull{}}}, "[1 [/N] null]"},
        {PdfDictionary{}, "<< >>"},
        {catalog, "<< /Type /Catalog /Pages 2 0 R >>"},
        {dictionary({{"A B\xE9", integer(1)}}), "<< /A B\xC3\xA9 1 >>"},  // keys are not #-escaped
        {PdfStream{PdfDictionary{}, 120, 5}, "<< >> stream[120+5]"},
        {PdfStream{catalog, 0, 18446744073709551615u}, "<< /Type /Catalog /Pages 2 0 R >> stream[0+18446744073709551615]"},
        {ObjRef{12, 0}, "12 0 R"},
        {ObjRef{4294967295u, 65535}, "4294967295 65535 R"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(display(c.object), c.text);
        // Formatting through core::format must give the same text as display and leave the
        // surrounding characters in place.
        EXPECT_EQ(core::format("<{}>", c.object), "<" + c.text + ">");
    }
}

// Unlike display, this form keeps integers and reals apart: 1.0 retains its fraction, and
// exponents are used from 1e16 upwards and for small values such as 1.5e-5, though 1e-4 is still
// written out. Names, strings and keys appear as decimal byte values, so "Foo" reads 70, 111, 111.
TEST(PdfObject, DebugForm) {
    const struct {
        PdfObject object;
        std::string text;
    } cases[] = {
        {PdfNull{}, "Null"},
        {PdfBoolean{true}, "Boolean(true)"},
        {integer(-3), "Integer(-3)"},
        {real(1.0), "Real(1.0)"},
        {real(0.5), "Real(0.5)"},
        {real(-0.0), "Real(-0.0)"},
        {real(1e15), "Real(1000000000000000.0)"},
        {real(1e16), "Real(1e16)"},
        {real(-2.5e20), "Real(-2.5e20)"},
        {real(1e-4), "Real(0.0001)"},
        {real(1.5e-5), "Real(1.5e-5)"},
        {real(1e-300), "Real(1e-300)"},
        {real(std::nan("")), "Real(NaN)"},
        {name("Foo"), "Name([70, 111, 111])"},
        {string(""), "String(PdfString { bytes: [] })"},
        {string("hi"), "String(PdfString { bytes: [104, 105] })"},
        {PdfArray{{integer(1), PdfNull{}}}, "Array([Integer(1), Null])"},
        {dictionary({{"A", integer(1)}}), "Dictionary(PdfDictionary { entries: [([65], Integer(1))] })"},
        {PdfStream{PdfDictionary{}, 120, 5},
         "Stream(PdfStream { dict: PdfDictionary { entries: [] }, data_offset: 120, data_length: 5 })"},
        {ObjRef{12, 0}, "Reference(ObjRef { num: 12, gen: 0 })"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(debug_form(c.object), c.text);
    }
}

}  // namespace object_test
}  // namespace zarn::pdf
