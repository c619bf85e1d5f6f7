#include "pdf/src/table/blank_text.h"

#include <gtest/gtest.h>

#include <string_view>

namespace zarn::pdf {
namespace blank_text_test {

// The quick answer on leading ASCII must agree with trimming: white space
// past ASCII, and past leading spaces, still counts.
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
        {"   word", false},           // the space line building puts in front
        {" \xC2\xA0 \t", true},        // spaces past ASCII after leading ones
        {" \xC3\xA9", false},
        {"  \xE2\x80\x89x", false},
        {"\x1f", false},  // a control below the ASCII spaces' range is text
        {"\x0e", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(is_blank_text(c.text), c.blank) << "text of " << c.text.size() << " bytes: " << c.text;
}

}  // namespace blank_text_test
}  // namespace zarn::pdf
