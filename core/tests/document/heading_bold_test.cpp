#include "core/src/document/heading_bold.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

namespace zarn::core {
namespace heading_bold_test {

// "b" marks a bold text inline, "p" a plain one; "[...]" a link around more.
Inline text(const char* value, bool bold) {
    TextStyle style;
    style.bold = bold;
    return Inline{TextInline{0, value, style}};
}

std::string marks(const std::vector<Inline>& content) {
    std::string out;
    for (const Inline& node : content) {
        if (const auto* t = std::get_if<TextInline>(&node.value)) {
            out += t->style.bold ? 'b' : 'p';
        } else if (const auto* link = std::get_if<LinkInline>(&node.value)) {
            out += '[' + marks(link->content) + ']';
        } else {
            out += '.';
        }
    }
    return out;
}

TEST(ClearUniformHeadingBold, OnlyBoldThroughoutIsCleared) {
    struct Case {
        const char* name;
        std::vector<Inline> content;
        std::string expected;
    };
    const Case cases[] = {
        {"all bold", {text("Widget ", true), text("Report", true)}, "pp"},
        // Blank runs between bold words carry no weight either way.
        {"blank plain run between bold words", {text("A", true), text(" ", false), text("B", true)}, "ppp"},
        {"bold link text", {text("See ", true), Inline{LinkInline{0, "u", {text("here", true)}}}}, "p[p]"},
        // Bold on a part of the heading is emphasis and stays.
        {"partly bold", {text("Widget ", false), text("Report", true)}, "pb"},
        {"plain link text", {text("See ", true), Inline{LinkInline{0, "u", {text("here", false)}}}}, "b[p]"},
        {"only blank text", {text(" ", true)}, "b"},
        {"no text", {Inline{LineBreak{0}}}, "."},
        {"empty", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Inline> content = c.content;
        clear_uniform_heading_bold(content);
        EXPECT_EQ(marks(content), c.expected);
    }
}

}  // namespace heading_bold_test
}  // namespace zarn::core
