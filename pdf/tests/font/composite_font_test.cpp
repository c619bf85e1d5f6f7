/*
 * Loads Type 0 fonts and their CID descendants from small in-memory objects and checks the fields
 * that come out and the messages sent to the sink. Object 1 is the dictionary under test, and the
 * parts after it are numbered from 2, which is what references such as 2 0 R in the cases rely on.
 * Some tests go through load_composite for the whole font, others call load_cid_font on the
 * descendant alone. One test carries the loaded font on into text decoding, to show that the
 * collection and the ToUnicode map take effect there. References to object 9 stand for a missing
 * object.
 */
#include "pdf/src/font/loader/composite_font.h"

#include "font/src/font_decode.h"

#include "pdf/src/resolve/typed_lookups.h"
#include "pdf/tests/font/loader_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zarn::pdf {
namespace composite_font_test {

using testing::info;
using testing::loader_messages;
using testing::LoaderMessage;
using testing::object;
using testing::resolver_with;
using testing::stream;
using testing::warning;

// The messages are the shortened form most checks compare; the full records are kept beside them
// for details such as the offset of a warning.
struct LoadedComposite {
    font::CompositeFont font;
    std::vector<LoaderMessage> messages;
    std::vector<PdfWarning> records;
};

// Uses EXPECT rather than ASSERT because the function returns a value, and ASSERT needs a void
// function. If loading fails, the failure is recorded and the caller goes on with a default font.
LoadedComposite load_composite(const std::vector<testing::Part>& parts) {
    auto [resolver, sink] = resolver_with(parts);
    auto dict = resolve_dict(resolver, ObjRef{1, 0});
    EXPECT_TRUE(dict.ok());
    auto loaded = load_composite_font(resolver, dict.value());
    EXPECT_TRUE(loaded.ok()) << loaded.error().text();
    return {loaded.ok() ? std::move(loaded).value() : font::CompositeFont{}, loader_messages(*sink), sink->records};
}

TEST(CompositeFont, EncodingNameCodeLengthAndWritingMode) {
    struct Case {
        const char* encoding;
        std::string name;
        std::uint8_t code_length;
        bool vertical;
    };
    // Only a name sets the encoding; a missing entry or a string leaves Identity-H. Writing is
    // vertical when the name is V itself or ends in -V, so AV stays horizontal.
    const Case cases[] = {
        {"", "Identity-H", 2, false},
        {"/Encoding /Identity-V", "Identity-V", 2, true},
        {"/Encoding /UniJIS-UCS2-HW-V", "UniJIS-UCS2-HW-V", 2, true},
        {"/Encoding /90ms-RKSJ-H", "90ms-RKSJ-H", 2, false},
        {"/Encoding /V", "V", 2, true},
        {"/Encoding /H", "H", 2, false},
        {"/Encoding /AV", "AV", 2, false},
        {"/Encoding (Identity-V)", "Identity-H", 2, false},
        {"/Encoding 2 0 R", "Identity-H", 2, false},  // a name object, not a CMap stream
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.encoding);
        auto loaded = load_composite({object(std::string("<< /Subtype /Type0 ") + c.encoding + " >>"),
                                      object("/Identity-V")});
        EXPECT_EQ(loaded.font.encoding_name, c.name);
        EXPECT_EQ(loaded.font.code_length, c.code_length);
        EXPECT_EQ(loaded.font.vertical, c.vertical);
        // A predefined encoding is kept by its name alone; the cmap field is filled from an
        // embedded stream.
        EXPECT_FALSE(loaded.font.cmap);
        // Without descendants the CID font has its defaults.
        EXPECT_EQ(loaded.font.cid_font, font::CidFont{});
        EXPECT_TRUE(loaded.messages.empty());
    }
}

