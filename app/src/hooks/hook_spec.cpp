/*
 * Splits a hook's command text into program and arguments by walking it code point by code point.
 */
#include "app/src/hooks/hook_spec.h"

#include "core/src/unicode.h"

#include <iterator>

namespace zarn::app {

HookSpec parse_hook_command(std::string_view command) {
    std::vector<std::string> words;
    std::size_t position = 0;
    std::size_t word_start = 0;
    bool in_word = false;
    while (position < command.size()) {
        // next_code_point moves `position` past the character, so its start is kept to end or
        // begin a word there.
        std::size_t start = position;
        char32_t c = core::next_code_point(command, position);
        if (core::is_white_space(c)) {
            if (in_word)
                words.emplace_back(command.substr(word_start, start - word_start));
            in_word = false;
        } else if (!in_word) {
            word_start = start;
            in_word = true;
        }
    }
    // A word that runs to the end has no white space after it to close it.
    if (in_word)
        words.emplace_back(command.substr(word_start));
    HookSpec spec;
    if (words.empty())
        return spec;
    spec.program = std::move(words.front());
    spec.arguments.assign(std::make_move_iterator(words.begin() + 1), std::make_move_iterator(words.end()));
    return spec;
}

}  // namespace zarn::app
