#include "rtf/src/list_label.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>

namespace zarn::rtf {
namespace list_label_test {

TEST(RtfListLabelFormat, LabelsByTheirForm) {
    using core::ListKind;
    using core::ListNumbering;
    struct Case {
        std::string_view label;
        ListKind kind;
        ListNumbering numbering;
        std::uint64_t start;
    };
    const Case cases[] = {
        {"1.", ListKind::Ordered, ListNumbering::Decimal, 1},
        {"(12)", ListKind::Ordered, ListNumbering::Decimal, 12},
        {"a.", ListKind::Ordered, ListNumbering::LowerLetter, 1},
        {"C)", ListKind::Ordered, ListNumbering::UpperLetter, 3},
        // A repeated letter counts past the alphabet.
        {"bb.", ListKind::Ordered, ListNumbering::LowerLetter, 28},
        // "i" opens roman lists; other single letters are letters, even
        // those that are roman digits.
        {"i.", ListKind::Ordered, ListNumbering::LowerRoman, 1},
        {"iv.", ListKind::Ordered, ListNumbering::LowerRoman, 4},
        {"III.", ListKind::Ordered, ListNumbering::UpperRoman, 3},
        {"v.", ListKind::Ordered, ListNumbering::LowerLetter, 22},
        {"x.", ListKind::Ordered, ListNumbering::LowerLetter, 24},
        {"cc.", ListKind::Ordered, ListNumbering::LowerLetter, 29},
        // Bullets, mixed case, other words and numbers past 64 bits are no
        // numbers.
        {"\xE2\x80\xA2", ListKind::Unordered, ListNumbering::Decimal, 1},
        {"", ListKind::Unordered, ListNumbering::Decimal, 1},
        {"Ab.", ListKind::Unordered, ListNumbering::Decimal, 1},
        {"ab.", ListKind::Unordered, ListNumbering::Decimal, 1},
        {"18446744073709551616.", ListKind::Unordered, ListNumbering::Decimal, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const core::ListLevelFormat format = rtf_list_label_format(c.label);
        EXPECT_EQ(format.kind, c.kind);
        EXPECT_EQ(format.numbering, c.numbering);
        EXPECT_EQ(format.start, c.start);
    }
}

}  // namespace list_label_test
}  // namespace zarn::rtf
