// Documents written by real programs: rtf/tests/data/make_fixtures.py made
// them from one content (a heading, bold and italic words, non-ASCII text, a
// hyperlink, a footnote, a 2x2 table and a PNG picture). notes.rtf, from
// make_notes_fixture.py, holds headers, footers, footnotes and an endnote.
#include "rtf/src/convert.h"
#include "rtf/src/page.h"
#include "rtf/tests/parse_helpers.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace zarn::rtf {
namespace fixtures_test {

// Reads in binary mode so that no line-end translation changes the bytes. The path hangs on
// ZARN_SOURCE_DIR, which the build has to define as a string. If the file can't be opened, the
// check fails with its name and the result is empty, so the checks that follow run on no bytes.
std::vector<std::uint8_t> read_fixture(const std::string& name) {
    std::ifstream file(std::string(ZARN_SOURCE_DIR) + "/rtf/tests/data/" + name, std::ios::binary);
    EXPECT_TRUE(file) << name;
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// Matches the whole text of a run, so a hit also shows that a formatted phrase stayed in one
// piece. Looks at document.paragraphs only, not at the stories. The pointer leads into the
// document and holds only until that is changed or moved from; nullptr means no match.
const RtfRun* find_run(const RtfDocument& document, std::string_view text) {
    for (const RtfParagraph& paragraph : document.paragraphs) {
        for (const RtfRun& run : paragraph.runs) {
            if (run.text == text)
                return &run;
        }
    }
    return nullptr;
}

TEST(RtfFixtures, WrittenByLibreOfficeAndPandoc) {
    struct Case {
        std::string file;
        // Ends in a bar, since the shared text is put right behind it to make the full expected
        // string.
        std::string leading_paragraphs;  // before the content both share
        std::string order;
        std::optional<std::string> author;
        std::size_t warnings;
    };
    // The letters agree with the texts: LibreOffice has 1 leading and 6 shared paragraphs for 7 P,
    // pandoc has 3 and 6 for 9. In both, the table comes after the claim with the note, and the
    // picture after the line between them.
    const Case cases[] = {
        // LibreOffice writes the heading's (empty) list label as a tab; the
        // label is not the heading's text.
        {"libreoffice.rtf", "Quarterly Report|", "PPPPPTPIP", "Ann Writer", 8},
        // pandoc writes the title block as paragraphs and no information group.
        {"pandoc.rtf", "Fixture report| Ann Writer|Quarterly Report|", "PPPPPPPTPIP", std::nullopt, 0},
    };
    // The paragraph that refers to the note shows neither its number nor its text, and the table
    // cells are compared separately below.
    const std::string shared =
        "Plain text with bold words and italic words.|"
        "Non-ASCII: Gr\u00FC\u00DFe, \u041F\u0440\u0438\u0432\u0435\u0442, Za\u017C\u00F3\u0142\u0107, "
        "\u65E5\u672C\u8A9E.|"
        "Visit the example site today.|"
        "A claim with a note.|"
        "Between table and picture.|"
        "Closing paragraph.";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        std::vector<std::uint8_t> bytes = read_fixture(c.file);
        auto parsed = rtf_parse(bytes);
        ASSERT_TRUE(parsed.ok());
        // Refers into parsed, so neither this nor a run pointer found through it may be read once
        // parsed is moved into rtf_build_document further down.
        const RtfDocument& document = parsed.value();

        EXPECT_EQ(testing::paragraph_texts(document), c.leading_paragraphs + shared);
        // Commas separate cells and slashes separate rows.
        EXPECT_EQ(testing::table_texts(document), "Name,Value/Apples,42");
        EXPECT_EQ(testing::order_of(document), c.order);
        EXPECT_EQ(document.author, c.author);
        EXPECT_EQ(document.warnings.size(), c.warnings);

        const RtfRun* bold = find_run(document, "bold words");
        ASSERT_NE(bold, nullptr);
        EXPECT_TRUE(bold->flags.bold);
        const RtfRun* italic = find_run(document, "italic words");
        ASSERT_NE(italic, nullptr);
        EXPECT_TRUE(italic->flags.italic);
        const RtfRun* link = find_run(document, "the example site");
        ASSERT_NE(link, nullptr);
        ASSERT_TRUE(link->hyperlink);
        EXPECT_EQ(*link->hyperlink, "https://example.org/report");

        // The note's text is kept apart, as one footnote.
        ASSERT_EQ(document.stories.size(), 1u);
        EXPECT_EQ(document.stories[0].kind, RtfStoryKind::Footnote);
        ASSERT_EQ(document.stories[0].paragraphs.size(), 1u);
        // Compares the end only, so that a mark or space in front of the note's text doesn't
        // matter.
        EXPECT_TRUE(testing::run_texts(document.stories[0].paragraphs[0].runs).ends_with("The footnote text."));

        std::vector<core::PageImage> images = rtf_page_images(document);
        ASSERT_EQ(images.size(), 1u);
        EXPECT_EQ(images[0].format, core::ImageFormat::Png);
        EXPECT_EQ(images[0].width, 4u);
        EXPECT_EQ(images[0].height, 3u);
        // The data is the picture still in its PNG form, so the length follows from the fixture
        // and not from 4 by 3 pixels.
        EXPECT_EQ(images[0].data.size(), 99u);

        auto converted = rtf_build_document(std::move(parsed).value());
        ASSERT_TRUE(converted.ok());
        ASSERT_TRUE(converted.value().relationships);
        EXPECT_EQ(converted.value().relationships->hyperlinks,
                  std::vector<std::string>{"https://example.org/report"});
        EXPECT_EQ(converted.value().images.size(), 1u);
        EXPECT_EQ(converted.value().relationships->footnotes.count("fn:1"), 1u);
    }
}

// The paragraphs of a document's stories, "kind:text" each, in order.
std::vector<std::string> story_paragraphs(const RtfDocument& document) {
    // Gives one entry for each paragraph, not for each story: a note of two paragraphs yields two
    // entries with the same prefix. Any kind other than the three tested falls to "E:", which
    // stands for endnotes.
    std::vector<std::string> out;
    for (const RtfStory& story : document.stories) {
        const char* kind = story.kind == RtfStoryKind::Header     ? "H:"
                           : story.kind == RtfStoryKind::Footer   ? "F:"
                           : story.kind == RtfStoryKind::Footnote ? "N:"
                                                                  : "E:";
        for (const RtfParagraph& paragraph : story.paragraphs)
            out.push_back(kind + testing::run_texts(paragraph.runs));
    }
    return out;
}

TEST(RtfFixtures, HeadersFootersAndNotes) {
    std::vector<std::uint8_t> bytes = read_fixture("notes.rtf");
    auto parsed = rtf_parse(bytes);
    ASSERT_TRUE(parsed.ok());
    const RtfDocument& document = parsed.value();
    EXPECT_EQ(testing::paragraph_texts(document),
              "Body with a footnote and an endnote.|Second paragraph goes on.|Closing paragraph.");
    EXPECT_EQ(testing::table_texts(document), "Cell,Plain cell");
    // The stories aren't grouped by kind: the endnote stands between the first and second
    // footnote. The space after the prefix belongs to the note's text; the second paragraph of a
    // note has none.
    EXPECT_EQ(story_paragraphs(document), (std::vector<std::string>{
                                              "H:Left page header",
                                              "H:Right page header",
                                              "H:First page header",
                                              "F:Left page footer",
                                              "F:Right page footer",
                                              "F:First page footer",
                                              "N: First footnote text.",
                                              "E: The endnote text.",
                                              "N: Second footnote, bold part.",
                                              "N:Its second paragraph.",
                                              "N: Note from a cell.",
                                          }));
    EXPECT_TRUE(document.warnings.empty());

    // parsed gives up its value here, so document must not be read past this point.
    auto converted = rtf_build_document(std::move(parsed).value());
    ASSERT_TRUE(converted.ok());
    const core::Document& out = converted.value();
    std::vector<core::SectionRoleKind> roles;
    for (const core::Block& block : out.content) {
        if (const auto* section = std::get_if<core::SectionBlock>(&block.value))
            roles.push_back(section->role->kind);
    }
    // Three header stories come down to one section, and so do the three footer stories. The roles
    // show only the order of the sections; the body blocks between them are left out.
    EXPECT_EQ(roles, (std::vector<core::SectionRoleKind>{core::SectionRoleKind::Header,
                                                         core::SectionRoleKind::Footnotes,
                                                         core::SectionRoleKind::Endnotes,
                                                         core::SectionRoleKind::Footer}));
    ASSERT_TRUE(out.relationships);
    // The note from the table cell comes third among the footnotes and keeps its entry fn:3,
    // though no body paragraph refers to it. The endnote is found in the same map.
    for (const char* label : {"fn:1", "fn:2", "fn:3", "en:1"})
        EXPECT_EQ(out.relationships->footnotes.count(label), 1u) << label;
    // The body's references, in order; the one in the table cell is not
    // carried into cell text.
    std::vector<std::string> references;
    // Looks at top-level paragraphs only; those inside sections aren't searched.
    for (const core::Block& block : out.content) {
        if (const auto* paragraph = std::get_if<core::ParagraphBlock>(&block.value)) {
            for (const core::Inline& node : paragraph->content) {
                if (const auto* note = std::get_if<core::FootnoteRefInline>(&node.value))
                    references.push_back(note->label);
            }
        }
    }
    EXPECT_EQ(references, (std::vector<std::string>{"fn:1", "en:1", "fn:2"}));
}

TEST(RtfFixtures, LibreOfficeInformationGroup) {
    std::vector<std::uint8_t> bytes = read_fixture("libreoffice.rtf");
    auto parsed = rtf_parse(bytes);
    ASSERT_TRUE(parsed.ok());
    // Title and subject are read from this fixture alone, because pandoc's file has no information
    // group. The author is covered by the table of cases above.
    EXPECT_EQ(parsed.value().title, "Fixture report");
    EXPECT_EQ(parsed.value().subject, "RTF reading");
}

}  // namespace fixtures_test
}  // namespace zarn::rtf
