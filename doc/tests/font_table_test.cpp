/*
 * The tests assemble font tables byte by byte and compare the names, or the exact error text, that
 * parse_font_table returns. A name goes through units, which makes UTF-16, and font, which puts
 * the fixed part in front, before sttbf adds the header and the sizes. parse_whole then reads the
 * table from a non-zero offset. Two tests leave this path: the counted form writes its own header
 * and records, and the test of offsets and lengths calls the parser directly. A damaged header is
 * expected to be an error, while a damaged entry ends the list and keeps the names before it.
 */
#include "doc/src/font_table.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::doc {
namespace font_table_test {

using Bytes = std::vector<std::uint8_t>;
using Names = std::vector<std::string>;

// Writes the low byte first and drops everything above 16 bits: 10001 is 0x2711 and comes out as
// 11 27.
void put16(Bytes& out, std::uint32_t value) {
    out.push_back(std::uint8_t(value));
    out.push_back(std::uint8_t(value >> 8));
}

// A font record: the 40-byte fixed part (filled with 0x11 so that a name read
// from the wrong place shows), then the given UTF-16 units.
Bytes font(const std::vector<std::uint16_t>& units) {
    // The parentheses matter: braces would make a vector of two bytes, 40 and 0x11, instead of 40
    // bytes.
    Bytes out(40, 0x11);
    for (std::uint16_t unit : units)
        put16(out, unit);
    return out;
}

// Widens each char to one unit, which is right for ASCII only; names outside it are given as units
// directly. Without the terminator the name has to end where the entry's data ends.
std::vector<std::uint16_t> units(std::string_view ascii, bool terminated = true) {
    std::vector<std::uint16_t> out(ascii.begin(), ascii.end());
    if (terminated)
        out.push_back(0);
    return out;
}

// Makes an odd data size: the 44 bytes of a record with two units become 45, and the last byte is
// half a unit.
Bytes with_byte(Bytes data, std::uint8_t byte) {
    data.push_back(byte);
    return data;
}

// An SttbfFfn announcing `count` entries, each entry followed by
// `extra_size` bytes of 0xEE.
Bytes sttbf(std::uint32_t count, std::uint16_t extra_size, const std::vector<Bytes>& entries,
            std::uint16_t marker = 0xFFFF) {
    // The default marker selects the extended form. With another value the same two bytes are read
    // as a plain count, which the damaged-table test uses. The count is not tied to the number of
    // entries, so a test can announce more than it writes.
    Bytes out;
    put16(out, marker);
    put16(out, count);
    put16(out, extra_size);
    for (const Bytes& data : entries) {
        // The stored size covers the entry's data alone; the extra bytes after it are announced
        // once, in the header, and a reader must add them to reach the next entry.
        put16(out, std::uint32_t(data.size()));
        out.insert(out.end(), data.begin(), data.end());
        out.resize(out.size() + extra_size, 0xEE);
    }
    return out;
}

core::Result<Names> parse_whole(const Bytes& sttb) {
    // Two bytes of other table data in front, so the offset is used.
    Bytes table = {0x55, 0x55};
    table.insert(table.end(), sttb.begin(), sttb.end());
    // The length is that of the font table alone, so offset 2 plus length ends exactly at the end
    // of the stream.
    return parse_font_table(table, 2, std::uint32_t(sttb.size()));
}

TEST(ParseFontTable, ReadsNamesInFileOrder) {
    const Bytes arial = font(units("Arial"));
    // Announces three entries and writes two; the names that are there must still come back
    // without an error.
    Bytes two_entries = sttbf(3, 0, {arial, font(units("Symbol"))});
    Bytes cut_size = sttbf(2, 0, {arial});
    cut_size.push_back(0x30);  // one byte of the second entry's size
    // The second entry announces 56 bytes, 40 fixed and 8 units, and 55 remain. It must be dropped
    // whole, not returned as a shortened name.
    Bytes cut_data = sttbf(2, 0, {arial, font(units("Courier"))});
    cut_data.pop_back();
    struct Case {
        std::string_view name;
        Bytes sttb;
        Names names;
    };
    // A name needs one whole unit behind the 40 fixed bytes: data of 0, 40 or 41 bytes gives an
    // empty name that still takes its place in the list, so later font indexes do not shift, and
    // 42 bytes give one letter.
    const Case cases[] = {
        {"no entries", sttbf(0, 0, {}), {}},
        {"terminated names", sttbf(2, 0, {arial, font(units("Times New Roman"))}), {"Arial", "Times New Roman"}},
        {"junk after the terminator", sttbf(1, 0, {font({'A', 'b', 0, 'Z', 'Z'})}), {"Ab"}},
        {"name ends with its data", sttbf(1, 0, {font(units("Cambria", false))}), {"Cambria"}},
        {"extra data after every entry", sttbf(2, 3, {arial, font(units("Wingdings"))}), {"Arial", "Wingdings"}},
        {"data sizes 0, 40, 41, 42", sttbf(4, 0, {{}, Bytes(40, 0x41), Bytes(41, 0x41), font({'Q'})}),
         {"", "", "", "Q"}},
        {"odd data size drops the half unit", sttbf(1, 0, {with_byte(font({'X', 'Y'}), 'Z')}), {"XY"}},
        {"non-ASCII name", sttbf(1, 0, {font({0x03A3, 0x5B8B, 0})}), {"\u03A3\u5B8B"}},
        {"unpaired surrogate", sttbf(1, 0, {font({'A', 0xD800, 'B'})}), {"A\uFFFDB"}},
        {"three announced, two fit", two_entries, {"Arial", "Symbol"}},
        {"size of an entry cut", cut_size, {"Arial"}},
        {"data of an entry cut", cut_data, {"Arial"}},
        {"extra data runs past the end", sttbf(2, 200, {arial}), {"Arial"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto names = parse_whole(c.sttb);
        ASSERT_TRUE(names.ok()) << names.error().text();
        EXPECT_EQ(names.value(), c.names);
    }
}

TEST(ParseFontTable, DamagedTablesAreErrors) {
    // An empty table is just the six header bytes, so removing one leaves less than the smallest
    // size accepted.
    Bytes five = sttbf(0, 0, {});
    five.pop_back();
    struct Case {
        std::string_view name;
        Bytes sttb;
        std::string error;
    };
    // These errors come from the header alone, as no entry follows it. 0xFFFE is one below the
    // extended marker and therefore counts as 65534 fonts.
    const Case cases[] = {
        {"five bytes", five, "SttbfFfn too small: 5 bytes, need at least 6"},
        {"a plain count past the limit", sttbf(0, 0, {}, 0xFFFE), "SttbfFfn: too many fonts: 65534, maximum is 10000"},
        {"10,001 entries", sttbf(10'001, 0, {}), "SttbfFfn: too many fonts: 10001, maximum is 10000"},
        {"65,535 entries", sttbf(0xFFFF, 0, {}), "SttbfFfn: too many fonts: 65535, maximum is 10000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto names = parse_whole(c.sttb);
        ASSERT_FALSE(names.ok());
        EXPECT_EQ(names.error().text(), c.error);
    }
}

// The form Word and LibreOffice write: a plain count, the extra size, then
// records whose first byte is their length less one (that byte counted),
// the name at the same place as in the extended form.
TEST(ParseFontTable, CountedFormAsWordWritesIt) {
    // The length byte is set last because it covers the padding too: "Symbol" with its terminator
    // is 14 bytes, plus 40 and 4 of padding makes 58, stored as 57. A record may not exceed 256
    // bytes, or the cast would cut the length.
    auto record = [](std::string_view name, std::size_t padding = 0) {
        Bytes out = font(units(name));
        out.resize(out.size() + padding, 0);
        out[0] = std::uint8_t(out.size() - 1);
        return out;
    };
    struct Case {
        std::string_view name;
        std::uint16_t count;
        std::vector<Bytes> records;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"two fonts", 2, {record("Times New Roman"), record("Symbol", 4)}, {"Times New Roman", "Symbol"}},
        {"a count past the records read what is there", 5, {record("Arial")}, {"Arial"}},
        {"no fonts", 0, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes sttb;
        put16(sttb, c.count);
        put16(sttb, 0);
        for (const Bytes& r : c.records)
            sttb.insert(sttb.end(), r.begin(), r.end());
        // This form's header is only four bytes, but the parser refuses tables under six, so the
        // case without fonts has to be filled up with zeros.
        sttb.resize(std::max<std::size_t>(sttb.size(), 6), 0);
        auto names = parse_whole(sttb);
        ASSERT_TRUE(names.ok()) << names.error().text();
        EXPECT_EQ(names.value(), c.names);
    }
    // A record whose length byte runs past the table ends the list.
    Bytes cut;
    // The length byte 200 stands for a record of 201 bytes, of which the 20-byte table holds 16
    // after its four header bytes.
    put16(cut, 1);
    put16(cut, 0);
    cut.push_back(200);
    cut.resize(20, 0);
    auto names = parse_whole(cut);
    ASSERT_TRUE(names.ok());
    EXPECT_TRUE(names.value().empty());
}

TEST(ParseFontTable, PlaceInTheTableStream) {
    // The size is 6 bytes of header, 2 of entry size, 40 fixed and 12 for the five letters and
    // their terminator: 60.
    const Bytes table = sttbf(1, 0, {font(units("Arial"))});
    const std::uint32_t size = std::uint32_t(table.size());
    struct Case {
        std::uint32_t fc;
        std::uint32_t lcb;
        std::string error;  // empty: no error and no names
    };
    // A length of 0 means no font table, whatever the offset says. In the last case the end of the
    // range needs more than 32 bits; a sum that wrapped would show 4294967294 in the message.
    const Case cases[] = {
        {0, 0, ""},
        {0xFFFF'FFFF, 0, ""},
        {0, size + 1, "SttbfFfn out of bounds: offset 0..61, table stream length 60"},
        {size, 1, "SttbfFfn out of bounds: offset 60..61, table stream length 60"},
        {0xFFFF'FFFF, 0xFFFF'FFFF, "SttbfFfn out of bounds: offset 4294967295..8589934590, table stream length 60"},
    };
    // The expected messages spell out 60, so a change of the sample table should fail here first.
    ASSERT_EQ(size, 60u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        auto names = parse_font_table(table, c.fc, c.lcb);
        if (c.error.empty()) {
            ASSERT_TRUE(names.ok());
            EXPECT_TRUE(names.value().empty());
        } else {
            ASSERT_FALSE(names.ok());
            EXPECT_EQ(names.error().text(), c.error);
        }
    }
}

TEST(ParseFontTable, FontCountLimit) {
    // Entries of data size 0: 10,000 of them are read as empty names.
    const Bytes at_limit = sttbf(max_fonts, 0, std::vector<Bytes>(max_fonts));
    auto names = parse_whole(at_limit);
    ASSERT_TRUE(names.ok()) << names.error().text();
    EXPECT_EQ(names.value(), Names(max_fonts));
}

}  // namespace font_table_test
}  // namespace zarn::doc
