/*
 * Pins the text form of record type numbers and how a warning carries its kind, message and
 * offset.
 */
#include "xls/src/xls_common.h"

#include <gtest/gtest.h>

namespace zarn::xls {
namespace xls_common_test {

TEST(XlsCommon, RecordTypesPrintAsFourLowerCaseHexDigits) {
    // 0x00FC has leading zeros and letter digits, so this value checks padding and case together.
    EXPECT_EQ(record_type_hex(0x00FC), "0x00fc");
    EXPECT_EQ(record_type_hex(0x0809), "0x0809");
    EXPECT_EQ(record_type_hex(0xFFFF), "0xffff");
}

TEST(XlsCommon, WarningsCarryTheirKindAndOnlyAGivenOffset) {
    const core::Warning plain = xls_warning("sst_truncated", "m");
    EXPECT_EQ(core::warning_kind_name(plain.kind), "sst_truncated");
    EXPECT_EQ(plain.message, "m");
    EXPECT_FALSE(plain.offset);
    EXPECT_EQ(xls_warning("truncated_record_header", "m", 42).offset, 42u);
}

}  // namespace xls_common_test
}  // namespace zarn::xls
