// Line classification: what one line of Markdown can start or continue.
// Every rule reads the line alone, so a line is classified the same way at
// every nesting level. T is the line trimmed, S the line without its leading
// white space, L the line unchanged; white space is Unicode White_Space.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>

namespace zarn::markdown {

// Kinds, in their declared order; views point into the classified line.
struct BlankLine {};
struct AtxHeadingLine {
    std::uint8_t level = 1;
    std::string_view text;  // without the markers and any closing '#' run
};
struct ThematicBreakLine {};
struct FenceOpenLine {
    char fence = '`';  // '`' or '~'
    std::size_t run_length = 3;
    std::size_t indent = 0;  // bytes of leading white space
    std::optional<std::string_view> language;
};
struct IndentedCodeLine {
    std::string_view text;  // L without its first tab or four spaces
};
struct BulletItemLine {
    std::size_t indent = 0;
    std::string_view text;
};
struct OrderedItemLine {
    std::size_t indent = 0;
    std::uint64_t number = 0;
    std::string_view text;
};
struct BlockQuoteLine {
    std::string_view content;  // T without "> " or ">"
};
struct LinkDefinitionLine {
    std::string_view label;
    std::string_view url;
    // Whether the line gave a title; one that did not may take its title
    // from the next line.
    bool has_title = false;
};
struct PipeRowLine {
    std::string_view trimmed;
};
struct ParagraphLine {
    std::string_view line;  // L, leading white space kept
};

struct LineKind {
    std::variant<BlankLine, AtxHeadingLine, ThematicBreakLine, FenceOpenLine, IndentedCodeLine, BulletItemLine,
                 OrderedItemLine, BlockQuoteLine, LinkDefinitionLine, PipeRowLine, ParagraphLine>
        value;
};

// The first rule that matches decides: blank; ATX heading ("#" to "######"
// then the end or a space or tab); thematic break; fence opener (at most 3
// bytes of indent, 3 or more backticks or tildes, a backtick fence's info
// string holding no backtick); block quote ('>' first in T, whatever the
// indent); indented code (a tab or four spaces, unless T is a list marker
// line); bullet item; ordered item (1 to 9 digits); link definition; pipe row
// (T starts or ends with '|'); paragraph line.
LineKind classify_line(std::string_view line);

// At least 3 bytes; ignoring white space, one of '*', '-' or '_' at least
// three times and nothing else.
bool is_thematic_break(std::string_view text);

}  // namespace zarn::markdown
