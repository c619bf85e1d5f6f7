#include "markdown/src/inline/plain_lines.h"

#include "markdown/src/inline/inline_parser.h"
#include "markdown/tests/render.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace zarn::markdown {
namespace plain_lines_test {

using testing::render_inlines;

std::string join(const std::vector<std::string_view>& lines, std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0)
            out += '\n';
        out += lines[i];
    }
    return out;
}

std::string parsed(std::string_view text) {
    LinkReferences references;
    return render_inlines(parse_markdown_inlines(text, references, 0, nullptr));
}

// Line by line, the inlines must be the inline parser's for the joined text,
// and the lines but the last must parse as the joined text without its last
// line does.
TEST(PlainLines, MatchTheInlineParser) {
    const std::vector<std::vector<std::string_view>> cases = {
        {"one"},
        {"a", "b"},
        {"hard  ", "next"},
        {"one space ", "next"},
        {"three   ", "then two  ", "last  "},
        {"x", "  leading", "  "},
        {"a  ", "b  "},
        {"| a | b |", "---", "==="},
        {"word", "y", "z  ", "end"},
        {"a\tb  ", "c\t"},
    };
    for (const std::vector<std::string_view>& lines : cases) {
        std::string text = join(lines, lines.size());
        SCOPED_TRACE(text);
        PlainLines plain;
        for (std::string_view line : lines) {
            ASSERT_TRUE(is_plain_line(line));
            plain.add(line);
        }
        EXPECT_EQ(render_inlines(plain.take()), parsed(text));
        EXPECT_EQ(plain.count(), 0u);

        if (lines.size() < 2)
            continue;
        for (std::string_view line : lines)
            plain.add(line);
        EXPECT_EQ(render_inlines(plain.take_all_but_last()), parsed(join(lines, lines.size() - 1)));
    }
}

// Plain lines, then text with inline syntax parsed on its own, must give
// what the whole text gives: emphasis and links that open at the start of
// the rest, closers with no opener in the plain lines, and breaks at the
// seam.
TEST(PlainLines, FollowedByTheRestMatchTheWholeText) {
    const std::vector<std::string_view> prefixes[] = {{"plain"}, {"a", "b  "}, {"x  "}, {"y ", "z"}};
    const std::string_view rests[] = {"*em* tail",   "closes* here", "_u_",      "**b**\nc", "[l](/u) x",
                                      "&amp; \\*", "`code`  \nd", "~~s~~ ok", "!x"};
    for (const std::vector<std::string_view>& lines : prefixes) {
        for (std::string_view rest : rests) {
            std::string text = join(lines, lines.size()) + "\n" + std::string(rest);
            SCOPED_TRACE(text);
            PlainLines plain;
            for (std::string_view line : lines)
                plain.add(line);
            LinkReferences references;
            std::vector<MarkdownInline> rest_inlines = parse_markdown_inlines(rest, references, 0, nullptr);
            EXPECT_EQ(render_inlines(plain.take_followed_by(std::move(rest_inlines))), parsed(text));
            EXPECT_EQ(plain.count(), 0u);
        }
    }
}

TEST(PlainLines, LinesWithInlineSyntaxAreNotPlain) {
    for (std::string_view line : {"a*b", "_x", "`c", "~", "&amp;", "<a>", "[x]", "!", "back\\slash", "a\nb"})
        EXPECT_FALSE(is_plain_line(line)) << line;
    for (std::string_view line : {"", "plain words, 1 + 2 = 3 (ok) | # - > ' \" ? / ^ % $ @"})
        EXPECT_TRUE(is_plain_line(line)) << line;
}

}  // namespace plain_lines_test
}  // namespace zarn::markdown
