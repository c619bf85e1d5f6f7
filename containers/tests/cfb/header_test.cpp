/*
 * Damages a few header fields of a small built compound file and checks what parse_cfb_header
 * makes of them: an exact error text, or a header with substituted values and warnings that carry
 * the offset of the field. The two table tests pair a damage function with the expected outcome
 * and start each case from a fresh file, so damages never add up. The damages write at fixed byte
 * offsets of the header, and the rest of the file has to stay valid for the expected messages to
 * be the only ones.
 */
#include "containers/src/cfb/header.h"

#include "containers/tests/cfb/cfb_builder.h"
#include "containers/tests/cfb/cfb_test_support.h"

#include <gtest/gtest.h>

#include <functional>

namespace zarn::containers {
namespace header_test {

using testing::CfbBuilder;
using testing::put_u16;
using testing::put_u32;

std::vector<std::uint8_t> valid_file() {
    CfbBuilder builder;
    builder.add_stream("A", {1, 2, 3});
    return builder.build();
}

TEST(CfbHeader, FatalFaultsGiveExactErrors) {
    struct Case {
        const char* name;
        std::function<void(std::vector<std::uint8_t>&)> damage;
        std::string text;
    };
    // The sizes and shifts sit just outside the accepted bounds: 511 is one byte short of 512, and
    // shifts 6 and 17 flank the range 7 to 16. A change of either bound therefore shows up here.
    const Case cases[] = {
        {"511 bytes", [](auto& b) { b.resize(511); }, "CFB error: file too small for CFB header (511 bytes, need 512)"},
        {"signature", [](auto& b) { b[7] = 0; }, "CFB error: at offset 0: invalid CFB magic signature"},
        {"byte order", [](auto& b) { put_u16(b, 28, 0xFEFF); },
         "CFB error: at offset 28: unsupported byte order mark 0xFEFF, expected 0xFFFE"},
        {"shift 17", [](auto& b) { put_u16(b, 30, 17); },
         "CFB error: at offset 30: sector shift 17 is outside valid range (7..=16)"},
        {"shift 6", [](auto& b) { put_u16(b, 30, 6); },
         "CFB error: at offset 30: sector shift 6 is outside valid range (7..=16)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto bytes = valid_file();
        c.damage(bytes);
        core::DiagnosticsCollector sink;
        auto header = parse_cfb_header(bytes, sink);
        ASSERT_FALSE(header.ok());
        EXPECT_EQ(header.error().text(), c.text);
    }
}

TEST(CfbHeader, LenientFieldsWarnWithTheirOffsetAndSubstitute) {
    struct Case {
        const char* name;
        std::function<void(std::vector<std::uint8_t>&)> damage;
        std::vector<std::string> messages;
        std::vector<std::uint64_t> offsets;
        std::uint32_t sector_size;
        std::uint32_t cutoff;
    };
    // A shift that disagrees with the version is reported but still used: major 5 falls back to
    // V3, which expects shift 9, yet shift 12 gives sectors of 1 << 12 = 4096 bytes. A wrong mini
    // shift is replaced instead. The same directory count of 2 warns under V3 and is silent under
    // V4.
    const Case cases[] = {
        {"valid", [](auto&) {}, {}, {}, 512, 4096},
        {"major 5 shift 12",
         [](auto& b) { put_u16(b, 26, 5); put_u16(b, 30, 12); },
         {"unknown CFB major version 5, defaulting to v3", "sector shift 12 does not match V3 (expected 9), using shift 12"},
         {26, 30}, 4096, 4096},
        {"v3 with shift 12", [](auto& b) { put_u16(b, 30, 12); },
         {"sector shift 12 does not match V3 (expected 9), using shift 12"}, {30}, 4096, 4096},
        {"mini shift 7", [](auto& b) { put_u16(b, 32, 7); }, {"mini sector shift is 7, expected 6, using 6"}, {32}, 512, 4096},
        {"v3 directory count", [](auto& b) { put_u32(b, 40, 2); },
         {"v3 header has nonzero directory sector count (2)"}, {40}, 512, 4096},
        {"v4 directory count", [](auto& b) { put_u16(b, 26, 4); put_u16(b, 30, 12); put_u32(b, 40, 2); }, {}, {}, 4096, 4096},
        {"cutoff 0", [](auto& b) { put_u32(b, 56, 0); }, {"mini-stream cutoff is 0, treating as 4096"}, {56}, 512, 4096},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto bytes = valid_file();
        c.damage(bytes);
        core::DiagnosticsCollector sink;
        auto header = parse_cfb_header(bytes, sink);
        ASSERT_TRUE(header.ok());
        EXPECT_EQ(header.value().sector_size, c.sector_size);
        // Holds for the mini shift 7 case too: the substituted 6 gives 1 << 6 = 64.
        EXPECT_EQ(header.value().mini_sector_size, 64u);
        EXPECT_EQ(header.value().mini_stream_cutoff, c.cutoff);
        auto got = testing::seen(sink);
        // Has to be fatal, because the loop below indexes the expected lists by the number of
        // warnings received.
        ASSERT_EQ(got.size(), c.messages.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].message, c.messages[i]);
            EXPECT_EQ(got[i].offset, c.offsets[i]);
        }
    }
}

TEST(CfbHeader, UnknownVersionNamesItsKindAndDefaultsToV3) {
    auto bytes = valid_file();
    put_u16(bytes, 26, 5);
    core::DiagnosticsCollector sink;
    auto header = parse_cfb_header(bytes, sink);
    ASSERT_TRUE(header.ok());
    EXPECT_EQ(header.value().version, CfbVersion::V3);
    // The built file's 512-byte sectors match the V3 fallback, so no second warning about the
    // shift joins this one.
    EXPECT_EQ(testing::kinds(sink), std::vector<std::string>{"CfbUnknownVersion"});
}

TEST(CfbHeader, DifatSlotsSkipFreeEntriesOnly) {
    auto bytes = valid_file();
    // The slots start at offset 76 and take four bytes each. The first write replaces the
    // builder's own entry. Sector 0 is a real entry, and 0xFFFFFFFD is kept although it is a
    // special value; just 0xFFFFFFFF is dropped, and the kept entries close up in order.
    put_u32(bytes, 76, 0);
    put_u32(bytes, 80, 0xFFFFFFFF);
    put_u32(bytes, 84, 5);
    put_u32(bytes, 88, 0xFFFFFFFD);
    core::NullDiagnostics sink;
    auto header = parse_cfb_header(bytes, sink);
    ASSERT_TRUE(header.ok());
    EXPECT_EQ(header.value().difat, (std::vector<std::uint32_t>{0, 5, 0xFFFFFFFD}));
}

}  // namespace header_test
}  // namespace zarn::containers