TEST(CompositeFont, EmbeddedCMapAndToUnicode) {
    auto loaded = load_composite(
        {object("<< /Subtype /Type0 /BaseFont /Ming /Encoding 2 0 R /ToUnicode 3 0 R >>"),
         stream("2 begincodespacerange <00> <80> <8140> <FFFF> endcodespacerange 1 begincidrange <8140> <8150> 1 "
                "endcidrange"),
         stream("1 beginbfchar <8140> <4E00> endbfchar")});
    ASSERT_TRUE(loaded.font.cmap);
    // The range starts at code 8140 with CID 1, so code 8141 is 1 + (0x8141 - 0x8140) = CID 2.
    EXPECT_EQ(font::cmap_code_to_cid(*loaded.font.cmap, "\x81\x41"), 2u);
    // An embedded CMap does not give the font a new encoding name, so the default one stays.
    EXPECT_EQ(loaded.font.encoding_name, "Identity-H");
    ASSERT_TRUE(loaded.font.to_unicode);
    // The order is part of the check: the ToUnicode map is reported before the encoding CMap.
    EXPECT_EQ(loaded.messages,
              (std::vector<LoaderMessage>{info("resolved ToUnicode CMap (1 mappings) for composite font Ming"),
                                          info("parsed embedded CMap stream (2 codespace ranges)")}));

    // An empty program still counts as a CMap.
    auto empty = load_composite({object("<< /Subtype /Type0 /Encoding 2 0 R >>"), stream("")});
    ASSERT_TRUE(empty.font.cmap);
    EXPECT_EQ(empty.messages, std::vector<LoaderMessage>{info("parsed embedded CMap stream (0 codespace ranges)")});

    // The stream exists but is not valid zlib data. The font still loads, without a CMap, and
    // load_composite would record a failure if it did not.
    auto undecodable =
        load_composite({object("<< /Subtype /Type0 /Encoding 2 0 R >>"), stream("garbage", "/Filter /FlateDecode")});
    EXPECT_FALSE(undecodable.font.cmap);
    ASSERT_FALSE(undecodable.records.empty());
    // Only the last record is examined, so the check holds even if the decoding step reports
    // something of its own first. The end of the message depends on the decoder, hence the prefix
    // comparison.
    const PdfWarning& last = undecodable.records.back();
    EXPECT_TRUE(last.message.starts_with("failed to decode /Encoding CMap stream: ")) << last.message;
    EXPECT_EQ(last.kind, PdfWarningKind::DecodeError);
    EXPECT_TRUE(last.offset);

    // A reference to a missing object is passed over silently, unlike a stream that is found but
    // cannot be decoded.
    auto unresolvable = load_composite({object("<< /Subtype /Type0 /Encoding 9 0 R >>")});
    EXPECT_FALSE(unresolvable.font.cmap);
    EXPECT_TRUE(unresolvable.messages.empty());
}

TEST(CompositeFont, Descendant) {
    const std::string descendant = "<< /Subtype /CIDFontType0 /BaseFont /Desc /DW 500 >>";
    struct Case {
        const char* name;
        std::string descendants;
        bool loaded;
    };
    // Object 2 is the descendant and object 3 an array that points to it, so the array and its
    // element may each be direct or referenced. In "[7 2 0 R]" the first element is the integer 7;
    // the usable reference behind it is not tried.
    const Case cases[] = {
        {"reference", "[2 0 R]", true},
        {"direct dictionary", "[" + descendant + "]", true},
        {"indirect array", "3 0 R", true},
        {"only the first counts", "[7 2 0 R]", false},
        {"empty", "[]", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto loaded = load_composite({object("<< /Subtype /Type0 /DescendantFonts " + c.descendants + " >>"),
                                      object(descendant), object("[2 0 R]"), object("7")});
        if (c.loaded) {
            EXPECT_EQ(loaded.font.cid_font.base_font, "Desc");
            EXPECT_FALSE(loaded.font.cid_font.not_cid_type0);
            EXPECT_EQ(loaded.font.cid_font.default_width, 500u);
        } else {
            // An unusable first element or an empty array is no error: the font loads and its
            // descendant keeps the default values.
            EXPECT_EQ(loaded.font.cid_font, font::CidFont{});
        }
    }
}

TEST(CidFont, SubtypeAndDefaultWidth) {
    struct Case {
        std::string entries;
        bool not_cid_type0;
        std::uint32_t default_width;
    };
    // An absent /DW gives 1000, and so do the real number 500.0 and the reference to object 2,
    // although that object holds 700. A negative integer is converted to 32 unsigned bits, so -1
    // becomes 4294967295. The subtype must be a name: the string (CIDFontType0) counts as not
    // being Type 0, as does a missing one.
    const Case cases[] = {
        {"/Subtype /CIDFontType0", false, 1000},
        {"/Subtype /CIDFontType2 /DW 0", true, 0},
        {"/Subtype (CIDFontType0) /DW 500.0", true, 1000},
        {"/DW -1", true, 4294967295u},
        {"/DW 2 0 R", true, 1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entries);
        auto [resolver, sink] = resolver_with({object("<< " + c.entries + " >>"), object("700")});
        auto dict = resolve_dict(resolver, ObjRef{1, 0});
        ASSERT_TRUE(dict.ok());
        font::CidFont font = load_cid_font(resolver, dict.value());
        EXPECT_EQ(font.not_cid_type0, c.not_cid_type0);
        EXPECT_EQ(font.default_width, c.default_width);
        EXPECT_TRUE(sink->records.empty());
    }
}

TEST(CidFont, CollectionFromCidSystemInfo) {
    using enum font::CidCollection;
    struct Case {
        std::string entries;
        font::CidCollection collection;
    };
    // Both /Registry and /Ordering are needed, but /Supplement is not. The system info may itself
    // be a reference, as may the registry string, and the ordering may be a name instead of a
    // string. Whatever cannot be read or is not a listed collection gives Unknown without a
    // warning.
    const Case cases[] = {
        {"/CIDSystemInfo << /Registry (Adobe) /Ordering (Japan1) /Supplement 6 >>", Japan1},
        {"/CIDSystemInfo << /Registry (Adobe) /Ordering (Korea1) >>", Korea1},
        {"/CIDSystemInfo 2 0 R", GB1},
        {"/CIDSystemInfo << /Registry 3 0 R /Ordering /CNS1 >>", CNS1},
        {"/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) >>", Unknown},
        {"/CIDSystemInfo << /Registry (Adobe) /Ordering 4 >>", Unknown},
        {"/CIDSystemInfo << /Ordering (Japan1) >>", Unknown},
        {"/CIDSystemInfo (Adobe-Japan1)", Unknown},
        {"/CIDSystemInfo 9 0 R", Unknown},
        {"", Unknown},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entries);
        auto [resolver, sink] = resolver_with({object("<< /Subtype /CIDFontType0 " + c.entries + " >>"),
                                               object("<< /Registry (Adobe) /Ordering (GB1) >>"), object("(Adobe)")});
        auto dict = resolve_dict(resolver, ObjRef{1, 0});
        ASSERT_TRUE(dict.ok());
        EXPECT_EQ(load_cid_font(resolver, dict.value()).collection, c.collection);
        EXPECT_TRUE(sink->records.empty());
    }
}

