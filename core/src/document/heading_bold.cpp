/*
 * Works in two passes over the heading's inlines and the links nested in them. count_bold only
 * looks, and clear_bold runs when it found visible text and none of it plain. Both stop at the
 * same depth, so no text is changed that was not counted.
 */
#include "core/src/document/heading_bold.h"

#include "core/src/limits.h"

#include <cstdint>
#include <string_view>
#include <variant>

namespace zarn::core {

namespace {

// Only these four ASCII characters count as blank; a no-break space is visible text.
bool has_visible_text(std::string_view text) {
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
            return true;
    return false;
}

struct BoldCount {
    bool any_text = false;
    bool any_plain = false;
};

void count_bold(const std::vector<Inline>& content, std::uint32_t depth, BoldCount& count) {
    if (depth > limits::max_nesting_depth)
        return;
    // Inlines other than text and links, such as code, have no say in the result.
    for (const Inline& node : content) {
        if (const auto* text = std::get_if<TextInline>(&node.value)) {
            if (!has_visible_text(text->text))
                continue;
            count.any_text = true;
            if (!text->style.bold)
                count.any_plain = true;
        } else if (const auto* link = std::get_if<LinkInline>(&node.value)) {
            count_bold(link->content, depth + 1, count);
        }
    }
}

void clear_bold(std::vector<Inline>& content, std::uint32_t depth) {
    if (depth > limits::max_nesting_depth)
        return;
    for (Inline& node : content) {
        // White-space runs lose their bold too, though they were not counted.
        if (auto* text = std::get_if<TextInline>(&node.value))
            text->style.bold = false;
        else if (auto* link = std::get_if<LinkInline>(&node.value))
            clear_bold(link->content, depth + 1);
    }
}

}  // namespace

void clear_uniform_heading_bold(std::vector<Inline>& content) {
    BoldCount count;
    count_bold(content, 0, count);
    if (count.any_text && !count.any_plain)
        clear_bold(content, 0);
}

}  // namespace zarn::core
