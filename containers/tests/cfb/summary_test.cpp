/*
 * Builds property set streams byte by byte and checks what parse_summary_information reads from
 * them: exact errors for malformed streams, decoded strings and times for sound ones. The value
 * helpers produce the bytes of one property, and property_set lays a list of properties out as a
 * complete stream. Some tests then patch or cut that stream at offsets that follow from this
 * layout, so a change to the layout must be carried over to them. The last two tests bypass the
 * parser and check the time formatting and the merge into document metadata directly.
 */
#include "containers/src/cfb/summary.h"

#include "containers/tests/cfb/cfb_builder.h"

#include <gtest/gtest.h>

namespace zarn::containers {
namespace summary_test {

using testing::put_u16;
using testing::put_u32;

// The ids used below are 1 for the code page, 2 to 5 for title, subject, author and keywords, 8
// for the last author, and 12 and 13 for the times of creation and last saving. Type 30 marks a
// byte string and 64 a file time.
struct Property {
    std::uint32_t id;
    std::uint32_t type;
    std::vector<std::uint8_t> value;  // bytes after the type
};

// The count is written as given and not derived from the bytes, so that a case can claim 0 or 500
// bytes for a text of five. An honest count includes the terminating zero.
std::vector<std::uint8_t> string_value(std::vector<std::uint8_t> bytes, std::uint32_t count) {
    std::vector<std::uint8_t> value(4);
    put_u32(value, 0, count);
    value.insert(value.end(), bytes.begin(), bytes.end());
    return value;
}

// The page number takes two bytes; the other two stay zero to fill the four-byte unit.
std::vector<std::uint8_t> code_page_value(std::uint16_t page) {
    std::vector<std::uint8_t> value(4, 0);
    put_u16(value, 0, page);
    return value;
}

// A property set stream with one section at offset 48.
std::vector<std::uint8_t> property_set(const std::vector<Property>& properties) {
    // Byte order mark at 0, number of sections at 24, and at 44 the offset of the only section,
    // which follows directly at 48.
    std::vector<std::uint8_t> out(48, 0);
    put_u16(out, 0, 0xFFFE);
    put_u32(out, 24, 1);
    put_u32(out, 44, 48);
    // Eight bytes for the section's size and property count, then an id and offset pair of eight
    // bytes per property. The whole table is reserved first, so that values can be appended behind
    // it.
    std::vector<std::uint8_t> section(8 + 8 * properties.size(), 0);
    put_u32(section, 4, std::uint32_t(properties.size()));
    for (std::size_t i = 0; i < properties.size(); ++i) {
        put_u32(section, 8 + 8 * i, properties[i].id);
        // Offsets count from the start of the section. The current size is where the next value
        // will land, so it has to be taken before the insert below; with a single property it is 8
        // + 8 = 16.
        put_u32(section, 12 + 8 * i, std::uint32_t(section.size()));
        std::vector<std::uint8_t> value(4);
        put_u32(value, 0, properties[i].type);
        value.insert(value.end(), properties[i].value.begin(), properties[i].value.end());
        // Rounds up to a multiple of four, so the next value starts aligned: type, count and a
        // two-byte text make 10 bytes, stored as 12.
        value.resize((value.size() + 3) / 4 * 4, 0);
        section.insert(section.end(), value.begin(), value.end());
    }
    // The size is known only after the last value has been appended.
    put_u32(section, 0, std::uint32_t(section.size()));
    out.insert(out.end(), section.begin(), section.end());
    return out;
}

TEST(CfbSummary, MalformedStreamsFail) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::string text;
    };
    // Needs a size of at least 28 for the section count. The offset field ends at byte 48, so a
    // shorter stream goes without it, which is what the case of 40 bytes is about.
    auto with = [](std::size_t size, std::uint16_t order, std::uint32_t sections, std::uint32_t offset) {
        std::vector<std::uint8_t> b(size, 0);
        put_u16(b, 0, order);
        put_u32(b, 24, sections);
        if (size >= 48)
            put_u32(b, 44, offset);
        return b;
    };
    // An offset equal to the stream's length is already out of range. Offset 52 in 56 bytes is
    // within range but leaves four bytes, too few for the size and count that open a section.
    const Case cases[] = {
        {"27 bytes", std::vector<std::uint8_t>(27, 0),
         "CFB error: SummaryInformation stream too short (27 bytes, need at least 28)"},
        {"byte order", with(48, 0xFEFF, 1, 48), "CFB error: SummaryInformation bad byte order marker: 0xFEFF (expected 0xFFFE)"},
        {"no entry", with(40, 0xFFFE, 1, 0), "CFB error: SummaryInformation stream too short for property set entry"},
        {"offset 0", with(56, 0xFFFE, 1, 0),
         "CFB error: SummaryInformation property set offset 0 out of range (stream len 56)"},
        {"offset at end", with(56, 0xFFFE, 1, 56),
         "CFB error: SummaryInformation property set offset 56 out of range (stream len 56)"},
        {"header cut", with(56, 0xFFFE, 1, 52),
         "CFB error: property set header truncated\n  while parsing SummaryInformation property set"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto info = parse_summary_information(c.bytes);
        ASSERT_FALSE(info.ok());
        EXPECT_EQ(info.error().text(), c.text);
    }
}

TEST(CfbSummary, PropertiesAndEncodings) {
    const std::vector<std::uint8_t> test = {0x54, 0x65, 0x73, 0x74, 0x00};
    struct Case {
        const char* name;
        std::vector<Property> properties;
        SummaryInfo expected;
    };
    // Odd properties never fail the parse: a count of 0, a count past the end or string type 31
    // just leaves the field unset. Without a byte order mark or a known code page, bytes are read
    // as Windows-1252, so 0x80 becomes the euro sign, also for page 4242. The big-endian case has
    // no terminator: its count of 6 ends the text after the mark and two letters.
    const Case cases[] = {
        {"plain", {{2, 30, string_value(test, 5)}, {3, 30, string_value({'S', 0}, 2)}, {4, 30, string_value({'W', 0}, 2)}},
         {"Test", "S", "W"}},
        {"count 0", {{2, 30, string_value(test, 0)}}, {}},
        {"wide string type", {{2, 31, string_value(test, 5)}}, {}},
        {"count past the end", {{2, 30, string_value(test, 500)}}, {}},
        {"1252 euro", {{2, 30, string_value({0x80, 0}, 2)}}, {"\u20AC", {}, {}}},
        {"last non-empty wins", {{2, 30, string_value({'A', 0}, 2)}, {2, 30, string_value({'B', 0}, 2)}}, {"B", {}, {}}},
        {"empty keeps earlier", {{2, 30, string_value({'A', 0}, 2)}, {2, 30, string_value({0}, 1)}}, {"A", {}, {}}},
        {"utf-8 mark", {{2, 30, string_value({0xEF, 0xBB, 0xBF, 0xC3, 0xA9, 0}, 6)}}, {"\u00E9", {}, {}}},
        // A UTF-16 text ends at a zero code unit, not at the zero high byte of its first letter.
        {"utf-16le mark", {{2, 30, string_value({0xFF, 0xFE, 'h', 0, 'i', 0, 0, 0}, 8)}}, {"hi", {}, {}}},
        {"utf-16be mark", {{2, 30, string_value({0xFE, 0xFF, 0, 'h', 0, 'i'}, 6)}}, {"hi", {}, {}}},
        // The code-page property after the title still decides its encoding.
        {"code page 65001", {{2, 30, string_value({0xC3, 0xA9, 0}, 3)}, {1, 2, code_page_value(65001)}},
         {"\u00E9", {}, {}}},
        {"code page 1251", {{1, 2, code_page_value(1251)}, {2, 30, string_value({0xC4, 0xE0, 0}, 3)}},
         {"\u0414\u0430", {}, {}}},
        {"code page 1200", {{1, 2, code_page_value(1200)}, {2, 30, string_value({'h', 0, 'i', 0, 0, 0}, 6)}},
         {"hi", {}, {}}},
        {"unknown code page", {{1, 2, code_page_value(4242)}, {2, 30, string_value({0x80, 0}, 2)}},
         {"\u20AC", {}, {}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto info = parse_summary_information(property_set(c.properties));
        ASSERT_TRUE(info.ok()) << info.error().text();
        EXPECT_EQ(info.value(), c.expected);
    }
}

TEST(CfbSummary, NoSectionsGivesEmptyFields) {
    // 28 bytes is the shortest stream accepted. With a section count of zero, the missing section
    // entry is no error, unlike in the 40-byte case above.
    std::vector<std::uint8_t> bytes(28, 0);
    put_u16(bytes, 0, 0xFFFE);
    auto info = parse_summary_information(bytes);
    ASSERT_TRUE(info.ok());
    EXPECT_EQ(info.value(), SummaryInfo{});
}

TEST(CfbSummary, HugePropertyCountIsBoundedByTheStream) {
    auto bytes = property_set({{2, 30, string_value({'T', 0}, 2)}});
    // Overwrites the property count, four bytes into the section at 48. The one real pair comes
    // first and must still give the title, although the count promises far more pairs than the
    // stream can hold.
    put_u32(bytes, 48 + 4, 0xFFFFFFFF);
    auto info = parse_summary_information(bytes);
    ASSERT_TRUE(info.ok());
    EXPECT_EQ(info.value().title, "T");
}

// Stores the low half first; the cast to 32 bits drops the upper half, which the shift then
// supplies.
std::vector<std::uint8_t> filetime_value(std::uint64_t filetime) {
    std::vector<std::uint8_t> value(8);
    put_u32(value, 0, std::uint32_t(filetime));
    put_u32(value, 4, std::uint32_t(filetime >> 32));
    return value;
}

TEST(CfbSummary, KeywordsLastAuthorAndTimes) {
    const std::uint64_t created = 132'593'079'670'000'000;  // 2021-03-04T05:06:07Z
    auto info = parse_summary_information(property_set({
        {5, 30, string_value({'a', ',', ' ', 'b', 0}, 5)},
        {8, 30, string_value({'G', 'r', 'a', 'c', 'e', 0}, 6)},
        {12, 64, filetime_value(created)},
        {13, 64, filetime_value(0)},  // never saved: left absent
    }));
    ASSERT_TRUE(info.ok()) << info.error().text();
    // Comparing the whole struct also proves that the zero time left last_saved absent and that no
    // other field was filled.
    SummaryInfo expected;
    expected.keywords = "a, b";
    expected.last_author = "Grace";
    expected.created = "2021-03-04T05:06:07Z";
    EXPECT_EQ(info.value(), expected);

    // A time of another type, or cut by the stream's end, is absent.
    auto wrong = parse_summary_information(property_set({{12, 3, filetime_value(created)}}));
    ASSERT_TRUE(wrong.ok());
    EXPECT_FALSE(wrong.value().created);
    auto cut = property_set({{13, 64, filetime_value(created)}});
    // The stream has 48 + 16 + 12 = 76 bytes and ends with the eight bytes of the time. Removing
    // four takes away its upper half, while the section still declares its full size.
    cut.resize(cut.size() - 4);
    auto cut_info = parse_summary_information(cut);
    ASSERT_TRUE(cut_info.ok());
    EXPECT_FALSE(cut_info.value().last_saved);
}

TEST(CfbSummary, FiletimeText) {
    struct Case {
        std::uint64_t filetime;
        std::optional<std::string> text;
    };
    // Counts units of 100 nanoseconds from the start of 1601, so 10'000'000 is one second. Zero
    // means no time at all. The cases straddle 1970, where a signed or unsigned slip would show,
    // and the end of the year 9999, after which there is no text.
    const Case cases[] = {
        {0, std::nullopt},
        {10'000'000, "1601-01-01T00:00:01Z"},
        {116'444'735'990'000'000, "1969-12-31T23:59:59Z"},
        {116'444'736'000'000'000, "1970-01-01T00:00:00Z"},
        {125'963'423'999'999'999, "2000-02-29T23:59:59Z"},  // parts of a second are dropped
        {2'650'467'743'990'000'000, "9999-12-31T23:59:59Z"},
        {2'650'467'744'000'000'000, std::nullopt},
        {UINT64_MAX, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filetime);
        EXPECT_EQ(filetime_text(c.filetime), c.text);
    }
}

TEST(CfbSummary, MetadataTakesOnlyWhatIsThere) {
    core::DocumentMetadata metadata = core::metadata_with_page_count(3);
    metadata.title = "Slide title";
    // Present but empty, which counts as not there: the expected metadata has no keywords. The
    // title is not set in the summary, so the one already in the metadata must survive.
    SummaryInfo summary;
    summary.author = "Ann";
    summary.keywords = "";
    summary.last_saved = "2022-08-09T10:11:12Z";
    add_summary_metadata(summary, metadata);
    core::DocumentMetadata expected = core::metadata_with_page_count(3);
    expected.title = "Slide title";
    expected.author = "Ann";
    expected.modification_date = "2022-08-09T10:11:12Z";
    EXPECT_EQ(metadata, expected);
}

}  // namespace summary_test
}  // namespace zarn::containers