// What the loader reads reaches the text: the collection gives the text of a
// font without a ToUnicode map, and a ToUnicode map that leaves a code out
// makes it U+FFFD unless the font names a collection.
TEST(CompositeFont, TextThroughTheCidCollection) {
    const std::string japan1 = "/CIDSystemInfo << /Registry (Adobe) /Ordering (Japan1) /Supplement 6 >>";
    const std::string identity = "/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>";
    struct Case {
        std::string name;
        std::string to_unicode;  // the /ToUnicode entry of the Type 0 dictionary, if any
        std::string system_info;
        std::string expected;
    };
    // The ToUnicode map covers only code 0022, giving X. With Japan1 the other two codes fall
    // through to the collection; with Identity they have no source of text left. Without either
    // source the CID itself is the code point: 0x22 is the quotation mark, followed by U+0465 and
    // U+034B.
    const Case cases[] = {
        {"collection, no ToUnicode", "", japan1, "A亜あ"},
        {"collection, ToUnicode first, then the collection", "/ToUnicode 3 0 R", japan1, "X亜あ"},
        {"no collection, ToUnicode miss", "/ToUnicode 3 0 R", identity, "X\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"no collection, no ToUnicode: CIDs read as code points", "", identity, "\"\u0465\u034B"},
    };
    // CIDs 34, 1125 and 843 of Adobe-Japan1.
    const std::string codes("\x00\x22\x04\x65\x03\x4B", 6);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto loaded = load_composite({object("<< /Subtype /Type0 /Encoding /Identity-H " + c.to_unicode +
                                             " /DescendantFonts [2 0 R] >>"),
                                      object("<< /Subtype /CIDFontType0 /BaseFont /Ryumin-Light " + c.system_info +
                                             " >>"),
                                      stream("1 beginbfchar <0022> <0058> endbfchar")});
        // The codes were built with an explicit length of 6, because the first byte is zero and
        // would otherwise end the string at once.
        EXPECT_EQ(font::decode_font_string(font::PdfFont{loaded.font}, codes), c.expected);
    }
}

// Copies the entries out in the order the map keeps them, ascending by CID, so that they compare
// directly with a written list.
std::vector<font::CidWidth> widths_of(const font::CidWidthMap& map) {
    return {map.entries().begin(), map.entries().end()};
}

