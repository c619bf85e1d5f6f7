/*
 * Checks the step from parsed RTF to core::Document: source text goes through parse and
 * rtf_build_document, and the tests look at the blocks, styling, layout, relationships, images and
 * comments that come out. Small printers turn the block tree into one line of text, so a table of
 * cases can state a whole result as a string. The two that recurse show different things: outline
 * prints sections and note references, describe prints headings, lists and bold text. The tests
 * share no state; each converts its own input.
 */
#include "rtf/src/convert.h"

#include "rtf/tests/parse_helpers.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>

namespace zarn::rtf {
namespace convert_test {

using testing::parse;

// Uses EXPECT rather than ASSERT because an ASSERT macro returns without a value, which a function
// returning a Document can't do. A failed conversion is recorded against the running test.
core::Document convert(std::string_view input) {
    auto converted = rtf_build_document(parse(input));
    EXPECT_TRUE(converted.ok());
    return std::move(converted).value();
}

// The blocks as letters: P paragraph, T table, I image, ? anything else.
std::string block_kinds(const core::Document& document) {
    // Looks at the top level only: headings, lists and sections come out as ?, and what they hold
    // isn't visited.
    std::string kinds;
    for (const core::Block& block : document.content) {
        if (std::get_if<core::ParagraphBlock>(&block.value))
            kinds += 'P';
        else if (std::get_if<core::TableBlock>(&block.value))
            kinds += 'T';
        else if (std::get_if<core::ImageBlock>(&block.value))
            kinds += 'I';
        else
            kinds += '?';
    }
    return kinds;
}

TEST(RtfConvert, ParagraphsRunsAndStyling) {
    core::Document document = convert(
        "{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red255\\green0\\blue0;}{\\info{\\author Ann}}"
        "\\f0 A{\\b\\cf1\\highlight7 B}\\par{\\v hidden}\\par\\plain\\sub C\\par}");
    // Three paragraphs end in \par, but the second holds hidden text alone and gives no block, so
    // C is at index 1.
    ASSERT_EQ(block_kinds(document), "PP");
    EXPECT_EQ(document.metadata.author, "Ann");
    EXPECT_EQ(document.metadata.page_count, 1u);

    // A and B take identifiers 0 and 1, which leaves 2 for the paragraph that holds them.
    const auto& first = std::get<core::ParagraphBlock>(document.content[0].value);
    // Inlines take their identifiers before their paragraph.
    EXPECT_EQ(first.id, 2u);
    ASSERT_EQ(first.content.size(), 2u);
    const auto& bold = std::get<core::TextInline>(first.content[1].value);
    EXPECT_EQ(bold.text, "B");
    // Only the first flag, bold, is set. Font, colour and highlight aren't part of the style; they
    // are looked up by the inline's identifier in the presentation below.
    EXPECT_EQ(bold.style, (core::TextStyle{true, false, false, false, false, false}));

    ASSERT_TRUE(document.presentation);
    const core::TextStyling* styling = document.presentation->text_styling.get(bold.id);
    ASSERT_NE(styling, nullptr);
    // The input has no \fs, so the size is the default of 12 points. \cf1 picks the red entry
    // after the empty entry 0 of the colour table. That table ends at index 1, so the yellow of
    // \highlight7 can't come from it and is a fixed palette colour.
    core::TextStyling expected;
    expected.font_name = "Arial";
    expected.font_size = 12.0;
    expected.color = core::Color{255, 0, 0};
    expected.background_color = core::Color{255, 255, 0};
    EXPECT_EQ(*styling, expected);

    // Every text inline carries at least its font size.
    const auto& last = std::get<core::ParagraphBlock>(document.content[1].value);
    const auto& sub = std::get<core::TextInline>(last.content[0].value);
    EXPECT_TRUE(sub.style.subscript);
    ASSERT_NE(document.presentation->text_styling.get(sub.id), nullptr);
    EXPECT_EQ(document.presentation->text_styling.get(sub.id)->font_size, 12.0);
    // No paragraph here sets alignment, indent or spacing, and a paragraph with the default layout
    // gets no entry.
    EXPECT_TRUE(document.presentation->block_layout.empty());
}

TEST(RtfConvert, BlockLayout) {
    core::Document document = convert("{\\rtf1 \\qc a\\par\\pard b\\par\\li720\\sa120 c\\par}");
    ASSERT_EQ(block_kinds(document), "PPP");
    ASSERT_TRUE(document.presentation);
    const auto& layouts = document.presentation->block_layout;
    // The comparison is with a default BlockLayout in which one field is set, so a stray value in
    // another field fails too.
    core::BlockLayout centered;
    centered.alignment = core::Alignment::Center;
    const core::BlockLayout* first = layouts.get(core::block_id(document.content[0]));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(*first, centered);
    // \pard drops the centring, so b is back at the defaults and has no entry at all.
    EXPECT_EQ(layouts.get(core::block_id(document.content[1])), nullptr);
    // Twips become points at 20 to the point: 720 / 20 = 36 and 120 / 20 = 6.
    core::BlockLayout indented;
    indented.indent_left = 36.0;
    indented.space_after = 6.0;
    const core::BlockLayout* third = layouts.get(core::block_id(document.content[2]));
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(*third, indented);
}

TEST(RtfConvert, HyperlinksAreRegisteredOnce) {
    core::Document document = convert(
        "{\\rtf1 {\\field{\\*\\fldinst HYPERLINK \"https://example.org/\"}{\\fldrslt a{\\b b}}} and "
        "{\\field{\\*\\fldinst HYPERLINK \"https://example.org/\"}{\\fldrslt c}}}");
    ASSERT_EQ(block_kinds(document), "P");
    const auto& paragraph = std::get<core::ParagraphBlock>(document.content[0].value);
    // The inlines are a, bold b, the text " and " and c. Formatting splits the result of the first
    // field, so b at index 1 is a link inline of its own with the address of the whole field.
    ASSERT_EQ(paragraph.content.size(), 4u);
    const auto* link = std::get_if<core::LinkInline>(&paragraph.content[1].value);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->url, "https://example.org/");
    EXPECT_TRUE(std::get_if<core::TextInline>(&paragraph.content[2].value));
    ASSERT_TRUE(document.relationships);
    // Both fields name the same address, and the list keeps one entry for it.
    EXPECT_EQ(document.relationships->hyperlinks, std::vector<std::string>{"https://example.org/"});
}

TEST(RtfConvert, SourceOrderOfParagraphsTablesAndImages) {
    core::Document document = convert(
        "{\\rtf1 first\\par\\trowd A\\cell B\\cell\\row\\pard mid\\par"
        "{\\pict\\jpegblip\\picw3\\pich4 ffd8}{\\pict\\emfblip 01}\\trowd C\\cell\\row\\pard last\\par}");
    EXPECT_EQ(block_kinds(document), "PTPITP");
    const auto& table = std::get<core::TableBlock>(document.content[1].value).table;
    EXPECT_EQ(table.num_columns, 2u);
    ASSERT_EQ(table.rows.size(), 1u);
    ASSERT_EQ(table.rows[0].cells.size(), 2u);

    ASSERT_EQ(document.images.size(), 1u);
    EXPECT_EQ(document.images[0].filter, core::ImageFormat::Jpeg);
    // The two data bytes hold no frame header, so 3 by 4 comes from \picw and \pich.
    EXPECT_EQ(document.images[0].width, 3u);
    EXPECT_EQ(document.images[0].height, 4u);
    EXPECT_EQ(document.images[0].bits_per_component, 8);
    const auto& image = std::get<core::ImageBlock>(document.content[3].value);
    // The block refers to its picture by position in document.images.
    EXPECT_EQ(image.image_ref.index, 0u);
    EXPECT_FALSE(image.alt_text);
}

// Blocks in one line: a paragraph as its text with "^label" for a note
// reference, a section as its role and its children in braces.
std::string outline(const std::vector<core::Block>& blocks) {
    std::string text;
    for (const core::Block& block : blocks) {
        // Every branch below adds at least one character, so text is non-empty from the second
        // block on and no separator gets lost.
        if (!text.empty())
            text += ' ';
        if (const auto* paragraph = std::get_if<core::ParagraphBlock>(&block.value)) {
            text += '"';
            for (const core::Inline& node : paragraph->content) {
                // Inlines other than text and note references, links among them, print nothing.
                if (const auto* run = std::get_if<core::TextInline>(&node.value))
                    text += run->text;
                else if (const auto* note = std::get_if<core::FootnoteRefInline>(&node.value))
                    text += "^" + note->label;
            }
            text += '"';
        } else if (const auto* section = std::get_if<core::SectionBlock>(&block.value)) {
            // A section without a role counts as Generic and prints as "section", as does any kind
            // that has no case here. The comments section shows up that way in a later test.
            switch (section->role ? section->role->kind : core::SectionRoleKind::Generic) {
            case core::SectionRoleKind::Header: text += "header"; break;
            case core::SectionRoleKind::Footer: text += "footer"; break;
            case core::SectionRoleKind::Footnotes: text += "footnotes"; break;
            case core::SectionRoleKind::Endnotes: text += "endnotes"; break;
            default: text += "section"; break;
            }
            text += "{" + outline(section->children) + "}";
        } else {
            text += '?';
        }
    }
    return text;
}

TEST(RtfConvert, HeadersFootersAndNotesBecomeSections) {
    struct Case {
        std::string name;
        std::string input;
        std::string outline;
    };
    // The expected strings fix the order of the result: header, body, footnotes, endnotes, footer,
    // although the first case has its footer first in the source. Footnotes and endnotes count
    // apart, so the endnote between two footnotes is en:1 and the next footnote is fn:2.
    const Case cases[] = {
        {"furniture and notes around the body",
         "{\\rtf1{\\footer Foot}{\\header Head}A{\\footnote N1}B{\\footnote\\ftnalt E1}\\par "
         "C{\\footnote N2\\par more}\\par}",
         "header{\"Head\"} \"A^fn:1B^en:1\" \"C^fn:2\" footnotes{\"N1\" \"N2\" \"more\"} endnotes{\"E1\"} "
         "footer{\"Foot\"}"},
        {"headers of every kind make one section", "{\\rtf1{\\headerl L}{\\headerr R}{\\headerf F}x}",
         "header{\"L\" \"R\" \"F\"} \"x\""},
        {"a note alone in its paragraph", "{\\rtf1{\\footnote n}\\par}", "\"^fn:1\" footnotes{\"n\"}"},
        {"empty stories make no section", "{\\rtf1{\\header}{\\footer{\\v hidden}}x{\\footnote}}",
         "\"x^fn:1\""},
        {"a hidden note shows neither reference nor text", "{\\rtf1 a{\\v{\\footnote n}}b}", "\"ab\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(outline(convert(c.input).content), c.outline);
    }
}

TEST(RtfConvert, NotesAreFootnoteRelationshipsUnderTheirLabels) {
    core::Document document =
        convert("{\\rtf1 A{\\footnote N1}B{\\footnote\\ftnalt E1}C{\\footnote N2\\par more}{\\footnote}\\par}");
    ASSERT_TRUE(document.relationships);
    // Endnotes are kept in the same map as footnotes; the prefixes fn: and en: keep their labels
    // apart.
    const auto& footnotes = document.relationships->footnotes;
    // An empty note has no entry; its reference stays.
    ASSERT_EQ(footnotes.size(), 3u);
    const std::pair<std::string, std::string> expected[] = {
        {"fn:1", "\"N1\""}, {"en:1", "\"E1\""}, {"fn:2", "\"N2\" \"more\""}};
    for (const auto& [label, content] : expected) {
        SCOPED_TRACE(label);
        auto found = footnotes.find(label);
        ASSERT_NE(found, footnotes.end());
        EXPECT_EQ(found->second.label, label);
        EXPECT_EQ(outline(found->second.content), content);
    }
    // The section holds the same blocks, identifiers included.
    const auto& section = std::get<core::SectionBlock>(document.content.at(1).value);
    // Index 1 is the footnote section, right after the only body paragraph.
    EXPECT_EQ(section.children.front(), footnotes.at("fn:1").content.front());
}

// A comment's mark leaves nothing in its paragraph; the comment comes after
// the notes, with its author, anchored to that paragraph, or to its own line
// when the paragraph gives no block.
TEST(RtfConvert, CommentsFollowTheNotesAnchoredToTheirParagraph) {
    core::Document document =
        convert("{\\rtf1 A{\\*\\atnauthor Ann}{\\*\\annotation Remark.\\par Second.}B{\\footnote n}\\par"
                "{\\*\\annotation Alone.}\\par{\\*\\annotation}\\par}");
    // The \par inside the first comment becomes a line break, so its two paragraphs stay one
    // block. The author is put before the text in the section only; the text of the comment entry
    // below is without it. The third comment is empty and gives neither a block nor an entry.
    EXPECT_EQ(outline(document.content), "\"AB^fn:1\" footnotes{\"n\"} section{\"Ann: Remark.\nSecond.\" \"Alone.\"}");
    const auto& section = std::get<core::SectionBlock>(document.content.at(2).value);
    EXPECT_EQ(section.role, core::SectionRole::named("comments"));
    ASSERT_TRUE(document.interactions);
    const auto& comments = document.interactions->comments;
    ASSERT_EQ(comments.size(), 2u);
    EXPECT_EQ(comments[0].anchor, core::block_id(document.content[0]));
    EXPECT_EQ(comments[0].author, "Ann");
    EXPECT_EQ(comments[0].text, "Remark.\nSecond.");
    EXPECT_EQ(comments[1].anchor, core::block_id(section.children[1]));
    // Ann, given before the first comment, doesn't carry over to the second.
    EXPECT_EQ(comments[1].author, std::nullopt);
}

TEST(RtfConvert, OnlyHiddenTextGivesNoBlocks) {
    core::Document document = convert("{\\rtf1{\\info{\\title T}}{\\v secret}}");
    // Metadata comes from the information group and doesn't depend on there being any blocks.
    // Leaving out hidden text is no reason for a warning.
    EXPECT_TRUE(document.content.empty());
    EXPECT_EQ(document.metadata.title, "T");
    EXPECT_TRUE(document.warnings.empty());
}

}  // namespace convert_test
}  // namespace zarn::rtf

