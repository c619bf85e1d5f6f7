/*
 * Checks the inline parser by turning short Markdown texts into inlines, rendering those as a
 * compact string and comparing it with the expected one. The table-driven tests pass their rows to
 * expect_cases, which runs them through parse with a fixed set of link references at depth 0 and
 * no warning list. Tests that need their own references, a warning list or a starting depth call
 * parse_markdown_inlines directly, and the last test checks link_destination by itself. References
 * are built anew for each table row, so no row depends on an earlier one.
 */
#include "markdown/src/inline/inline_parser.h"

#include "markdown/tests/render.h"

#include <span>

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace zarn::markdown {
namespace inline_parser_test {

using testing::render_inlines;

// In the expected notation, T"..." is a text with its flags after it (b bold, i italic, s
// strikethrough), C is code, L<url>(...) a link with its children, I"alt"<url> an image, and HB
// and SB are hard and soft breaks. Node boundaries count: T"a" T"b" differs from T"ab". Expected
// strings use the raw form R"x(...)x" because some contain )" themselves, which would end a plain
// R"(...)" early.
struct Case {
    std::string_view text;
    std::string_view expected;
};

// Labels are matched without regard to case, so "T" also answers [t]. Adding a label here can
// change rows that expect bracketed text to stay literal, such as [nothing].
LinkReferences sample_references() {
    LinkReferences references;
    references.define("foo", "/foo-url");
    references.define("T", "/t-url");
    references.define("alt", "/alt-url");
    references.define("logo", "logo.png");
    return references;
}

std::string parse(std::string_view text) {
    LinkReferences references = sample_references();
    return render_inlines(parse_markdown_inlines(text, references, 0, nullptr));
}

void expect_cases(std::span<const Case> cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // EXPECT rather than ASSERT lets the remaining rows run after a mismatch; the trace tells
        // which input failed.
        EXPECT_EQ(parse(c.text), c.expected);
    }
}

// Two or more spaces before a newline make a hard break and are dropped, however many there are. A
// single space gives a soft break and stays in the text, as do spaces that start the next line.
TEST(InlineParser, TextAndBreaks) {
    const Case cases[] = {
        {"", ""},
        {"plain text", R"x(T"plain text")x"},
        {"a  \nb", R"x(T"a" HB T"b")x"},
        {"a    \nb", R"x(T"a" HB T"b")x"},
        {"a \nb", R"x(T"a " SB T"b")x"},
        {"a\n  b", R"x(T"a" SB T"  b")x"},
        {"a\\\nb", R"x(T"a" HB T"b")x"},
        // Non-ASCII text passes through untouched.
        {"naïve café", R"x(T"naïve café")x"},
    };
    expect_cases(cases);
}

// An escape ends the current text and the escaped character opens the next, so \*x\* gives "*x"
// and "*". A backslash before a character that cannot be escaped, or at the end of the input,
// stays as written. In the last row the first backslash escapes the second, which leaves the
// asterisks free to pair.
TEST(InlineParser, BackslashEscapes) {
    const Case cases[] = {
        {"\\*x\\*", R"x(T"*x" T"*")x"},
        {"\\a", R"x(T"\a")x"},
        {"\\\"", R"x(T"\"")x"},
        {"a\\", R"x(T"a\")x"},
        {"\\[not a link](u)", R"x(T"[not a link](u)")x"},
        {"\\\\*x*", R"x(T"\" T"x"i)x"},
    };
    expect_cases(cases);
}

// Markers that pair are removed and set flags on the nodes between them; a link passes the flag to
// its children, while code shows none. In *a** the closing run has one asterisk too many, which
// stays as text. Underscores inside a word do not pair but still split the text, whereas asterisks
// between digits do pair.
TEST(InlineParser, Emphasis) {
    const Case cases[] = {
        {"*a*", R"x(T"a"i)x"},
        {"**bold**", R"x(T"bold"b)x"},
        {"***x***", R"x(T"x"bi)x"},
        // The inner run's emptied text keeps the flag it got, so it stays.
        {"*a **b** c*", R"x(T"a "i T""i T"b"bi T""i T" c"i)x"},
        {"_a_ __b__", R"x(T"a"i T" " T"b"b)x"},
        {"snake_case_name", R"x(T"snake" T"_" T"case" T"_" T"name")x"},
        {"2*3*4", R"x(T"2" T"3"i T"4")x"},
        {"*a**", R"x(T"a"i T"*")x"},
        // Unpaired runs between a pair lose their chance to pair.
        {"*a _b _c d*", R"x(T"a "i T"_"i T"b "i T"_"i T"c d"i)x"},
        {"*foo**bar**baz*", R"x(T"foo"i T""i T"bar"bi T""i T"baz"i)x"},
        {"* a *", R"x(T"*" T" a " T"*")x"},
        {"**unclosed", R"x(T"**" T"unclosed")x"},
        {"*[a](u)*", R"x(L<u>(T"a"i))x"},
        {"*`c`*", R"x(C"c")x"},
    };
    expect_cases(cases);
}

// A backtick run closes at a later run of equal length. Without one, a single backtick becomes
// text and the search restarts at the next: ``foo` gives one literal backtick, then `foo` as code.
// One space is stripped from both ends unless the content is all spaces, and a newline becomes a
// space.
TEST(InlineParser, CodeSpans) {
    const Case cases[] = {
        {"`code`", R"x(C"code")x"},
        {"``foo`", R"x(T"`" C"foo")x"},
        {"` a `", R"x(C"a")x"},
        {"`  `", R"x(C"  ")x"},
        {"`a\nb`", R"x(C"a b")x"},
        {"`` a`b ``", R"x(C"a`b")x"},
        {"`*not emphasis*`", R"x(C"*not emphasis*")x"},
        {"```", R"x(T"`" T"`" T"`")x"},
    };
    expect_cases(cases);
}

TEST(InlineParser, Strikethrough) {
    const Case cases[] = {
        {"~~gone~~", R"x(T"gone"s)x"},
        {"~~", R"x(T"~~")x"},
        {"~x~", R"x(T"~x~")x"},
        {"a ~~b *c*~~ d", R"x(T"a " T"b "s T"c"is T" d")x"},
        {"~~[a](u)~~", R"x(L<u>(T"a"s))x"},
        {"~~~~", ""},
    };
    expect_cases(cases);
}

// Names are case-sensitive and need their semicolon. Number zero becomes U+FFFD, while surrogates
// and values above 0x10FFFF stay as written. 4294967296 is 2^32, which would wrap to 0 in 32 bits
// and wrongly come out as U+FFFD. Rows with \x escapes use ordinary literals, since raw strings do
// not process escapes.
TEST(InlineParser, CharacterReferences) {
    const Case cases[] = {
        {"&amp;", R"x(T"&")x"},
        {"a&amp;b", R"x(T"a" T"&" T"b")x"},
        {"&AMP;", R"x(T"&AMP;")x"},
        {"&#65;", R"x(T"A")x"},
        {"&#x41; &#X41;", R"x(T"A" T" " T"A")x"},
        {"&#+65;", R"x(T"A")x"},
        {"&#0;", "T\"\xEF\xBF\xBD\""},
        {"&#xD800;", R"x(T"&#xD800;")x"},
        {"&#x110000;", R"x(T"&#x110000;")x"},
        {"&#4294967296;", R"x(T"&#4294967296;")x"},
        {"&#;", R"x(T"&#;")x"},
        {"&copy", R"x(T"&copy")x"},
        {"&nbsp;&hArr;&Prime;", "T\"\xC2\xA0\" T\"\xE2\x87\x94\" T\"\xE2\x80\xB3\""},
        {"&notaname;", R"x(T"&notaname;")x"},
        // The ';' must come within 31 bytes of the '&'.
        {"&#00000000000000000000000000065;", R"x(T"A")x"},
        {"&#000000000000000000000000000065;", R"x(T"&#000000000000000000000000000065;")x"},
    };
    expect_cases(cases);
}

// The content needs a scheme with :// or an @ to become a link; an address gets mailto: in its url
// but not in its shown text. A '<' that opens no link starts a new text node, hence "a " and "<
// b".
TEST(InlineParser, Autolinks) {
    const Case cases[] = {
        {"<http://x.y/z>", R"x(L<http://x.y/z>(T"http://x.y/z"))x"},
        {"<me@x.y>", R"x(L<mailto:me@x.y>(T"me@x.y"))x"},
        {"<tag>", R"x(T"<tag>")x"},
        {"a < b", R"x(T"a " T"< b")x"},
        {"<<http://x>", R"x(L<<http://x>(T"<http://x"))x"},
        {"<>", R"x(T"<>")x"},
    };
    expect_cases(cases);
}

// Brackets in the link text are counted and code spans hide theirs, but the destination ends at
// the first ')', so [t](u(1)) leaves a ")" behind. Although T is defined, [t](u and [t][missing]
// stay text: a failed longer form does not fall back to the bare [t] reference.
TEST(InlineParser, Links) {
    const Case cases[] = {
        {"[t](u)", R"x(L<u>(T"t"))x"},
        {"[t](u v)", R"x(L<u>(T"t"))x"},
        {"[t](<u>)", R"x(L<u>(T"t"))x"},
        {"[a (b)](u)", R"x(L<u>(T"a (b)"))x"},
        {"[t](u(1))", R"x(L<u(1>(T"t") T")")x"},
        {"[t]()", R"x(L<>(T"t"))x"},
        {"[*e*](u)", R"x(L<u>(T"e"i))x"},
        {"[a [b] c](u)", R"x(L<u>(T"a " T"[b] c"))x"},
        {"[t](u", R"x(T"[t](u")x"},
        {"[`]`](u)", R"x(L<u>(C"]"))x"},
        {"[nothing]", R"x(T"[nothing]")x"},
        {"[foo]", R"x(L</foo-url>(T"foo"))x"},
        {"[FOO] x", R"x(L</foo-url>(T"FOO") T" x")x"},
        {"[text][foo]", R"x(L</foo-url>(T"text"))x"},
        {"[T][]", R"x(L</t-url>(T"T"))x"},
        {"[t][]", R"x(L</t-url>(T"t"))x"},
        {"[t][missing]", R"x(T"[t]" T"[missing]")x"},
    };
    expect_cases(cases);
}

// The alt text is the raw source, so its asterisks survive. An image needs a destination or a
// second pair of brackets; ![alt] is a literal "!" followed by an ordinary reference link.
TEST(InlineParser, Images) {
    const Case cases[] = {
        {"![alt](img.png)", R"x(I"alt"<img.png>)x"},
        {"![a *b*](x.png \"title\")", R"x(I"a *b*"<x.png>)x"},
        {"![Logo][logo]", R"x(I"Logo"<logo.png>)x"},
        {"![logo][]", R"x(I"logo"<logo.png>)x"},
        {"![alt]", R"x(T"!" L</alt-url>(T"alt"))x"},
        {"![nothing]", R"x(T"!" T"[nothing]")x"},
        {"![alt][nolabel]", R"x(T"!" T"[alt]" T"[nolabel]")x"},
        {"a!b", R"x(T"a!b")x"},
    };
    expect_cases(cases);
}

TEST(InlineParser, UnresolvedReferenceWarnsOnlyWithAWarningList) {
    LinkReferences references = sample_references();
    WarningList warnings;
    auto inlines = parse_markdown_inlines("[t][missing] and [u][] and ![alt][nolabel] and [v]", references, 0,
                                          &warnings);
    EXPECT_EQ(render_inlines(inlines),
              R"x(T"[t]" T"[missing] and " T"[u]" T"[] and " T"!" T"[alt]" T"[nolabel] and " T"[v]")x");
    // Four references fail to resolve, but the bare [v] may be ordinary bracketed text and gives
    // no warning. For [u][] the text serves as the label, so the message names it twice. ASSERT
    // stops the test before the indexing below could run past the end.
    ASSERT_EQ(warnings.warnings().size(), 3u);
    EXPECT_EQ(warnings.warnings()[0], (MarkdownWarning{"UnresolvedReferenceLink", "unresolved reference link [t][missing]"}));
    EXPECT_EQ(warnings.warnings()[1].message, "unresolved reference link [u][u]");
    EXPECT_EQ(warnings.warnings()[2].message, "unresolved reference link [alt][nolabel]");

    // Inside a link text the nested parse has no list: no warning.
    WarningList nested;
    (void)parse_markdown_inlines("[[t][missing]](u)", references, 0, &nested);
    EXPECT_TRUE(nested.warnings().empty());
}

TEST(InlineParser, UnresolvedReferenceMessageQuotesLongTextsInPart) {
    LinkReferences references;
    WarningList warnings;
    // Both parts exceed the 100-byte quoting limit, so the message stays short whatever the input
    // size. The label is quoted in lower case, hence 'y' for 'Y'.
    std::string text = "[" + std::string(500, 'x') + "][" + std::string(500, 'Y') + "]";
    (void)parse_markdown_inlines(text, references, 0, &warnings);
    ASSERT_EQ(warnings.warnings().size(), 1u);
    EXPECT_EQ(warnings.warnings()[0].message, "unresolved reference link [" + std::string(100, 'x') + "...][" +
                                                  std::string(100, 'y') + "...]");
}

TEST(InlineParser, UnresolvedReferenceExcerptsEndOnACodePoint) {
    // Holds std::string, unlike Case, because the rows are built at run time and views of those
    // temporaries would dangle.
    struct ExcerptCase {
        std::string name;
        std::string text;
        std::string label;
        std::string quoted_text;
        std::string quoted_label;  // lower-cased after the cut
    };
    // One more byte after the tested character takes the text past 100 bytes and forces a cut: 98
    // + 2 for é + 1 is 101, cut right after é. With 99 bytes in front, é takes bytes 99 and 100
    // counted from zero, so the cut would split it and the excerpt ends at 99.
    const std::string x = "x";
    const ExcerptCase cases[] = {
        {"100 bytes stay whole", std::string(100, 'x'), std::string(100, 'Y'), std::string(100, 'x'),
         std::string(100, 'y')},
        {"101 bytes are cut at 100", std::string(101, 'x'), std::string(101, 'Y'), std::string(100, 'x') + "...",
         std::string(100, 'y') + "..."},
        {"a character ending at the cut is kept", std::string(98, 'x') + "é" + x, std::string(98, 'Y') + "Ж" + x,
         std::string(98, 'x') + "é...", std::string(98, 'y') + "ж..."},
        {"a character across the cut is left out", std::string(99, 'x') + "é" + x, std::string(99, 'Y') + "Ж" + x,
         std::string(99, 'x') + "...", std::string(99, 'y') + "..."},
        {"a four-byte character across the cut is left out", std::string(97, 'x') + "😀" + x,
         std::string(98, 'Y') + "😀" + x, std::string(97, 'x') + "...", std::string(98, 'y') + "..."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // With no definitions every label is unresolved, and a new warning list per row keeps the
        // expected count at one.
        LinkReferences references;
        WarningList warnings;
        (void)parse_markdown_inlines("[" + c.text + "][" + c.label + "]", references, 0, &warnings);
        ASSERT_EQ(warnings.warnings().size(), 1u);
        EXPECT_EQ(warnings.warnings()[0].message,
                  "unresolved reference link [" + c.quoted_text + "][" + c.quoted_label + "]");
    }
}

// Keys are lower-cased, not case-folded: a capital sigma ending a word becomes ς, and ß is not
// equal to ss, so STRASSE misses Straße.
TEST(InlineParser, ReferenceLabelsMatchUnicodeLowerCase) {
    LinkReferences references;
    references.define("ΣΑΣ", "/greek");
    references.define("Straße", "/street");
    const Case cases[] = {
        {"[σας]", R"x(L</greek>(T"σας"))x"},
        {"[ΣΑΣ]", R"x(L</greek>(T"ΣΑΣ"))x"},
        // Without the final form the key differs.
        {"[σασ]", R"x(T"[σασ]")x"},
        {"[STRASSE]", R"x(T"[STRASSE]")x"},
        {"[straße]", R"x(L</street>(T"straße"))x"},
    };
    // Loops here rather than in expect_cases, which would look the labels up in the sample
    // references.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(render_inlines(parse_markdown_inlines(c.text, references, 0, nullptr)), c.expected);
    }
}

TEST(InlineParser, LongLabelsMatchThroughTheirHash) {
    // Labels past 64 bytes are found by their hash, then compared.
    const std::string label = "A label long enough to leave the short path behind, ending in ΣΑΣ";
    // The label is 62 ASCII bytes plus three two-byte Greek letters, 68 in all, so it lies past
    // the 64-byte limit.
    LinkReferences references;
    references.define(label, "/long");
    const std::string lowered = "a label long enough to leave the short path behind, ending in σας";
    // Same length as the lowered label and different in the last letter alone, so a match on
    // length or on a prefix would show up here.
    const std::string near_miss = "a label long enough to leave the short path behind, ending in σασ";
    EXPECT_EQ(render_inlines(parse_markdown_inlines("[" + lowered + "]", references, 0, nullptr)),
              "L</long>(T\"" + lowered + "\")");
    EXPECT_EQ(render_inlines(parse_markdown_inlines("x [t][" + label + "]", references, 0, nullptr)),
              R"x(T"x " L</long>(T"t"))x");
    EXPECT_EQ(render_inlines(parse_markdown_inlines("[" + near_miss + "]", references, 0, nullptr)),
              "T\"[" + near_miss + "]\"");
}

TEST(InlineParser, LinkTextsNestedPastTheDepthCapStayText) {
    std::string text = std::string(130, '[') + "x";
    for (int i = 0; i < 130; ++i)
        text += "](u)";
    LinkReferences references;
    std::vector<MarkdownInline> inlines = parse_markdown_inlines(text, references, 0, nullptr);
    int links = 0;
    const std::vector<MarkdownInline>* level = &inlines;
    // Descends while a level is exactly one link. The size test also guards the index, and the
    // pointer stays valid because inlines owns the whole tree.
    while (level->size() == 1 && std::holds_alternative<LinkInline>((*level)[0].value)) {
        ++links;
        level = &std::get_if<LinkInline>(&(*level)[0].value)->children;
    }
    // The outermost text is parsed at depth 0 and each link text one deeper, so depths 0 to 127
    // make 128 links. The call at depth 128 returns its input unparsed, which leaves the 130 - 128
    // = 2 innermost pairs as text.
    EXPECT_EQ(links, 128);
    EXPECT_EQ(render_inlines(*level), R"x(T"[[x](u)](u)")x");
}

TEST(InlineParser, DeepCallGivesPlainText) {
    LinkReferences references;
    EXPECT_EQ(render_inlines(parse_markdown_inlines("*a* [b](c)", references, 128, nullptr)), R"x(T"*a* [b](c)")x");
    // At the cap, empty input gives no node at all rather than one empty text.
    EXPECT_TRUE(parse_markdown_inlines("", references, 128, nullptr).empty());
}

// Outer spaces must go before the cut at the first space or tab; otherwise "  u  " would be cut to
// nothing. Repeated angle brackets are all removed, and a title after the destination is dropped.
TEST(LinkDestination, TrimsCutsAndUnwraps) {
    const Case cases[] = {
        {"  u  ", "u"}, {"u \"title\"", "u"}, {"u\tv", "u"}, {"<<u>>", "u"}, {"<>", ""}, {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(link_destination(c.text), c.expected);
    }
}

}  // namespace inline_parser_test
}  // namespace zarn::markdown