// After a bad item the reader goes on behind it and looks for the next entry, so one mistake need
// not cost the rest of the array. In "[1 2 /x 4 [6]]" the bad width at index 2 drops the range,
// and reading resumes at index 3 with CID 4.
TEST(CidFont, WidthArray) {
    constexpr auto FontError = PdfWarningKind::FontError;
    struct Case {
        std::string w;
        std::vector<font::CidWidth> widths;
        // The warnings expected before the closing info message, which the loop adds to each case.
        std::vector<LoaderMessage> warnings;
    };
    // Both ends of a range belong to it, so "1 10 20" gives ten entries.
    std::vector<font::CidWidth> one_to_ten;
    for (std::uint32_t cid = 1; cid <= 10; ++cid)
        one_to_ten.push_back({cid, 20});
    // A non-number inside a width array uses up its CID: in the first row (x) stands at CID 2, and
    // 700 goes to CID 3. A range whose end lies before its start assigns nothing and gives no
    // warning. In "[-5 [100]]" the negative start is rejected alone, so the array behind it is
    // then met where a start is expected and causes a second warning. For a repeated CID the last
    // width wins. Starting at 4294967295, the second width would need a CID beyond 32 bits and is
    // dropped.
    const Case cases[] = {
        {"[1 [500 (x) 700]]", {{1, 500}, {3, 700}}, {}},
        {"[7]", {}, {}},
        {"[1 10]", {}, {warning(FontError, "/W array: truncated range entry (missing width)")}},
        {"[1 10 20]", one_to_ten, {}},
        {"[5 3 400]", {}, {}},
        {"[0 99999 500]", {}, {warning(FontError, "/W array: range 0-99999 too large (100000), skipping")}},
        {"[0 4294967295 1 3 [2]]", {{3, 2}},
         {warning(FontError, "/W array: range 0-4294967295 too large (4294967296), skipping")}},
        {"[(a) 1 [500]]", {{1, 500}}, {warning(FontError, "/W array: expected integer at index 0, got string")}},
        {"[-5 [100]]", {},
         {warning(FontError, "/W array: expected integer at index 0, got integer"),
          warning(FontError, "/W array: expected integer at index 1, got array")}},
        {"[1 -2 4 [6]]", {{4, 6}},
         {warning(FontError, "/W array: expected integer (cid_end) at index 1, got integer")}},
        {"[1 2 /x 4 [6]]", {{4, 6}},
         {warning(FontError, "/W array: expected number (width) at index 2, got name")}},
        {"[1 /x 4 [6]]", {{4, 6}}, {warning(FontError, "/W array: expected integer (cid_end) at index 1, got name")}},
        {"[1 [100] 1 [200.5] 0 [3]]", {{0, 3}, {1, 200.5}}, {}},
        {"[4294967295 [1 2]]", {{4294967295u, 1}}, {}},
        {"3 0 R", {{8, 9}}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.w);
        auto [resolver, sink] =
            resolver_with({object("<< /BaseFont /CID /W " + c.w + " >>"), object("<< >>"), object("[8 [9]]")});
        auto dict = resolve_dict(resolver, ObjRef{1, 0});
        ASSERT_TRUE(dict.ok());
        font::CidFont font = load_cid_font(resolver, dict.value());
        EXPECT_EQ(widths_of(font.widths), c.widths);
        std::vector<LoaderMessage> expected = c.warnings;
        // The count is of distinct CIDs in the finished map, not of widths read: "[1 [100] 1
        // [200.5] 0 [3]]" reports 2. The message comes even when the count is 0.
        expected.push_back(info("loaded /W array (" + std::to_string(c.widths.size()) + " CID width entries) for CID"));
        EXPECT_EQ(loader_messages(*sink), expected);
    }

    // Without a readable /W there is no map and no info.
    for (const std::string w : {"", "/W 9 0 R", "/W 2 0 R", "/W 5"}) {
        // Object 2 is a dictionary, so that reference resolves but to the wrong type, while object
        // 9 does not exist. Both count as no /W, in contrast to "[7]" above, which is a readable
        // array without widths and does give the info message.
        auto [resolver, sink] = resolver_with({object("<< " + w + " >>"), object("<< >>")});
        auto dict = resolve_dict(resolver, ObjRef{1, 0});
        ASSERT_TRUE(dict.ok());
        EXPECT_TRUE(load_cid_font(resolver, dict.value()).widths.empty());
        EXPECT_TRUE(sink->records.empty()) << w;
    }
}

TEST(CidFont, ProgramIsKeptAndItsWidthsNotYetCompared) {
    // The embedded TrueType advances disagree with /W on every glyph, but
    // no program can be read yet, so nothing is compared.
    auto [resolver, sink] = resolver_with({object("<< /FontDescriptor 2 0 R /W [0 99 1] >>"),
                                           object("<< /FontFile2 3 0 R >>"), stream(std::string("\0\1\0\0glyf", 8))});
    auto dict = resolve_dict(resolver, ObjRef{1, 0});
    ASSERT_TRUE(dict.ok());
    // The range 0 to 99 gives 100 entries, and the program is kept although its eight bytes are no
    // complete font.
    font::CidFont font = load_cid_font(resolver, dict.value());
    EXPECT_EQ(font.program_kind, font::ProgramKind::FontFile2);
    ASSERT_TRUE(font.program);
    EXPECT_EQ(font.program->size(), 8u);
    // Comparing the whole list shows that no warning about differing widths was added. The font
    // has no /BaseFont, hence "(unnamed)".
    EXPECT_EQ(loader_messages(*sink), std::vector<LoaderMessage>{info("loaded /W array (100 CID width entries) for "
                                                                      "(unnamed)")});
}

}  // namespace composite_font_test
}  // namespace zarn::pdf
