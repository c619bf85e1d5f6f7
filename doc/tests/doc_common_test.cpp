/*
 * Pins the hex formatter's fixed width and the little-endian readers, which return nullopt when
 * the value would run past the end.
 */
#include "doc/src/doc_common.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace zarn::doc {
namespace doc_common_test {

TEST(DocCommon, SixteenBitValuesPrintAsFourUpperCaseHexDigits) {
    EXPECT_EQ(hex16(0x00C1), "0x00C1");
    EXPECT_EQ(hex16(0xA5EC), "0xA5EC");
    EXPECT_EQ(hex16(0), "0x0000");
}

TEST(DocCommon, ReadsStayInsideTheirInput) {
    const std::vector<std::uint8_t> bytes = {0x34, 0x12, 0xFF, 0xFF, 0x01};
    EXPECT_EQ(core::read_u16_at(bytes, 0), std::optional<std::uint16_t>(0x1234));
    EXPECT_EQ(read_i16(bytes, 2), std::optional<std::int16_t>(-1));
    EXPECT_EQ(core::read_u32_at(bytes, 1), std::optional<std::uint32_t>(0x01FFFF12));
    // Three bytes remain here, one short; offset 1 above is the last that fits.
    EXPECT_EQ(core::read_u32_at(bytes, 2), std::nullopt);
    EXPECT_EQ(core::read_u16_at(bytes, 4), std::nullopt);
    // Adding 2 to this offset wraps to 1, which a sum-based bounds check would accept.
    EXPECT_EQ(core::read_u16_at(bytes, std::numeric_limits<std::uint64_t>::max()), std::nullopt);
}

}  // namespace doc_common_test
}  // namespace zarn::doc
