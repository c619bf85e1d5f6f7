/*
 * Checks the text normalisation that removes soft hyphens and composes characters, first on single
 * strings and then on whole documents. The document tests build a small tree by hand, call
 * normalize_text_fields, which changes it in place, and look at the text again. They also fix what
 * must stay as it was: plain ASCII storage, fields that are not running text, and anything nested
 * deeper than 256 levels.
 */
#include "app/src/format/normalize.h"

#include <gtest/gtest.h>

#include <string>

namespace zarn::app {
namespace normalize_test {

core::Inline text(std::string value) { return core::Inline{core::TextInline{0, std::move(value), {}}}; }

// Works only for a paragraph whose first inline is plain text; the get_if results are dereferenced
// unchecked. The reference points into the block and lasts no longer than it does.
const std::string& text_of(const core::Block& block) {
    const auto& paragraph = *std::get_if<core::ParagraphBlock>(&block.value);
    return std::get_if<core::TextInline>(&paragraph.content.at(0).value)->text;
}

TEST(Normalize, StringRule) {
    struct Case {
        std::string input;
        std::string expected;
    };
    // Composition is canonical only: "e" with a combining acute (CC 81) becomes the single
    // character C3 A9, while the "fi" ligature and the fullwidth "A" keep their bytes, which a
    // compatibility form would replace.
    const Case cases[] = {
        {"co\xc2\xadop", "coop"},
        {"\xc2\xad", ""},
        {"e\xcc\x81", "\xc3\xa9"},
        {"e\xc2\xad\xcc\x81", "\xc3\xa9"},  // the soft hyphen goes first, then the pair composes
        {"\xef\xac\x81\xef\xbc\xa1", "\xef\xac\x81\xef\xbc\xa1"},
        {"\xc3\xad", "\xc3\xad"},  // an AD byte after another lead byte is not a soft hyphen
    };
    for (const auto& c : cases)
        EXPECT_EQ(normalize_string(c.input), c.expected);
    EXPECT_TRUE(contains_soft_hyphen("x\xc2\xad"));
    // A lone C2 at the end of the string is not a soft hyphen, and the search must not read past
    // it for the second byte.
    EXPECT_FALSE(contains_soft_hyphen("\xc2"));
}

TEST(Normalize, AsciiTextIsLeftInPlace) {
    core::Document document = core::new_document();
    // Long enough to live on the heap. A short string could sit inside the string object itself,
    // where the address would stay the same even after its text was replaced.
    std::string long_ascii(1000, 'a');
    document.content.push_back(core::Block{core::ParagraphBlock{0, {text(long_ascii)}}});
    const char* before = text_of(document.content[0]).data();
    normalize_text_fields(document);
    EXPECT_EQ(text_of(document.content[0]).data(), before);
}

TEST(Normalize, WalksContentAndRawSpansButNotUrlsLanguagesOrMetadata) {
    // The literal is split because "b" is a hex digit and would otherwise become part of the \xad
    // escape.
    const std::string soft = "a\xc2\xad" "b";
    core::Document document = core::new_document();
    document.metadata.title = soft;
    core::LinkInline link{0, soft, {text(soft)}};
    document.content.push_back(core::Block{core::ParagraphBlock{0, {core::Inline{link}}}});
    document.content.push_back(core::Block{core::CodeBlock{0, soft, soft}});
    // The presentation layer has to exist before the next line reaches through
    // document.presentation.
    core::presentation_mut(document).raw_spans.push_back(core::RawSpan{});
    document.presentation->raw_spans[0].text = soft;

    normalize_text_fields(document);

    const auto& normalized_link =
        *std::get_if<core::LinkInline>(&std::get_if<core::ParagraphBlock>(&document.content[0].value)->content[0].value);
    // The link's address keeps its soft hyphen while its visible text loses it; changing the
    // address could make it point elsewhere.
    EXPECT_EQ(normalized_link.url, soft);
    EXPECT_EQ(std::get_if<core::TextInline>(&normalized_link.content[0].value)->text, "ab");
    const auto& code = *std::get_if<core::CodeBlock>(&document.content[1].value);
    EXPECT_EQ(code.text, "ab");
    EXPECT_EQ(code.language, soft);
    EXPECT_EQ(document.presentation->raw_spans[0].text, "ab");
    EXPECT_EQ(document.metadata.title, soft);
}

// A paragraph below `levels` sections.
core::Block nested_paragraph(std::uint32_t levels, const std::string& value) {
    core::Block block{core::ParagraphBlock{0, {text(value)}}};
    // Builds from the inside out: each turn puts the block so far into a new section as its only
    // child.
    for (std::uint32_t i = 0; i < levels; ++i)
        block = core::Block{core::SectionBlock{0, std::nullopt, {std::move(block)}}};
    return block;
}

// Undoes nested_paragraph by following the first child until a block is no section. Each section
// on the way needs at least one child.
const std::string& innermost_text(const core::Block& block) {
    const core::Block* current = &block;
    while (const auto* section = std::get_if<core::SectionBlock>(&current->value))
        current = &section->children[0];
    return text_of(*current);
}

TEST(Normalize, NestingBeyondTheLimitIsLeftAlone) {
    const std::string soft = "a\xc2\xad";
    struct Case {
        std::uint32_t levels;
        std::string expected;
    };
    // The limit is inclusive: text below 256 sections is still normalised, and from 257 on it
    // keeps its soft hyphen, without any error.
    const Case cases[] = {{256, "a"}, {257, soft}, {300, soft}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.levels);
        core::Document document = core::new_document();
        document.content.push_back(nested_paragraph(c.levels, soft));
        normalize_text_fields(document);
        EXPECT_EQ(innermost_text(document.content[0]), c.expected);
    }
}

TEST(Normalize, NestedLinksStopAtTheLimitToo) {
    const std::string soft = "a\xc2\xad";
    struct Case {
        int levels;
        std::string expected;
    };
    const Case cases[] = {{256, "a"}, {257, soft}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.levels);
        core::Inline node = text(soft);
        // Same boundary for inlines: the links are wrapped around the text inside a single
        // paragraph, so the depth comes from the inline walk and not from sections.
        for (int i = 0; i < c.levels; ++i)
            node = core::Inline{core::LinkInline{0, "u", {std::move(node)}}};
        core::Document document = core::new_document();
        document.content.push_back(core::Block{core::ParagraphBlock{0, {std::move(node)}}});
        normalize_text_fields(document);
        const core::Inline* current = &std::get_if<core::ParagraphBlock>(&document.content[0].value)->content[0];
        while (const auto* link = std::get_if<core::LinkInline>(&current->value))
            current = &link->content[0];
        EXPECT_EQ(std::get_if<core::TextInline>(&current->value)->text, c.expected);
    }
}

}  // namespace normalize_test
}  // namespace zarn::app
