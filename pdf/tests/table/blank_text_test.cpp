#include "pdf/src/table/blank_text.h"

#include <gtest/gtest.h>

#include <string_view>

namespace zarn::pdf {
namespace {

// The quick answer on the first byte must agree with trimming: white space
// anywhere but in front, and white space beyond ASCII, still count.
TEST(IsBlankText, WhiteSpaceOnlyIsBlank) {
    struct Case {
        std::string_view text;
        bool blank;
    };
    const Case cases[] = {
        {"", true},
        {" ", true},
        {"\t\n\r\v\f ", true},
        {"\xC2\xA0", true},                  // no-break space
        {"\xE3\x80\x80 \xE2\x80\x89", true},  // ideographic and thin spaces
        {"a", false},
        {"a ", false},
        {" a", false},
        {"\ta", false},
        {"\xC2\xA0x", false},
        {"\xC3\xA9", false},  // e with acute
        {"\xE3\x80\x80\xE6\x97\xA5", false},
        {"\x1f", false},  // a control below the ASCII spaces' range is text
        {"\x0e", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(is_blank_text(c.text), c.blank) << "text of " << c.text.size() << " bytes: " << c.text;
}

}  // namespace
}  // namespace zarn::pdf
