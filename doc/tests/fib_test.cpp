#include "doc/src/fib.h"

#include "containers/tests/cfb/cfb_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace zarn::doc {
namespace fib_test {

using containers::testing::put_u16;
using containers::testing::put_u32;

// The shape of a FIB; the builder places every field from these counts.
struct FibShape {
    std::uint16_t nfib = 0x00C1;
    std::uint16_t flags = 0;
    std::uint16_t csw = 14;
    std::uint16_t cslw = 22;
    std::uint16_t pair_count = 93;
};

struct Layout {
    std::size_t longs;  // B
    std::size_t count;  // C
    std::size_t pairs;  // D
    std::size_t end;    // D + 8 x pair_count
};

Layout layout_of(const FibShape& shape) {
    Layout layout;
    layout.longs = 0x24 + 2 * std::size_t(shape.csw);
    layout.count = layout.longs + 4 * std::size_t(shape.cslw);
    layout.pairs = layout.count + 2;
    layout.end = layout.pairs + 8 * std::size_t(shape.pair_count);
    return layout;
}

// A WordDocument stream holding just the FIB, with every count, fc and lcb
// zero. Each count and pair lands past the header even for a short
// FibRgLw97, so the stream is long enough for all of them.
std::vector<std::uint8_t> fib_bytes(const FibShape& shape) {
    const Layout layout = layout_of(shape);
    std::vector<std::uint8_t> bytes(std::max(layout.end, layout.longs + 44), 0);
    put_u16(bytes, 0, 0xA5EC);
    put_u16(bytes, 2, shape.nfib);
    put_u16(bytes, 0x0A, shape.flags);
    put_u16(bytes, 0x20, shape.csw);
    put_u16(bytes, 0x22 + 2 * std::size_t(shape.csw), shape.cslw);
    put_u16(bytes, layout.count, shape.pair_count);
    return bytes;
}

std::string error_text(const core::Result<Fib>& result) {
    return result.ok() ? std::string("(parsed)") : result.error().text();
}

TEST(ParseFib, ReadsTheWord97LayoutAtItsFixedOffsets) {
    // Values written at the offsets a Word 97 FIB (csw 14, cslw 22,
    // cbRgFcLcb 93) has them, so a slip in placing B, C or D shows.
    std::vector<std::uint8_t> bytes = fib_bytes({});
    struct Field {
        std::size_t offset;
        std::uint32_t value;
    };
    const Field fields[] = {
        {0x4C, 101},   {0x50, 102},   {0x54, 103},   {0x5C, 104},   {0x60, 105},   {0x64, 106},  {0x68, 107},
        {0xFA, 1201},  {0xFE, 1202},  {0x102, 1301}, {0x106, 1302}, {0x112, 1501}, {0x116, 1502},
        {0x1A2, 3301}, {0x1A6, 3302},
    };
    for (const Field& field : fields)
        put_u32(bytes, field.offset, field.value);

    auto fib = parse_fib(bytes);
    ASSERT_TRUE(fib.ok()) << error_text(fib);
    Fib expected;
    expected.table_stream_name = "0Table";
    expected.ccpText = 101;
    expected.ccpFtn = 102;
    expected.ccpHdd = 103;
    expected.ccpAtn = 104;
    expected.ccpEdn = 105;
    expected.ccpTxbx = 106;
    expected.ccpHdrTxbx = 107;
    expected.fcPlcfBteChpx = 1201;
    expected.lcbPlcfBteChpx = 1202;
    expected.fcPlcfBtePapx = 1301;
    expected.lcbPlcfBtePapx = 1302;
    expected.fcSttbfFfn = 1501;
    expected.lcbSttbfFfn = 1502;
    expected.fcClx = 3301;
    expected.lcbClx = 3302;
    expected.fib_size = 0x9A + 8 * 93;
    expected.nFib = 0x00C1;
    EXPECT_EQ(fib.value(), expected);
}

TEST(ParseFib, TableStreamFollowsTheWhichTableFlag) {
    struct Case {
        std::uint16_t flags;
        const char* name;
    };
    const Case cases[] = {{0x0000, "0Table"}, {0x0200, "1Table"}, {0xFCFF, "0Table"}, {0xFEFF, "1Table"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        auto fib = parse_fib(fib_bytes({.flags = c.flags}));
        ASSERT_TRUE(fib.ok()) << error_text(fib);
        EXPECT_EQ(fib.value().table_stream_name, c.name);
    }
}

TEST(ParseFib, HeaderChecksRunInOrder) {
    auto with_header = [](std::size_t size, std::uint16_t magic, std::uint16_t nfib, std::uint16_t flags) {
        std::vector<std::uint8_t> bytes = fib_bytes({.nfib = nfib, .flags = flags});
        put_u16(bytes, 0, magic);
        bytes.resize(size);
        return bytes;
    };
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::string text;
        core::ErrorKind kind;
    };
    const Case cases[] = {
        {"empty", {}, "WordDocument stream too short for FIB: 0 bytes, need at least 32", core::ErrorKind::Malformed},
        {"31 bytes, even with a bad magic",
         with_header(31, 0x1234, 0x00C1, 0),
         "WordDocument stream too short for FIB: 31 bytes, need at least 32",
         core::ErrorKind::Malformed},
        {"wrong magic before an old version",
         with_header(0x400, 0x1234, 0x0065, 0x0100),
         "not a Word document: magic 0x1234, expected 0xA5EC",
         core::ErrorKind::Malformed},
        {"nFib 0x00C0",
         with_header(0x400, 0xA5EC, 0x00C0, 0),
         "Word 95 format not supported: nFib=0x00C0, minimum is 0x00C1",
         core::ErrorKind::UnsupportedFormat},
        {"Word 95 before the encryption flag",
         with_header(0x400, 0xA5EC, 0x0065, 0x0100),
         "Word 95 format not supported: nFib=0x0065, minimum is 0x00C1",
         core::ErrorKind::UnsupportedFormat},
        {"encrypted",
         with_header(0x400, 0xA5EC, 0x00C1, 0x0100),
         "encrypted DOC files are not supported",
         core::ErrorKind::Encryption},
        {"encrypted with the 1Table flag",
         with_header(0x400, 0xA5EC, 0x0101, 0x0300),
         "encrypted DOC files are not supported",
         core::ErrorKind::Encryption},
        {"encrypted in a stream too short for csw",
         with_header(32, 0xA5EC, 0x00C1, 0x0100),
         "encrypted DOC files are not supported",
         core::ErrorKind::Encryption},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto fib = parse_fib(c.bytes);
        ASSERT_FALSE(fib.ok());
        EXPECT_EQ(fib.error().text(), c.text);
        EXPECT_EQ(core::classified_kind(fib.error()), c.kind);
    }
}

TEST(ParseFib, AcceptsEveryVersionFromWord97On) {
    for (std::uint16_t nfib : {0x00C1, 0x00D9, 0x0101, 0x010C, 0x0112, 0xFFFF}) {
        SCOPED_TRACE(nfib);
        auto fib = parse_fib(fib_bytes({.nfib = nfib}));
        ASSERT_TRUE(fib.ok()) << error_text(fib);
        EXPECT_EQ(fib.value().nFib, nfib);
    }
}

TEST(ParseFib, TruncatedFieldsNameTheFieldOffsetAndLength) {
    // Each stream ends one byte into the named field. The pairs are read in
    // the order SttbfFfn, Clx, PlcfBtePapx, PlcfBteChpx, so only the first
    // two can be cut short in a stream that has the later ones.
    const FibShape word97;
    const Layout at = layout_of(word97);
    auto cut = [](const FibShape& shape, std::size_t size) {
        std::vector<std::uint8_t> bytes = fib_bytes(shape);
        bytes.resize(size);
        return bytes;
    };
    struct Case {
        std::vector<std::uint8_t> bytes;
        std::string text;
    };
    const Case cases[] = {
        {cut(word97, 33), "truncated FIB: need 2 bytes for csw at offset 0x20, have 33 total"},
        {cut(word97, 0x3F), "truncated FIB: need 2 bytes for cslw at offset 0x3E, have 63 total"},
        {cut(word97, 0x4D),
         "reading ccpText from FibRgLw97: truncated FIB: need 4 bytes for ccpText at offset 0x4C, have 77 total"},
        {cut(word97, 0x5D),
         "reading ccpAtn from FibRgLw97: truncated FIB: need 4 bytes for ccpAtn at offset 0x5C, have 93 total"},
        {cut(word97, 0x6B),
         "reading ccpHdrTxbx from FibRgLw97: truncated FIB: need 4 bytes for ccpHdrTxbx at offset 0x68, have 107 "
         "total"},
        {cut(word97, at.count + 1), "truncated FIB: need 2 bytes for cbRgFcLcb at offset 0x98, have 153 total"},
        {cut(word97, 0x113),
         "reading SttbfFfn fc/lcb: truncated FIB: need 4 bytes for fc_SttbfFfn at offset 0x112, have 275 total"},
        {cut(word97, 0x1A7), "reading Clx fc/lcb: truncated FIB: need 4 bytes for lcb_Clx at offset 0x1A6, have 423 total"},
        // A large csw puts cslw far past a short stream; the offset is
        // computed without wrapping.
        {cut({.csw = 0xFFFF}, 0x400), "truncated FIB: need 2 bytes for cslw at offset 0x20020, have 1024 total"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto fib = parse_fib(c.bytes);
        ASSERT_FALSE(fib.ok());
        EXPECT_EQ(fib.error().text(), c.text);
        EXPECT_EQ(core::classified_kind(fib.error()), core::ErrorKind::Malformed);
    }
}

TEST(ParseFib, PairsBeyondCbRgFcLcbAreRefusedInReadingOrder) {
    // The pairs are read SttbfFfn (15), Clx (33), PlcfBtePapx (13),
    // PlcfBteChpx (12); the first one not below the count fails.
    struct Case {
        std::uint16_t pair_count;
        std::string text;
    };
    const Case cases[] = {
        {0, "reading SttbfFfn fc/lcb: FibRgFcLcb pair index 15 out of range (count=0) for SttbfFfn"},
        {15, "reading SttbfFfn fc/lcb: FibRgFcLcb pair index 15 out of range (count=15) for SttbfFfn"},
        {16, "reading Clx fc/lcb: FibRgFcLcb pair index 33 out of range (count=16) for Clx"},
        {20, "reading Clx fc/lcb: FibRgFcLcb pair index 33 out of range (count=20) for Clx"},
        {33, "reading Clx fc/lcb: FibRgFcLcb pair index 33 out of range (count=33) for Clx"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pair_count);
        // The stream runs on past the declared pairs, so only the count can
        // refuse them.
        std::vector<std::uint8_t> bytes = fib_bytes({.pair_count = c.pair_count});
        bytes.resize(0x400, 0);
        auto fib = parse_fib(bytes);
        ASSERT_FALSE(fib.ok());
        EXPECT_EQ(fib.error().text(), c.text);
    }

    auto fib = parse_fib(fib_bytes({.pair_count = 34}));
    ASSERT_TRUE(fib.ok()) << error_text(fib);
    EXPECT_EQ(fib.value().fib_size, 0x9A + 8 * 34);
}

TEST(ParseFib, CswAndCslwOnlyPlaceTheLaterFields) {
    struct Case {
        FibShape shape;
        std::uint32_t fib_size;
    };
    const Case cases[] = {
        // No FibRgW97 and no FibRgLw97: the counts are read from where the
        // array would be, overlapping cbRgFcLcb and the pairs.
        {{.csw = 0, .cslw = 0, .pair_count = 34}, 0x26 + 8 * 34},
        {{.csw = 14, .cslw = 5, .pair_count = 40}, 0x40 + 20 + 2 + 8 * 40},
        // The largest counts a FIB can declare: every offset stays exact.
        {{.csw = 0xFFFF, .cslw = 0xFFFF, .pair_count = 0xFFFF}, 0xE0018},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fib_size);
        std::vector<std::uint8_t> bytes = fib_bytes(c.shape);
        const Layout at = layout_of(c.shape);
        put_u32(bytes, at.longs + 12, 0x11111111);  // ccpText
        put_u32(bytes, at.pairs + 8 * 33 + 4, 0x22222222);  // lcbClx
        // Written after, so the pair count survives an overlap.
        put_u16(bytes, at.count, c.shape.pair_count);

        auto fib = parse_fib(bytes);
        ASSERT_TRUE(fib.ok()) << error_text(fib);
        EXPECT_EQ(fib.value().fib_size, c.fib_size);
        EXPECT_EQ(fib.value().lcbClx, 0x22222222u);
        EXPECT_EQ(fib.value().ccpText, 0x11111111u);
    }
}

TEST(ParseFib, FibSizeMayLieBeyondTheStream) {
    // The declared FibRgFcLcb runs far past the stream; only the pairs that
    // are read must be present.
    FibShape shape{.pair_count = 0xFFFF};
    std::vector<std::uint8_t> bytes = fib_bytes(shape);
    bytes.resize(0x9A + 8 * 34);
    auto fib = parse_fib(bytes);
    ASSERT_TRUE(fib.ok()) << error_text(fib);
    EXPECT_EQ(fib.value().fib_size, 0x9A + 8u * 0xFFFF);
}

}  // namespace fib_test
}  // namespace zarn::doc