namespace zarn::rtf {
namespace convert_test {

// Only text inlines are printed, so a link or note reference would be missing from the result. The
// asterisks enclose the whole run with its spaces: "A *B*" means that the space belongs to the
// plain run.
std::string inline_text(const std::vector<core::Inline>& inlines) {
    std::string text;
    for (const core::Inline& node : inlines)
        if (const auto* run = std::get_if<core::TextInline>(&node.value))
            text += run->style.bold ? "*" + run->text + "*" : run->text;
    return text;
}

// Headings as "hN:text", paragraphs as "p:text", lists as
// "ol(numbering,start)[...]" or "ul[...]" with items joined by "|"; bold
// text between asterisks.
std::string describe(const std::vector<core::Block>& blocks) {
    std::string out;
    for (const core::Block& block : blocks) {
        if (!out.empty())
            out += ' ';
        if (const auto* heading = std::get_if<core::HeadingBlock>(&block.value)) {
            out += "h" + std::to_string(heading->level) + ":" + inline_text(heading->content);
        } else if (const auto* paragraph = std::get_if<core::ParagraphBlock>(&block.value)) {
            out += "p:" + inline_text(paragraph->content);
        } else if (const auto* list = std::get_if<core::ListBlock>(&block.value)) {
            // The numbering is printed as the integer of its enumerator, so the expected strings
            // depend on those values: 0 for a label "1.", 1 for "a." and 3 for "i.".
            out += list->kind == core::ListKind::Unordered
                       ? std::string("ul[")
                       : "ol(" + std::to_string(int(list->numbering)) + "," + std::to_string(list->start) + ")[";
            // The content of an item goes back through describe, so a nested list prints inside
            // its item, after the item's own text: "p:One ol(1,1)[p:A|p:B]".
            for (std::size_t i = 0; i < list->items.size(); ++i)
                out += (i ? "|" : "") + describe(list->items[i].content);
            out += "]";
        } else {
            out += "?";
        }
    }
    return out;
}

TEST(RtfConvert, HeadingsByOutlineLevelAndStyle) {
    // The styles cover the ways a heading can be decided: s1 has an outline level, s2 has only its
    // name, written in lower case, and s3 has level 9 and a name that merely contains the word
    // Heading.
    const std::string stylesheet =
        "{\\stylesheet{\\s0 Normal;}{\\s1\\outlinelevel0\\b\\fs36 Heading 1;}{\\s2\\b heading 2;}"
        "{\\*\\cs15 Numbering Symbols;}{\\s3\\outlinelevel9 Body Heading;}}";
    struct Case {
        const char* name;
        std::string body;
        std::string expected;
    };
    // Outline levels count from 0 and heading levels from 1, so \outlinelevel1 gives h2 and the
    // \outlinelevel0 of style s1 gives h1.
    const Case cases[] = {
        {"outline level of the paragraph", "\\pard\\outlinelevel1 A\\par", "h2:A"},
        {"outline level of the style", "\\pard\\s1\\b Title\\par", "h1:Title"},
        {"style named heading N", "\\pard\\s2 Sub\\par", "h2:Sub"},
        {"outline level 9 is body text", "\\pard\\s3 Body\\par", "p:Body"},
        {"the next paragraph is none", "\\pard\\s1 A\\par\\pard B\\par", "h1:A p:B"},
        // Bold throughout is the heading's look; bold on a part is emphasis.
        {"partly bold heading keeps its bold", "\\pard\\s1 A {\\b B}\\par", "h1:A *B*"},
        {"bold paragraph stays bold", "\\pard{\\b Strong}\\par", "p:*Strong*"},
        // The label group's own \pard is no end of the heading's properties,
        // and its tab is no text.
        {"list label of a numbered heading", "\\pard\\s1\\outlinelevel0{\\listtext\\pard\\plain \\tab}\\ls1 T\\par",
         "h1:T"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        core::Document document = convert("{\\rtf1" + stylesheet + c.body + "}");
        EXPECT_EQ(describe(document.content), c.expected);
    }
}

TEST(RtfConvert, ListParagraphsNestByLevel) {
    struct Case {
        const char* name;
        std::string body;
        std::string expected;
    };
    // The label group carries its own \pard and \plain. \ilvl and \ls come after the group is
    // closed and so belong to the paragraph itself.
    auto item = [](const char* label, int list, int level, const char* text) {
        return std::string("\\pard{\\listtext\\pard\\plain ") + label + "\\tab}\\ilvl" + std::to_string(level) +
               "\\ls" + std::to_string(list) + " " + text + "\\par";
    };
    // A deeper level opens a list inside the current item, and a return to level 0 adds to the
    // outer list: One holds A and B, and Two is the next item beside One. The input has no list
    // table, so the label text gives kind, numbering and start: a bullet makes a ul, "4." a list
    // that starts at 4. A change of \ls starts a new list even with no paragraph between.
    const Case cases[] = {
        {"numbers with a lettered level inside",
         item("1.", 1, 0, "One") + item("a.", 1, 1, "A") + item("b.", 1, 1, "B") + item("2.", 1, 0, "Two"),
         "ol(0,1)[p:One ol(1,1)[p:A|p:B]|p:Two]"},
        {"bullets", item("\\u8226\\'95", 2, 0, "X") + item("\\u9702?", 2, 1, "Y"), "ul[p:X ul[p:Y]]"},
        // The label numbers the first item, so a list resumed after a
        // paragraph keeps its count.
        {"resumed after a paragraph", item("1.", 1, 0, "One") + "\\pard Between\\par" + item("2.", 1, 0, "Two"),
         "ol(0,1)[p:One] p:Between ol(0,2)[p:Two]"},
        {"another list override", item("1.", 1, 0, "One") + item("i.", 3, 0, "Roman"),
         "ol(0,1)[p:One] ol(3,1)[p:Roman]"},
        // Word writes the label before the paragraph's \pard.
        {"label before the paragraph's pard",
         "{\\listtext\\pard\\plain 4.\\tab}\\pard\\ls1\\ilvl0 Four\\par{\\listtext\\pard\\plain 5.\\tab}"
         "\\pard\\ls1\\ilvl0 Five\\par",
         "ol(0,4)[p:Four|p:Five]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No space follows \rtf1, so a body has to begin with a brace or a backslash; a leading
        // digit would become part of the control word's number.
        core::Document document = convert("{\\rtf1" + c.body + "}");
        EXPECT_EQ(describe(document.content), c.expected);
    }
}

}  // namespace convert_test
}  // namespace zarn::rtf
