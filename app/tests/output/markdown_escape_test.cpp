#include "app/src/output/markdown_escape.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace zarn::app {
namespace markdown_escape_test {

std::string escaped(std::string_view text, MarkdownTextPlace place) {
    std::string out;
    append_markdown_text(out, text, place);
    return out;
}

// Both texts written apart, the second never at a line start, against their
// join written as one, in the place given.
bool written_alike(std::string_view before, std::string_view after, MarkdownTextPlace place) {
    MarkdownTextPlace later = place;
    later.line_start = false;
    return escaped(before, place) + escaped(after, later) == escaped(std::string(before) + std::string(after), place);
}

TEST(MarkdownEscapesAlikeJoined, SeamsThatAreAndAreNotAccepted) {
    struct Case {
        std::string_view before;
        std::string_view after;
        bool accepted;
    };
    const Case cases[] = {
        {"word ", "next", true},    // blank before the seam
        {"word", " next", true},    // blank after it
        {"word", "next", false},    // no blank at the seam
        {"snake_", "case", false},  // an underscore whose escape looks across
        {"a\\", " b", false},       // a backslash before a blank is escaped only at the end
        {"12", ". x", false},       // a list number read only once joined
        {"--", " x", false},        // a rule alone at a line start
        {"= =", " x", false},
        {"-x", " y", true},
        {"a\nb", " c", false},      // line ends leave the seam's line start unknown
        {"a ", "b\r", false},
        {"", " b", false},          // the second text would start the line
        {"a ", "", false},
        {"x <b", " c", true},       // a tag name ends at the blank as at the end
        {"a\t", "_b", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.before) + "|" + std::string(c.after));
        EXPECT_EQ(escapes_alike_joined(c.before, c.after), c.accepted);
    }
}

// Every pair of short texts over the characters the escapes turn on: an
// accepted seam writes the same bytes joined as apart, at a line start or
// not, inside brackets or not.
TEST(MarkdownEscapesAlikeJoined, AcceptedSeamsWriteTheSameBytes) {
    constexpr std::string_view alphabet = "a1.)-=_#+>\\<!/*] \t\n";
    std::vector<std::string> texts = {""};
    for (std::size_t length = 1, begin = 0; length <= 3; ++length) {
        const std::size_t end = texts.size();
        for (std::size_t i = begin; i < end; ++i)
            for (char c : alphabet)
                texts.push_back(texts[i] + c);
        begin = end;
    }
    std::size_t accepted = 0;
    for (const std::string& before : texts) {
        for (const std::string& after : texts) {
            if (after.size() > 2 || !escapes_alike_joined(before, after))
                continue;
            ++accepted;
            for (bool line_start : {false, true})
                for (bool in_brackets : {false, true})
                    ASSERT_TRUE(written_alike(before, after, {.line_start = line_start, .in_brackets = in_brackets}))
                        << "'" << before << "' + '" << after << "' line_start " << line_start;
        }
    }
    EXPECT_GT(accepted, 0u);
}

}  // namespace markdown_escape_test
}  // namespace zarn::app
