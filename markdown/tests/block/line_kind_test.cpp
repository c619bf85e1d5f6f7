/*
 * Checks how a single line of Markdown is sorted into its kind. Each table pairs input lines with
 * a short rendering of the expected kind; expect_cases runs classify_line on the input, has
 * describe turn the resulting variant into a string and compares the two. Comparing strings keeps
 * a case to one row and shows the fields in a failure message. The last test calls
 * is_thematic_break directly, as its result is a plain bool.
 */
#include "markdown/src/block/line_kind.h"

#include "core/src/format.h"
#include "core/src/values.h"

#include <gtest/gtest.h>

#include <span>

#include <string>
#include <string_view>

namespace zarn::markdown {
namespace line_kind_test {

// The visitor has no catch-all lambda, so an alternative that none of these accepts stops the
// build until it gets a rendering here. The expected strings in the tables depend on this exact
// spelling and field order.
std::string describe(const LineKind& kind) {
    // The quotes make empty text and outer spaces visible in the result.
    auto quoted = [](std::string_view text) { return core::format("'{}'", text); };
    return std::visit(
        core::Overloaded{
            [&](const BlankLine&) { return std::string("blank"); },
            [&](const AtxHeadingLine& line) { return "atx " + std::to_string(line.level) + " " + quoted(line.text); },
            [&](const ThematicBreakLine&) { return std::string("break"); },
            [&](const FenceOpenLine& line) {
                // Starting from a std::string makes each + a concatenation; a literal plus a char
                // would be pointer arithmetic. An absent language adds nothing, so a bare fence
                // ends after its indent.
                return std::string("fence ") + line.fence + " " + std::to_string(line.run_length) + " indent " +
                       std::to_string(line.indent) + (line.language ? core::format(" '{}'", *line.language) : "");
            },
            [&](const IndentedCodeLine& line) { return "code " + quoted(line.text); },
            [&](const BulletItemLine& line) {
                return "bullet indent " + std::to_string(line.indent) + " " + quoted(line.text);
            },
            [&](const OrderedItemLine& line) {
                return "ordered indent " + std::to_string(line.indent) + " " + std::to_string(line.number) + " " +
                       quoted(line.text);
            },
            [&](const BlockQuoteLine& line) { return "quote " + quoted(line.content); },
            [&](const LinkDefinitionLine& line) {
                // A title shows up as a flag; its text is not compared.
                return "definition " + quoted(line.label) + " " + quoted(line.url) + (line.has_title ? " titled" : "");
            },
            [&](const PipeRowLine& line) { return "pipe " + quoted(line.trimmed); },
            [&](const ParagraphLine& line) { return "paragraph " + quoted(line.line); },
        },
        kind.value);
}

struct Case {
    std::string_view line;
    std::string_view expected;
};

void expect_cases(std::span<const Case> cases) {
    for (const Case& c : cases) {
        // Names the input line in a failure, since the loop goes on to the remaining cases after a
        // mismatch.
        SCOPED_TRACE(c.line);
        EXPECT_EQ(describe(classify_line(c.line)), c.expected);
    }
}

TEST(ClassifyLine, BlankAndHeadings) {
    // A closing run of # is dropped even without a space before it. Six spaces of indent still
    // give a heading, not code, while seven # marks are one too many.
    const Case cases[] = {
        {"", "blank"},
        {" \t", "blank"},
        {"\xC2\xA0\xE3\x80\x80", "blank"},  // no-break and ideographic space
        {"# Title", "atx 1 'Title'"},
        {"# Title #", "atx 1 'Title'"},
        {"## Title##", "atx 2 'Title'"},
        {"###", "atx 3 ''"},
        {"# #", "atx 1 ''"},
        {"#\tTab", "atx 1 'Tab'"},
        {"  ## x", "atx 2 'x'"},
        {"      ## x", "atx 2 'x'"},
        {"#Title", "paragraph '#Title'"},
        {"####### x", "paragraph '####### x'"},
    };
    expect_cases(cases);
}

TEST(ClassifyLine, BreaksAndFences) {
    // A backtick after the opening run rules out a backtick fence but not a tilde fence. Only the
    // first word after the run becomes the language. Three spaces of indent keep a fence; a fourth
    // turns it into code.
    const Case cases[] = {
        {"---", "break"},
        {"* * *", "break"},
        {"_ _ _ _", "break"},
        {"--", "paragraph '--'"},
        {"-*-", "paragraph '-*-'"},
        {"```", "fence ` 3 indent 0"},
        {"```rust", "fence ` 3 indent 0 'rust'"},
        {"~~~~ lang extra", "fence ~ 4 indent 0 'lang'"},
        {"   ```", "fence ` 3 indent 3"},
        {"```a`b", "paragraph '```a`b'"},
        {"~~~a`b", "fence ~ 3 indent 0 'a`b'"},
        {"``", "paragraph '``'"},
        {"    ```", "code '```'"},
    };
    expect_cases(cases);
}

TEST(ClassifyLine, QuotesAndIndentedCode) {
    // Four spaces or one tab are removed as the code indent and a fifth space stays in the text.
    // Quote and list markers win over that indent.
    const Case cases[] = {
        {"> quoted", "quote 'quoted'"},
        {">quoted", "quote 'quoted'"},
        {">", "quote ''"},
        {"    > quoted", "quote 'quoted'"},
        {"    code", "code 'code'"},
        {"\tcode", "code 'code'"},
        {"     code", "code ' code'"},
        {"    - item", "bullet indent 4 'item'"},
        {"    1. item", "ordered indent 4 1 'item'"},
        {"    1.", "ordered indent 4 1 ''"},
    };
    expect_cases(cases);
}

TEST(ClassifyLine, ListItems) {
    // A number may have nine digits but not ten. A tab may follow a bullet mark, but after "1." it
    // leaves a paragraph.
    const Case cases[] = {
        {"- a", "bullet indent 0 'a'"},
        {"*\ta", "bullet indent 0 'a'"},
        {"+  a", "bullet indent 0 'a'"},
        {"  - a", "bullet indent 2 'a'"},
        {"-", "bullet indent 0 ''"},
        {"-a", "paragraph '-a'"},
        {"1. a", "ordered indent 0 1 'a'"},
        {"3) a", "ordered indent 0 3 'a'"},
        {"007. a", "ordered indent 0 7 'a'"},
        {"123456789. a", "ordered indent 0 123456789 'a'"},
        {"1234567890. a", "paragraph '1234567890. a'"},
        {"1.", "ordered indent 0 1 ''"},
        {"1.a", "paragraph '1.a'"},
        {"1.\ta", "paragraph '1.\ta'"},
    };
    expect_cases(cases);
}

TEST(ClassifyLine, DefinitionsPipesAndParagraphs) {
    // Empty angle brackets count as a URL, whereas a missing one leaves a paragraph, as does text
    // after the title. A pipe row needs a pipe at an outer edge.
    const Case cases[] = {
        {"[foo]: /url", "definition 'foo' '/url'"},
        {"  [foo]:  </url>  ", "definition 'foo' '/url'"},
        {"[x]: <>", "definition 'x' ''"},
        {"[a]: u \"title\"", "definition 'a' 'u' titled"},
        {"[a]: u \"title\" more", "paragraph '[a]: u \"title\" more'"},
        {"[]: /u", "paragraph '[]: /u'"},
        {"[x]:", "paragraph '[x]:'"},
        {"| a | b |", "pipe '| a | b |'"},
        {"a |", "pipe 'a |'"},
        {"a | b", "paragraph 'a | b'"},
        {"  text  ", "paragraph '  text  '"},
    };
    expect_cases(cases);
}

TEST(IsThematicBreak, NeedsThreeOfOneMark) {
    struct BreakCase {
        std::string_view text;
        bool expected;
    };
    // Spaces, tabs and no-break spaces between the marks are skipped; any other character, or a
    // second kind of mark, rejects the line.
    const BreakCase cases[] = {
        {"***", true}, {"- - -", true}, {"_\t_\t_", true}, {"**", false}, {"- -", false},
        {"-- -x", false}, {"*-*", false}, {"===", false}, {"- \xC2\xA0-\xC2\xA0-", true},
    };
    for (const BreakCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(is_thematic_break(c.text), c.expected);
    }
}

}  // namespace line_kind_test
}  // namespace zarn::markdown
