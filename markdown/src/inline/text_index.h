// TextIndex: where the bytes that inline constructs search for lie in a text
// (closing parentheses and brackets, '>', '@', "~~", "://" and backtick
// runs), so a search costs a binary search instead of a scan. Without it, a
// line of many openers whose closer is missing rescans the rest of the line
// for each opener. Each list is built on first use; the inline parser's
// nested calls over parts of the same text share one index and bound their
// searches by their own end. One index serves text after text (reset), so
// its lists keep their memory.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>
#include <vector>

namespace zarn::markdown {

class TextIndex {
public:
    static constexpr std::size_t npos = std::string_view::npos;

    // The bytes that can be searched for with next_byte.
    enum class Byte { CloseParen, CloseBracket, Greater, At };

    // Starts over for `text`, which must outlive its use here.
    void reset(std::string_view text);

    // The first position in [from, before) that holds the byte, or npos.
    std::size_t next_byte(Byte byte, std::size_t from, std::size_t before);

    // The first start k >= from of "~~" with k + 2 <= before, or npos.
    std::size_t next_tilde_pair(std::size_t from, std::size_t before);

    // Whether some "://" lies wholly inside [from, before).
    bool has_scheme_separator(std::size_t from, std::size_t before);

    // The start of the first run of exactly `length` backticks (a run being
    // all the backticks that stand together) that starts at or after `from`
    // and ends at or before `before`, or npos.
    std::size_t next_backtick_run(std::size_t length, std::size_t from, std::size_t before);

    // The end of the backtick run that holds the backtick at `at`.
    std::size_t backtick_run_end(std::size_t at);

    // The positions, in order, of every byte that can change where a link
    // text closes: '[', ']', '\\' and '`'.
    const std::vector<std::size_t>& link_syntax_positions();

private:
    struct Run {
        std::size_t start;
        std::size_t length;
    };

    const std::vector<std::size_t>& byte_positions(Byte byte);
    void build_runs();

    std::string_view m_text;
    std::array<std::vector<std::size_t>, 4> m_bytes;
    std::array<bool, 4> m_bytes_built{};
    std::vector<std::size_t> m_tilde_pairs;
    bool m_tilde_pairs_built = false;
    std::vector<std::size_t> m_scheme_separators;
    bool m_scheme_separators_built = false;
    std::vector<std::size_t> m_link_syntax;
    bool m_link_syntax_built = false;
    std::vector<Run> m_runs;             // by start
    std::vector<Run> m_runs_by_length;  // by length, then start
    bool m_runs_built = false;
};

}  // namespace zarn::markdown
