/*
 * Checks how the bytes of a shown PDF string become UTF-8 text for simple, composite and Type3
 * fonts. Small builders take a font by value, replace one part and return it, so they nest inside
 * table rows. The tables decode single codes and whole strings, and the string table repeats each
 * row through a GlyphTextCache, first empty and then filled, which must not change the text. The
 * last tests pin what the cache stores and how CodeSplitter limits a code's length.
 */
#include "font/src/font_decode.h"

#include "font/tests/font_test_support.h"

#include <gtest/gtest.h>

namespace zarn::font {
namespace font_decode_test {

using test::composite_font;
using test::hex;
using test::simple_font;
using test::tounicode_of;

// U+FFFD in UTF-8, expected wherever no rule gives a code a character. Rows wrap it in std::string
// because the conversion from string_view is explicit.
constexpr std::string_view fffd = "\xEF\xBF\xBD";

PdfFont with_to_unicode(PdfFont font, std::string_view program) {
    // The generic lambda serves all three font kinds, so each must have a to_unicode member for
    // this to compile.
    std::visit([&](auto& variant) { variant.to_unicode = tounicode_of(program); }, font.value);
    return font;
}

// Replaces the whole encoding, so the one the font was built with no longer matters. A code listed
// twice keeps its last entry, and a composite font comes back unchanged.
PdfFont with_table(PdfFont font, std::initializer_list<std::pair<std::uint8_t, char32_t>> entries) {
    EncodingTable table;
    for (auto [code, code_point] : entries)
        table.code_points[code] = code_point;
    std::visit(core::Overloaded{
                   [&](SimpleFont& simple) { simple.encoding.value = table; },
                   [&](CompositeFont&) {},
                   [&](Type3Font& type3) { type3.encoding.value = table; },
               },
               font.value);
    return font;
}

// Needs a composite font: std::get throws std::bad_variant_access for the other kinds.
PdfFont with_cmap(PdfFont font, std::string_view program) {
    std::get<CompositeFont>(font.value).cmap = parse_cmap(test::program_bytes(program), 0);
    return font;
}

// Sets the collection on the CID font and leaves encoding_name alone, so a row can make the two
// disagree, as the GB1 row does with 90ms-RKSJ-H. Needs a composite font, like with_cmap.
PdfFont with_collection(PdfFont font, CidCollection collection) {
    std::get<CompositeFont>(font.value).cid_font.collection = collection;
    return font;
}

PdfFont type3_font(BuiltinEncoding encoding) {
    Type3Font font;
    font.encoding.value = NamedEncoding{encoding};
    return PdfFont{std::move(font)};
}

TEST(DecodeFontCode, SimpleFonts) {
    using enum BuiltinEncoding;
    struct Case {
        std::string name;
        PdfFont font;
        std::string code;
        std::string expected;
    };
    // A ToUnicode entry comes first, even one with empty text, and a miss falls to the encoding.
    // In a simple font a high code that the named encoding lacks is read as Mac Roman: 81 has no
    // WinAnsi character, so it gives U+00C5, bytes C3 85. Type3 fonts get no such retry. Ligatures
    // found through an encoding are spelled out as letters, while ToUnicode text stays as written,
    // so FB01 remains one character there.
    const Case cases[] = {
        {"win ansi", simple_font(WinAnsiEncoding), hex("93"), "\xE2\x80\x9C"},
        {"win ansi gap falls back to mac roman", simple_font(WinAnsiEncoding), hex("81"), "\xC3\x85"},
        {"control code", simple_font(WinAnsiEncoding), hex("1F"), std::string(fffd)},
        {"standard", simple_font(StandardEncoding), hex("27"), "\xE2\x80\x99"},
        {"standard ligature spelled out", simple_font(StandardEncoding), hex("AE"), "fi"},
        {"standard gap below 128", simple_font(StandardEncoding), hex("7F"), std::string(fffd)},
        {"standard gap above 128 reads mac roman", simple_font(StandardEncoding), hex("C0"), "\xC2\xBF"},
        {"mac roman ligature", simple_font(MacRomanEncoding), hex("DF"), "fl"},
        {"mac expert maps nothing below 128", simple_font(MacExpertEncoding), hex("41"), std::string(fffd)},
        {"unknown encoding, high code", simple_font(UnknownEncoding), hex("E9"), "\xC3\x88"},
        {"table", with_table(simple_font(UnknownEncoding), {{0x01, U'x'}}), hex("01"), "x"},
        {"table ligature fi", with_table(simple_font(UnknownEncoding), {{0x01, 0xFB01}}), hex("01"), "fi"},
        {"table ligature ffl", with_table(simple_font(UnknownEncoding), {{0x01, 0xFB04}}), hex("01"), "ffl"},
        {"table ligature long st", with_table(simple_font(UnknownEncoding), {{0x01, 0xFB05}}), hex("01"), "st"},
        {"table ligature st", with_table(simple_font(UnknownEncoding), {{0x01, 0xFB06}}), hex("01"), "st"},
        {"table gap", with_table(simple_font(UnknownEncoding), {}), hex("41"), std::string(fffd)},
        {"to unicode first", with_to_unicode(simple_font(WinAnsiEncoding), "beginbfchar <41> <0042> endbfchar"),
         hex("41"), "B"},
        {"to unicode empty text wins",
         with_to_unicode(simple_font(WinAnsiEncoding), "beginbfchar <41> <> endbfchar"), hex("41"), ""},
        {"to unicode miss falls to encoding",
         with_to_unicode(simple_font(WinAnsiEncoding), "beginbfchar <41> <0042> endbfchar"), hex("43"), "C"},
        {"to unicode ligature kept", with_to_unicode(simple_font(WinAnsiEncoding), "beginbfchar <41> <FB01> endbfchar"),
         hex("41"), "\xEF\xAC\x81"},
        {"two-byte code", simple_font(WinAnsiEncoding), hex("0041"), std::string(fffd)},
        {"two-byte code through to unicode",
         with_to_unicode(simple_font(WinAnsiEncoding), "beginbfchar <0041> <005A> endbfchar"), hex("0041"), "Z"},
        {"empty code", simple_font(WinAnsiEncoding), "", std::string(fffd)},
        {"type3 encoding", type3_font(WinAnsiEncoding), hex("41"), "A"},
        {"type3 has no mac roman retry", type3_font(WinAnsiEncoding), hex("81"), std::string(fffd)},
        {"type3 ligature", with_table(type3_font(UnknownEncoding), {{0x05, 0xFB00}}), hex("05"), "ff"},
        {"type3 to unicode", with_to_unicode(type3_font(UnknownEncoding), "beginbfchar <05> <263A> endbfchar"),
         hex("05"), "\xE2\x98\xBA"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decode_font_code(c.font, c.code), c.expected);
    }
}

TEST(DecodeFontCode, CompositeFonts) {
    struct Case {
        std::string name;
        PdfFont font;
        std::string code;
        std::string expected;
    };
    // Without a collection, an Identity code is taken as the code point itself; controls such as
    // 07 and 85, surrogates and noncharacters give U+FFFD, though tab passes. An embedded CMap's
    // CID is tried first: 0001 in a range from 0000 at CID 100 gives 101, which is 'e', while CID
    // 7 is a control, so 0041 falls back to its own value 'A'. Under the name Custom the CID gives
    // no character. With a ToUnicode map present, a miss ends in U+FFFD and the code value is not
    // tried.
    const Case cases[] = {
        {"identity", composite_font("Identity-H"), hex("0041"), "A"},
        {"identity, control character", composite_font("Identity-H"), hex("0007"), std::string(fffd)},
        {"identity, tab", composite_font("Identity-V"), hex("0009"), "\t"},
        {"identity, C1 control", composite_font("Identity-H"), hex("0085"), std::string(fffd)},
        {"identity, surrogate", composite_font("Identity-H"), hex("D800"), std::string(fffd)},
        {"identity, noncharacter", composite_font("Identity-H"), hex("FDD0"), std::string(fffd)},
        {"identity, FFFE", composite_font("Identity-H"), hex("FFFE"), std::string(fffd)},
        {"identity, zero", composite_font("Identity-H"), hex("0000"), std::string(fffd)},
        {"identity, four bytes", composite_font("Identity-H"), hex("0001F600"), "\xF0\x9F\x98\x80"},
        {"identity, one byte", composite_font("Identity-H"), hex("42"), "B"},
        {"identity prefix only", composite_font("Identity-Custom"), hex("0041"), "A"},
        {"unknown CMap name", composite_font("UniJIS-UCS2-HW-H"), hex("0041"), std::string(fffd)},
        {"to unicode", with_to_unicode(composite_font("UniJIS-UCS2-H"), "beginbfchar <3042> <3042> endbfchar"),
         hex("3042"), "\xE3\x81\x82"},
        {"cmap bf text", with_cmap(composite_font("Custom"), "beginbfchar <0001> <0058> endbfchar"), hex("0001"),
         "X"},
        {"cmap cid under identity name",
         with_cmap(composite_font("Identity-H"), "begincidrange <0000> <00FF> 100 endcidrange"), hex("0001"), "e"},
        {"cmap cid not printable, then code value",
         with_cmap(composite_font("Identity-H"), "begincidrange <0041> <0041> 7 endcidrange"), hex("0041"), "A"},
        {"cmap cid under other name", with_cmap(composite_font("Custom"), "begincidrange <0000> <00FF> 100 endcidrange"),
         hex("0001"), std::string(fffd)},
        {"to unicode miss is no character",
         with_to_unicode(composite_font("Identity-H"), "beginbfchar <0001> <0058> endbfchar"), hex("0041"),
         std::string(fffd)},
        {"to unicode miss under an embedded cmap is no character",
         with_to_unicode(with_cmap(composite_font("Identity-H"), "begincidrange <0000> <00FF> 0 endcidrange"),
                         "beginbfchar <0001> <0058> endbfchar"),
         hex("0041"), std::string(fffd)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decode_font_code(c.font, c.code), c.expected);
    }
}

// Fonts whose CIDs belong to an Adobe collection read through its table;
// predefined CMaps other than Identity take codes to CIDs of their own
// collection, or are Unicode already.
TEST(DecodeFontCode, CidCollections) {
    using enum CidCollection;
    struct Case {
        std::string name;
        PdfFont font;
        std::string code;
        std::string expected;
    };
    // Sets the font's own collection, which the Identity rows need because the name Identity-H
    // does not tell which characters the CIDs stand for.
    const auto japan1 = [](std::string encoding) { return with_collection(composite_font(encoding), Japan1); };
    // CID 1125, hex 0465, is 亜 in Japan1, and the rows reach it as a plain code, through an
    // embedded range from 41 and through predefined CMaps. Unlike the fonts without a collection
    // above, a ToUnicode miss goes on to the collection here. A CID without text ends the search:
    // 0465 mapped to CID 0 gives U+FFFD, not the text of CID 0465. The UTF-16 pair D840 DC0B gives
    // hex 10000 + 40 * 400 + B = 2000B.
    const Case cases[] = {
        {"identity cid", japan1("Identity-H"), hex("0465"), "亜"},
        {"identity cid of a run", japan1("Identity-V"), hex("034B"), "あ"},
        {"identity cid without text", japan1("Identity-H"), hex("0000"), std::string(fffd)},
        {"identity cid past the collection", japan1("Identity-H"), hex("7000"), std::string(fffd)},
        {"to unicode first", with_to_unicode(japan1("Identity-H"), "beginbfchar <0465> <0058> endbfchar"),
         hex("0465"), "X"},
        {"to unicode miss reads the collection",
         with_to_unicode(japan1("Identity-H"), "beginbfchar <0001> <0058> endbfchar"), hex("0465"), "亜"},
        {"embedded cmap cid", with_cmap(japan1("Identity-H"), "begincidrange <41> <41> 1125 endcidrange"), hex("41"),
         "亜"},
        {"embedded cmap cid without text",
         with_cmap(japan1("Identity-H"), "begincidrange <0465> <0465> 0 endcidrange"), hex("0465"),
         std::string(fffd)},
        {"embedded cmap over a predefined parent",
         with_cmap(japan1("Identity-H"), "/90ms-RKSJ-H usecmap begincidrange <41> <41> 1125 endcidrange"),
         hex("889F"), "亜"},
        {"90ms-RKSJ two bytes", composite_font("90ms-RKSJ-H"), hex("889F"), "亜"},
        {"90ms-RKSJ one byte", composite_font("90ms-RKSJ-H"), hex("41"), "A"},
        {"90ms-RKSJ half-width katakana", composite_font("90ms-RKSJ-V"), hex("B1"), "ｱ"},
        {"90ms-RKSJ code outside its ranges", composite_font("90ms-RKSJ-H"), hex("8100"), std::string(fffd)},
        {"the CMap's collection over the font's", with_collection(composite_font("90ms-RKSJ-H"), GB1), hex("889F"),
         "亜"},
        {"H", composite_font("H"), hex("3021"), "亜"},
        {"V own range", composite_font("V"), hex("2122"), "、"},
        {"V falls back to H", composite_font("V"), hex("3021"), "亜"},
        {"GBK-EUC", composite_font("GBK-EUC-H"), hex("B0A1"), "啊"},
        {"ETen-B5", composite_font("ETen-B5-V"), hex("A440"), "一"},
        {"KSCms-UHC", composite_font("KSCms-UHC-H"), hex("B0A1"), "가"},
        {"to unicode miss reads the predefined CMap",
         with_to_unicode(composite_font("KSCms-UHC-H"), "beginbfchar <41> <0058> endbfchar"), hex("B0A1"), "가"},
        {"UCS2 code is Unicode", composite_font("UniKS-UCS2-H"), hex("AC00"), "가"},
        {"UCS2 surrogate is no character", composite_font("UniGB-UCS2-H"), hex("D800"), std::string(fffd)},
        {"UTF16 pair", composite_font("UniJIS-UTF16-H"), hex("D840DC0B"), "𠀋"},
        {"UTF16 broken pair", composite_font("UniCNS-UTF16-H"), hex("D840D840"), std::string(fffd)},
        {"UTF16 control", composite_font("UniJIS-UTF16-V"), hex("0007"), std::string(fffd)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decode_font_code(c.font, c.code), c.expected);
    }
}

TEST(DecodeFontString, CutsCodesByFontKind) {
    using enum BuiltinEncoding;
    struct Case {
        std::string name;
        PdfFont font;
        std::string bytes;
        std::string expected;
    };
    // Under Identity-H, 00 41 42 is cut into 0041 and a lone 42, still read as B. With the
    // codespace 00-80 and 8140-FEFE, 41 81 40 is 41 and 8140, giving 'a' and U+3000. For
    // 90ms-RKSJ-H the lengths come from the predefined CMap, and the last byte A5, absent from the
    // ToUnicode map, is read through that CMap as U+FF65.
    const Case cases[] = {
        {"simple", simple_font(WinAnsiEncoding), "Hi!", "Hi!"},
        {"empty", simple_font(WinAnsiEncoding), "", ""},
        {"identity with odd rest", composite_font("Identity-H"), hex("004142"), "AB"},
        {"one-byte code length", composite_font("Custom-H", 1), hex("4142"), "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"embedded codespace",
         with_cmap(with_to_unicode(composite_font("Custom"),
                                   "beginbfchar <41> <0061> <8140> <3000> endbfchar"),
                   "begincodespacerange <00> <80> <8140> <FEFE> endcodespacerange"),
         hex("418140"), "a\xE3\x80\x80"},
        {"mixed predefined CMap without embedded program",
         with_to_unicode(composite_font("90ms-RKSJ-H"), "beginbfchar <41> <0061> <8140> <3000> endbfchar"),
         hex("418140A5"), "a\xE3\x80\x80\xEF\xBD\xA5"},
        {"utf-16 predefined CMap keeps surrogate pairs whole",
         with_to_unicode(composite_font("UniJIS-UTF16-H"), "beginbfchar <D840DC0B> <D840DC0B> endbfchar"),
         hex("D840DC0B"), "\xF0\xA0\x80\x8B"},
        {"type3", type3_font(WinAnsiEncoding), "ab", "ab"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decode_font_string(c.font, c.bytes), c.expected);
        // The contexts of all rows carry the same 5 and 0, so each row gets its own cache; in a
        // shared one, texts stored for an earlier font could answer for this one.
        GlyphTextCache cache;
        FontDecodeContext context{cache, 5, 0, c.font};
        EXPECT_EQ(decode_font_string_cached(context, c.bytes), c.expected);
        EXPECT_EQ(decode_font_string_cached(context, c.bytes), c.expected);  // now from the cache
    }
}

// A code's byte length is part of the cache key: in a CMap with one- and
// two-byte codes the one-byte 41 and the two-byte 00 41 are different codes.
TEST(DecodeFontStringCached, CodesOfEqualValueAndOtherLengthStayApart) {
    // The first byte decides the length: 40 to 7F stands alone, 00 to 3F starts a two-byte code.
    // So 41 00 41 41 splits into 41, 0041 and 41.
    PdfFont font = with_cmap(
        with_to_unicode(composite_font("Custom"), "beginbfchar <41> <0061> <0041> <0042> endbfchar"),
        "begincodespacerange <40> <7F> <0000> <3FFF> endcodespacerange");
    GlyphTextCache cache;
    FontDecodeContext context{cache, 5, 0, font};
    EXPECT_EQ(decode_font_string_cached(context, hex("41")), "a");
    EXPECT_EQ(decode_font_string_cached(context, hex("0041")), "B");
    EXPECT_EQ(decode_font_string_cached(context, hex("41004141")), "aBa");
    EXPECT_EQ(decode_font_code_cached(context, hex("0041")), "B");
    // The string calls and the single-code call share their entries, so the repeats add nothing. A
    // key on the value 41 alone would leave one entry and give one of the codes the other's text.
    EXPECT_EQ(cache.size(), 2u);
}

TEST(DecodeFontCodeCached, LongCodesBypassTheCache) {
    // The five-byte code has a ToUnicode entry, so its text shows that a code kept out of the
    // cache is still decoded.
    PdfFont font = with_to_unicode(composite_font("Custom"), "beginbfchar <0102030405> <0041> endbfchar");
    GlyphTextCache cache;
    FontDecodeContext context{cache, 5, 0, font};
    EXPECT_EQ(decode_font_code_cached(context, hex("0102030405")), "A");
    EXPECT_EQ(decode_font_code_cached(context, ""), fffd);
    EXPECT_EQ(cache.size(), 0u);
    // A two-byte code without a character is stored too, so U+FFFD is a cached answer like other
    // texts.
    EXPECT_EQ(decode_font_code_cached(context, hex("0102")), fffd);
    EXPECT_EQ(cache.size(), 1u);
}

TEST(DecodeFontStringCached, FontsWithEqualCodesKeepTheirOwnTexts) {
    PdfFont first = with_to_unicode(simple_font(BuiltinEncoding::WinAnsiEncoding), "beginbfchar <41> <0031> endbfchar");
    PdfFont second = simple_font(BuiltinEncoding::WinAnsiEncoding);
    GlyphTextCache cache;
    // The contexts share one cache and differ in 5 and 6. The first stores '1' for code 41, and
    // the second must still read 41 as 'A' through WinAnsi.
    FontDecodeContext one{cache, 5, 0, first};
    FontDecodeContext two{cache, 6, 0, second};
    EXPECT_EQ(decode_font_string_cached(one, "AA"), "11");
    EXPECT_EQ(decode_font_string_cached(two, "AA"), "AA");
    // Starts non-empty to show that the append form adds to the string and does not clear it.
    std::string out = "x";
    append_font_string_cached(one, "A", out);
    EXPECT_EQ(out, "x1");
}

TEST(CodeSplitter, LengthsStayWithinTheString) {
    PdfFont font = composite_font("Identity-H", 4);
    CodeSplitter splitter(font);
    // Six bytes with four-byte codes: the first code takes four, and at offset 4 two bytes are
    // left, so the length is cut to 2 and a caller can take that many bytes without passing the
    // end.
    EXPECT_EQ(splitter.length_at(hex("000000410042"), 0), 4u);
    EXPECT_EQ(splitter.length_at(hex("000000410042"), 4), 2u);
    PdfFont zero = composite_font("Identity-H", 0);  // the loader never makes one, but cut by bytes
    // Loops move on by the returned length, so a 0 here would keep them at the same byte forever.
    EXPECT_EQ(CodeSplitter(zero).length_at("ab", 0), 1u);
}

}  // namespace font_decode_test
}  // namespace zarn::font
