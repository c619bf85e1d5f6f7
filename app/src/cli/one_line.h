// Help texts squeezed onto one line for completion scripts and the manual
// page's short entries: runs of white space become one space, and white space
// at either end disappears.
#pragma once

#include <string>
#include <string_view>

namespace zarn::app::cli {

inline bool is_help_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

inline std::string one_line(std::string_view text) {
    std::string line;
    bool pending_space = false;
    for (char c : text) {
        if (is_help_space(c)) {
            pending_space = !line.empty();
            continue;
        }
        if (pending_space)
            line += ' ';
        pending_space = false;
        line += c;
    }
    return line;
}

}  // namespace zarn::app::cli
