#include "markdown/src/inline/link_close.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::markdown {
namespace link_close_test {

constexpr std::size_t npos = LinkCloseTable::npos;

// The close searched for directly from `start`, the text seen up to `end`:
// brackets counted, the byte after a backslash skipped, a backtick run jumped
// to just after the next whole run of its length (or just past itself).
std::size_t searched_close(std::string_view text, std::size_t start, std::size_t end) {
    std::size_t depth = 0;
    std::size_t at = start;
    while (at < end) {
        char c = text[at];
        if (c == '\\') {
            at += 2;
            continue;
        }
        if (c == '`') {
            std::size_t length = 0;
            while (at + length < end && text[at + length] == '`')
                ++length;
            std::size_t next = at + length;
            std::size_t after = at + length;
            for (std::size_t run = at + length; run < end; ++run) {
                if (text[run] != '`' || (run > 0 && text[run - 1] == '`'))
                    continue;
                std::size_t run_length = 0;
                while (run + run_length < text.size() && text[run + run_length] == '`')
                    ++run_length;
                if (run_length == length && run + run_length <= end) {
                    after = run + run_length;
                    break;
                }
            }
            at = after == next ? next : after;
            continue;
        }
        if (c == ']') {
            if (depth == 0)
                return at;
            --depth;
        } else if (c == '[') {
            ++depth;
        }
        ++at;
    }
    return npos;
}

// Texts over the bytes that matter, from a fixed generator.
std::vector<std::string> sample_texts() {
    std::vector<std::string> texts = {"", "]", "a]b", "[a]]", "[[a]", "\\]]", "a\\\\]", "`]`]", "``]`]``]",
                                      "`a``]", "[`]`]]", "x\\`]`]", "```", "]``"};
    std::uint32_t state = 12345;
    const std::string_view alphabet = "[]\\`a";
    for (int i = 0; i < 400; ++i) {
        std::string text;
        state = state * 1103515245u + 12345u;
        std::size_t length = (state >> 16) % 24;
        for (std::size_t k = 0; k < length; ++k) {
            state = state * 1103515245u + 12345u;
            text += alphabet[(state >> 16) % alphabet.size()];
        }
        texts.push_back(text);
    }
    return texts;
}

TEST(LinkCloseTable, AnswersAsASearchFromEachStart) {
    TextIndex index;
    LinkCloseTable closes;
    for (const std::string& text : sample_texts()) {
        SCOPED_TRACE(text);
        index.reset(text);
        closes.fill(text, index, 0, text.size());
        for (std::size_t start = 0; start <= text.size(); ++start)
            ASSERT_EQ(closes.close_of(start, text.size()), searched_close(text, start, text.size())) << start;
    }
}

// A link text's own parse fills its range over the paragraph's answers; its
// starts see only that range.
TEST(LinkCloseTable, AnInnerRangeFilledOverAnOuterOneSeesOnlyItself) {
    TextIndex index;
    LinkCloseTable closes;
    for (const std::string& text : sample_texts()) {
        for (std::size_t begin = 0; begin < text.size(); begin += 3) {
            for (std::size_t end = begin + 1; end <= text.size(); end += 2) {
                SCOPED_TRACE(text + " [" + std::to_string(begin) + ", " + std::to_string(end) + ")");
                index.reset(text);
                closes.fill(text, index, 0, text.size());
                closes.fill(text, index, begin, end);
                for (std::size_t start = begin; start <= end; ++start)
                    ASSERT_EQ(closes.close_of(start, end), searched_close(text, start, end)) << start;
            }
        }
    }
}

// A long text with few brackets keeps a record per bracket, and a text
// indexed after it starts afresh.
TEST(LinkCloseTable, TextsOneAfterAnother) {
    TextIndex index;
    LinkCloseTable closes;
    std::string first(100'000, 'a');
    first[10] = '[';
    first[99'990] = ']';
    index.reset(first);
    closes.fill(first, index, 0, first.size());
    EXPECT_EQ(closes.close_of(0, first.size()), npos);  // the pair is nested: nothing closes the outer text
    EXPECT_EQ(closes.close_of(11, first.size()), 99'990u);
    EXPECT_EQ(closes.close_of(99'991, first.size()), npos);

    const std::string second = "x]y";
    index.reset(second);
    closes.fill(second, index, 0, second.size());
    EXPECT_EQ(closes.close_of(0, second.size()), 1u);
    EXPECT_EQ(closes.close_of(2, second.size()), npos);
}

}  // namespace link_close_test
}  // namespace zarn::markdown
