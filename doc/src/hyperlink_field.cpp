#include "doc/src/hyperlink_field.h"

namespace zarn::doc {
namespace {

constexpr std::string_view keyword = "HYPERLINK";

// Field instructions separate their parts with spaces; tabs and line ends
// the cleaning has kept count too.
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

char upper_ascii(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

void skip_spaces(std::string_view text, std::size_t& at) {
    while (at < text.size() && is_space(text[at]))
        ++at;
}

// The argument at `at` (after spaces), moving past it; nothing at the end.
// `quoted` tells whether it was written in quotes, so that a quoted text
// starting with a backslash is not taken for a switch.
std::optional<std::string> next_argument(std::string_view text, std::size_t& at, bool& quoted) {
    skip_spaces(text, at);
    if (at >= text.size())
        return std::nullopt;
    std::string argument;
    quoted = text[at] == '"';
    if (!quoted) {
        while (at < text.size() && !is_space(text[at]))
            argument += text[at++];
        return argument;
    }
    ++at;
    while (at < text.size() && text[at] != '"') {
        if (text[at] == '\\' && at + 1 < text.size())
            ++at;
        argument += text[at++];
    }
    if (at < text.size())
        ++at;  // the closing quote; an unclosed one runs to the end
    return argument;
}

}  // namespace

bool is_hyperlink_instruction(std::string_view instruction) {
    std::size_t at = 0;
    skip_spaces(instruction, at);
    if (instruction.size() - at < keyword.size())
        return false;
    for (std::size_t k = 0; k < keyword.size(); ++k)
        if (upper_ascii(instruction[at + k]) != keyword[k])
            return false;
    at += keyword.size();
    return at == instruction.size() || is_space(instruction[at]);
}

std::optional<std::string> hyperlink_target(std::string_view instruction) {
    if (!is_hyperlink_instruction(instruction))
        return std::nullopt;
    std::size_t at = 0;
    skip_spaces(instruction, at);
    at += keyword.size();
    std::optional<std::string> target;
    std::optional<std::string> bookmark;
    bool quoted = false;
    while (std::optional<std::string> argument = next_argument(instruction, at, quoted)) {
        if (quoted || argument->size() != 2 || (*argument)[0] != '\\') {
            if (!target)
                target = std::move(*argument);
            continue;
        }
        const char name = upper_ascii((*argument)[1]);
        bool ignored = false;
        if (name == 'L') {
            if (std::optional<std::string> value = next_argument(instruction, at, ignored))
                bookmark = std::move(*value);
        } else if (name == 'O' || name == 'T') {
            (void)next_argument(instruction, at, ignored);
        }
    }
    std::string url = target.value_or(std::string());
    if (bookmark && !bookmark->empty())
        url += "#" + *bookmark;
    if (url.empty())
        return std::nullopt;
    return url;
}

}  // namespace zarn::doc
