/*
 * Covers link reference definitions at two levels: parsing a single line as a definition or a lone
 * title, and collecting the definitions of a whole text. The line parsers see a line without its
 * container markers; the collector strips quote and list markers first and stores each URL under a
 * normalized key.
 */
#include "markdown/src/references.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace zarn::markdown {
namespace references_test {

TEST(ParseLinkDefinition, LabelUrlAndTitle) {
    // The defaults let a rejected line state just its text and false.
    struct Case {
        std::string_view line;
        bool defines;
        std::string_view label = {};
        std::string_view url = {};
        std::optional<std::string_view> title = {};
    };
    // The label runs up to "]:", so inner brackets stay in it. Angle brackets around the URL are
    // stripped, even repeated ones, and permit spaces that a bare URL may not have. Escapes in a
    // title are kept as written, backslashes included.
    const Case cases[] = {
        {"[foo]: /url", true, "foo", "/url"},
        {"[a b]:   <http://x>  ", true, "a b", "http://x"},
        {"[x]: <>", true, "x", ""},
        {"[x]: <<u>>>", true, "x", "u"},
        {"[a]b]: u", true, "a]b", "u"},
        {"[[a]]: u", true, "[a]", "u"},
        // Titles in their three forms leave the URL alone.
        {"[r]: https://example.com/reference \"Reference title\"", true, "r", "https://example.com/reference",
         "Reference title"},
        {"[r]: /u 'single'", true, "r", "/u", "single"},
        {"[r]: /u (in parentheses)", true, "r", "/u", "in parentheses"},
        {"[r]: /u\t\"tab before\"", true, "r", "/u", "tab before"},
        {"[r]: /u \"\"", true, "r", "/u", ""},
        {"[r]: /u \"say \\\"hi\\\"\"", true, "r", "/u", "say \\\"hi\\\""},
        {"[r]: <a b> \"bracketed\"", true, "r", "a b", "bracketed"},
        {"[r]: <a b>", true, "r", "a b"},
        {"[r]: /u\"glued\"", true, "r", "/u\"glued\""},  // no space: the quotes are the URL's
        // Anything else after the URL makes the line no definition.
        {"[r]: /u \"title\" trailing", false},
        {"[r]: /u \"unclosed", false},
        {"[r]: /u (nested (paren))", false},
        {"[r]: /u 'mixed\"", false},
        {"[r]: some path", false},
        {"[r]: <a b>c", false},
        {"[]: /u", false},
        {"[x]:", false},
        {"[x]:   ", false},
        {"[x] : u", false},
        {"x]: u", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        auto definition = parse_link_definition(c.line);
        ASSERT_EQ(definition.has_value(), c.defines);
        if (!definition)
            continue;
        EXPECT_EQ(definition->label, c.label);
        EXPECT_EQ(definition->url, c.url);
        // Both sides are optional, so an empty title ("") and no title at all count as different
        // results.
        EXPECT_EQ(definition->title, c.title);
    }
}

TEST(ParseLinkTitleLine, OnlyATitleAlone) {
    struct Case {
        std::string_view line;
        std::optional<std::string_view> title;
    };
    // A single quote character cannot serve as both opener and closer, so the lone "\"" is no
    // title.
    const Case cases[] = {
        {"\"t\"", "t"},
        {"'t'", "t"},
        {"(t)", "t"},
        {"\"t\" more", std::nullopt},
        {"\"t", std::nullopt},
        {"\"", std::nullopt},
        {"t", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(parse_link_title_line(c.line), c.title);
    }
}

std::string url_of(const LinkReferences& references, std::string_view key) {
    const SharedUrl* url = references.find(key);
    // The first dereference follows the pointer from find, the second reaches the string behind
    // the shared URL. The marker text keeps a missing key apart from a definition whose URL is
    // empty.
    return url ? **url : std::string("<none>");
}

TEST(CollectLinkReferences, FindsDefinitionsBehindQuoteAndListMarkers) {
    // The definition inside the code fence is collected too, since fences are not tracked at this
    // stage. The one behind "text" is not, because it does not begin its line, and a ten-digit
    // number is not accepted as a list marker. That leaves five.
    LinkReferences references = collect_link_references(
        "[plain]: /p\n"
        ">  > [quoted]: /q\n"
        "- 1. * [listed]: /l\n"
        "> - [both]: /b\n"
        "- > [order]: /o\n"
        "```\n[code]: /c\n```\n"
        "text [inline]: /i\n"
        "1234567890. [ten]: /t");
    EXPECT_EQ(references.size(), 5u);
    EXPECT_EQ(url_of(references, "plain"), "/p");
    EXPECT_EQ(url_of(references, "quoted"), "/q");
    EXPECT_EQ(url_of(references, "listed"), "/l");
    EXPECT_EQ(url_of(references, "both"), "/b");
    EXPECT_EQ(url_of(references, "code"), "/c");
    // A quote marker after a list marker is not removed.
    EXPECT_EQ(url_of(references, "order"), "<none>");
    EXPECT_EQ(url_of(references, "ten"), "<none>");
}

TEST(CollectLinkReferences, LastDefinitionOfAKeyWins) {
    // "Foo" and "foo" share one key, so three definitions give two entries and the later URL
    // replaces the earlier. Lower-casing reaches beyond ASCII, as the Greek label shows.
    LinkReferences references = collect_link_references("[Foo]: /a\n[foo]: /b\n[ΑΒΓ]: /greek");
    EXPECT_EQ(references.size(), 2u);
    EXPECT_EQ(url_of(references, "foo"), "/b");
    EXPECT_EQ(url_of(references, "Foo"), "<none>");  // keys are stored lower-cased
    EXPECT_EQ(url_of(references, "αβγ"), "/greek");
}

}  // namespace references_test
}  // namespace zarn::markdown
