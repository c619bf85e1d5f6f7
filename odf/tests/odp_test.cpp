/*
 * Exercises parse_odp_body on small presentations built from strings, checking the slides it
 * returns, their paragraphs with levels, their notes and pictures, and the warnings raised at the
 * limits. Markup is nested from the inside out: frame puts paragraphs in a text box, page puts
 * frames on a slide, and parse adds the document around the pages and runs the parser with a sink
 * that records warnings. Parsed has no place for an error, so tests that expect a failure or need
 * markup outside the presentation element call parse_odp_body themselves. A slide is expected to
 * come back even when part of its content was left out.
 */
#include "odf/src/odp.h"

#include "odf/src/limits.h"
#include "odf/tests/odf_xml.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::odf {
namespace odp_test {

using testing::odp_content_xml;

// Result and warnings travel together, so a test can check that a cut was reported and that an
// ordinary slide raised nothing.
struct Parsed {
    std::vector<OdpSlide> slides;
    std::vector<core::Warning> warnings;
};

// Takes only the pages; odp_content_xml supplies the document around them. The warnings are
// collected during the same run that fills the slides, so both belong to one parse.
Parsed parse(std::string_view pages_xml) {
    auto parsed = testing::parse_body_xml<std::vector<OdpSlide>>(odp_content_xml(pages_xml), parse_odp_body);
    return {std::move(parsed.body), std::move(parsed.warnings)};
}

std::string page(std::string_view content) {
    return "<draw:page draw:name=\"p\">" + std::string(content) + "</draw:page>";
}

// A frame of placeholder class `frame_class` (none when empty) with one
// text box holding `paragraphs`.
std::string frame(std::string_view frame_class, std::string_view paragraphs) {
    std::string xml = "<draw:frame";
    // The attribute is left out for an empty class, not written as an empty string, so these
    // frames test a missing class rather than a blank one.
    if (!frame_class.empty())
        xml.append(" presentation:class=\"").append(frame_class).append("\"");
    return xml + "><draw:text-box>" + std::string(paragraphs) + "</draw:text-box></draw:frame>";
}

// Gives `count` paragraphs with the same text, and an empty string for 0. The limit test uses it
// to build boxes of an exact size, so one element must stay one counted paragraph; an empty `text`
// would break that, as empty paragraphs are not stored.
std::string paragraphs_of(std::uint64_t count, std::string_view text = "p") {
    std::string xml;
    for (std::uint64_t i = 0; i < count; ++i)
        xml.append("<text:p>").append(text).append("</text:p>");
    return xml;
}

// The number beside each text is the paragraph's level: 1 for a title, 2 for a subtitle and 0 for
// body text, which is also the result for any class the parser does not recognise.
TEST(OdpBody, TextBoxParagraphsAndTheirLevels) {
    struct Case {
        std::string_view name;
        std::string content;
        std::vector<OdpParagraph> expected;
    };
    // Each row pins one rule of the walk. A class belongs to a frame and ends with it, reaches a
    // nested frame that names none, and is used up by the first text box, so the second box in the
    // same title frame gives level 0. In the whitespace row, a count of 3 gives three blanks, a
    // count of 0 gives none, a tab gives \t and a line break \n, which makes "a   bc\td\ne".
    const Case cases[] = {
        {"title and subtitle",
         frame("title", "<text:p>T</text:p>") + frame("subtitle", "<text:p>S1</text:p><text:p>S2</text:p>"),
         {{"T", 1}, {"S1", 2}, {"S2", 2}}},
        {"outline and no class are body text",
         frame("outline", "<text:p>o</text:p>") + frame("", "<text:p>n</text:p>"), {{"o", 0}, {"n", 0}}},
        {"class compared byte for byte", frame("Title", "<text:p>x</text:p>"), {{"x", 0}}},
        {"only the first text box of a frame takes its class",
         "<draw:frame presentation:class=\"title\"><draw:text-box><text:p>a</text:p></draw:text-box>"
         "<draw:text-box><text:p>b</text:p></draw:text-box></draw:frame>",
         {{"a", 1}, {"b", 0}}},
        {"a frame without a class keeps the one around it",
         "<draw:frame presentation:class=\"title\"><draw:frame><draw:text-box><text:p>t</text:p></draw:text-box>"
         "</draw:frame></draw:frame>",
         {{"t", 1}}},
        {"the class ends with its frame",
         "<draw:frame presentation:class=\"title\"/>" + frame("", "<text:p>after</text:p>"), {{"after", 0}}},
        {"text of a custom shape is body text",
         "<draw:custom-shape><text:p>shape text</text:p><draw:enhanced-geometry/></draw:custom-shape>",
         {{"shape text", 0}}},
        {"a table's cells are body text, paragraph by paragraph",
         "<draw:frame presentation:class=\"title\"><table:table><table:table-row><table:table-cell><text:p>c1</text:p>"
         "</table:table-cell><table:table-cell><text:p>c2</text:p><text:p>c3</text:p></table:table-cell>"
         "</table:table-row></table:table></draw:frame>" + frame("", "<text:p>after</text:p>"),
         {{"c1", 0}, {"c2", 0}, {"c3", 0}, {"after", 0}}},
        {"an empty paragraph gives none", frame("", "<text:p>a</text:p><text:p/><text:p>b</text:p>"),
         {{"a", 0}, {"b", 0}}},
        {"spans run together with the blanks between them",
         frame("", "<text:p><text:span>a</text:span> <text:span>b</text:span></text:p>"), {{"a b", 0}}},
        {"a space element after a link",
         frame("", "<text:p><text:a xlink:href=\"http://x\" xmlns:xlink=\"http://www.w3.org/1999/xlink\">link"
                   "</text:a><text:s/>B</text:p>"),
         {{"link B", 0}}},
        {"spaces, tabs and line breaks",
         frame("", "<text:p>a<text:s text:c=\"3\"/>b<text:s text:c=\"0\"/>c<text:tab/>d<text:line-break/>e</text:p>"),
         {{"a   bc\td\ne", 0}}},
        {"spaces are capped", frame("", "<text:p>a<text:s text:c=\"5000\"/></text:p>"),
         {{"a" + std::string(limits::odt_max_spaces, ' '), 0}}},
        {"text and spaces outside a paragraph are not read",
         frame("", "outside<text:s text:c=\"4\"/><text:h>heading</text:h><text:p>in</text:p>"), {{"in", 0}}},
        {"paragraphs in lists", frame("outline", "<text:list><text:list-item><text:p>item</text:p>"
                                                 "</text:list-item></text:list>"),
         {{"item", 0}}},
        {"text boxes inside groups are found", "<draw:g>" + frame("title", "<text:p>g</text:p>") + "</draw:g>",
         {{"g", 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case has exactly one slide, which the next check must confirm before slides[0] is
        // read. A slide without a notes element must have no notes value at all, not an empty
        // string.
        const Parsed parsed = parse(page(c.content));
        ASSERT_EQ(parsed.slides.size(), 1u);
        EXPECT_EQ(parsed.slides[0].paragraphs, c.expected);
        EXPECT_FALSE(parsed.slides[0].notes);
        EXPECT_TRUE(parsed.warnings.empty());
    }
}

TEST(OdpBody, SpeakerNotes) {
    struct Case {
        std::string_view name;
        std::string content;
        std::optional<std::string> notes;
    };
    // The opening and closing halves are kept apart so that a case can put its own paragraphs
    // between them or use them twice on one slide. The thumbnail stands before the frame to show
    // that other elements in the notes are passed over.
    const std::string notes_page = "<presentation:notes><draw:page-thumbnail/><draw:frame "
                                   "presentation:class=\"notes\"><draw:text-box>";
    const std::string notes_end = "</draw:text-box></draw:frame></presentation:notes>";
    // Paragraphs are joined by one line break and an empty one adds none, so "one", an empty
    // paragraph and "two more" give "one\ntwo more". Notes without text count as no notes, which
    // is why they can neither set a value nor erase an earlier one.
    const Case cases[] = {
        {"two paragraphs", notes_page + "<text:p>one</text:p><text:p/><text:p>two<text:s/>more</text:p>" + notes_end,
         "one\ntwo more"},
        {"notes without text", notes_page + "<text:p/>" + notes_end, std::nullopt},
        {"later notes with text replace earlier ones",
         notes_page + "<text:p>first</text:p>" + notes_end + notes_page + "<text:p>second</text:p>" + notes_end,
         "second"},
        {"empty notes change nothing", notes_page + "<text:p>kept</text:p>" + notes_end + notes_page + notes_end,
         "kept"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The title frame comes before the notes, so the slide has a paragraph of its own that
        // text leaking out of the notes would be added to.
        const Parsed parsed = parse(page(frame("title", "<text:p>T</text:p>") + c.content));
        ASSERT_EQ(parsed.slides.size(), 1u);
        EXPECT_EQ(parsed.slides[0].notes, c.notes);
        // Notes never add to the slide's own paragraphs.
        EXPECT_EQ(parsed.slides[0].paragraphs, (std::vector<OdpParagraph>{{"T", 1}}));
    }
}

TEST(OdpBody, SlidesOutsideThePresentationAreNotRead) {
    // One page stands before the presentation element, one inside it and one after it. Only the
    // inner page is empty, so the count shows that just one was read and the missing "x" shows
    // that it was the right one.
    const std::string xml = testing::odf_content_xml("<office:drawing>" + page(frame("", "<text:p>x</text:p>")) +
                                                     "</office:drawing><office:presentation>" + page("") +
                                                     "</office:presentation>" + page(""));
    // The sink may be null when the caller does not want warnings.
    auto result = parse_odp_body(testing::odf_bytes(xml), nullptr);
    ASSERT_TRUE(result.ok());
    ASSERT_EQ(result.value().size(), 1u);
    EXPECT_TRUE(result.value()[0].paragraphs.empty());
}

// A text box is stored completely or not at all, and the first one that does not fit closes the
// slide to all later boxes, even those small enough to fit.
TEST(OdpBody, ParagraphLimitDropsWholeTextBoxes) {
    const std::uint64_t max = limits::odp_max_slide_paragraphs;
    struct Case {
        std::string_view name;
        std::vector<std::uint64_t> boxes;  // paragraphs per text box
        std::uint64_t kept;
        std::size_t warnings;
    };
    // With max - 2 paragraphs stored, a box of 2 lands exactly on the limit and raises nothing. A
    // box of 3 would reach max + 1 and is dropped; the box of 1 after it would fit at max - 1 but
    // is left out too, so max - 2 remain. However many boxes are lost, the slide warns once.
    const Case cases[] = {
        {"a box that fills the slide exactly", {max - 2, 2}, max, 0},
        {"a box past a full slide", {max, 1, 1}, max, 1},
        {"a box that only partly fits is dropped whole", {max - 2, 3, 1}, max - 2, 1},
        {"a box too big on its own", {max + 1, 1}, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string content;
        for (const std::uint64_t count : c.boxes)
            content += frame("", paragraphs_of(count));
        // The next slide starts with a fresh limit.
        const Parsed parsed = parse(page(content) + page(frame("", "<text:p>next</text:p>")));
        // The slide after the full one is still read, so the limit ends a slide's content and not
        // the document.
        ASSERT_EQ(parsed.slides.size(), 2u);
        EXPECT_EQ(parsed.slides[0].paragraphs.size(), c.kept);
        EXPECT_EQ(parsed.slides[1].paragraphs, (std::vector<OdpParagraph>{{"next", 0}}));
        ASSERT_EQ(parsed.warnings.size(), c.warnings);
        for (const core::Warning& warning : parsed.warnings) {
            EXPECT_EQ(core::warning_kind_name(warning.kind), "ResourceLimit");
            EXPECT_EQ(warning.message, "slide element limit (100000) exceeded, skipping remaining elements");
        }
    }
}

// Slides past the limit are reported one by one, unlike the paragraphs and pictures of a slide,
// which share one warning: three pages too many give three warnings.
TEST(OdpBody, SlideLimitWarnsForEachSlidePast) {
    std::string pages;
    for (std::uint64_t i = 0; i < limits::odp_max_slides + 3; ++i)
        pages += "<draw:page/>";
    const Parsed parsed = parse(pages);
    EXPECT_EQ(parsed.slides.size(), limits::odp_max_slides);
    ASSERT_EQ(parsed.warnings.size(), 3u);
    for (const core::Warning& warning : parsed.warnings) {
        EXPECT_EQ(core::warning_kind_name(warning.kind), "ResourceLimit");
        EXPECT_EQ(warning.message, "slide limit (10000) exceeded, truncating");
    }
}

TEST(OdpBody, ReaderFailuresCarryTheContextOfTheirLevel) {
    struct Case {
        std::string_view name;
        std::string xml;
        std::vector<std::string> context;
    };
    // An attribute value without quotes is not well-formed XML, so the reader fails at the place
    // where this element is put. Moving it one level deeper in each case shows which part of the
    // parser was reading.
    const std::string bad = "<a b=c/>";
    // Each expected context has a single entry, that of the innermost level; the outer levels add
    // nothing on the way out. The byte 0xff cannot occur in UTF-8, so the first case fails before
    // any element is read. A hex escape runs on through further hex digits, so the character after
    // \xff must not be one.
    const Case cases[] = {
        {"not UTF-8", "<x>\xff</x>", {"initializing XML parser for ODP body"}},
        {"body", odp_content_xml(bad), {"parsing ODP body"}},
        {"slide", odp_content_xml(page(bad)), {"parsing ODP slide"}},
        {"text box", odp_content_xml(page(frame("", bad))), {"collecting text-box"}},
        {"notes", odp_content_xml(page("<presentation:notes>" + bad + "</presentation:notes>")),
         {"collecting notes"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto result = parse_odp_body(testing::odf_bytes(c.xml), nullptr);
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error().context(), c.context);
    }
}

// A slide past the limit is not stored but must still be read through to find its end, and
// malformed markup met there fails the whole parse instead of being hidden by the limit.
TEST(OdpBody, SkippedSlidesPassOnReaderFailures) {
    std::string pages;
    for (std::uint64_t i = 0; i < limits::odp_max_slides; ++i)
        pages += "<draw:page/>";
    // The pages before this one fill the limit exactly, so the faulty page is the first to be
    // skipped. With one page fewer, it would be parsed as a slide and fail with another context.
    const std::string xml = odp_content_xml(pages + "<draw:page><a b=c/></draw:page>");
    auto result = parse_odp_body(testing::odf_bytes(xml), nullptr);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().context(), std::vector<std::string>{"skipping element"});
}

}  // namespace odp_test
}  // namespace zarn::odf

namespace zarn::odf {
namespace odp_test {

// The href is written even when empty, which lets a test compare an empty reference with an image
// element that has none.
std::string picture(std::string_view href) {
    return "<draw:frame><draw:image xlink:href=\"" + std::string(href) + "\"><text:p/></draw:image></draw:frame>";
}

TEST(OdpBody, PicturesStandAmongTheSlideParagraphs) {
    const Parsed parsed = parse(page(picture("a.png") + frame("title", "<text:p>T</text:p>") + picture("b.png") +
                                     "<draw:frame><draw:image/></draw:frame>" + picture("")) +
                                page(frame("", "<text:p>x</text:p>")));
    ASSERT_EQ(parsed.slides.size(), 2u);
    // The number beside each href is how many slide paragraphs came before the picture: a.png
    // precedes the title and gets 0, b.png follows it and gets 1. The image without an href and
    // the one with an empty href are both left out and raise no warning.
    EXPECT_EQ(parsed.slides[0].images, (std::vector<OdpImage>{{"a.png", 0}, {"b.png", 1}}));
    // The picture's own empty paragraph is no slide text.
    EXPECT_EQ(parsed.slides[0].paragraphs, (std::vector<OdpParagraph>{{"T", 1}}));
    // Pictures belong to their own slide; none may carry over to the next.
    EXPECT_TRUE(parsed.slides[1].images.empty());
    EXPECT_TRUE(parsed.warnings.empty());
}

// All the images sit in one frame, so each image element counts by itself. The two past the limit
// share a single warning.
TEST(OdpBody, PicturesPastTheSlideLimitWarnOnce) {
    std::string pictures;
    for (std::uint64_t i = 0; i < limits::odp_max_slide_images + 2; ++i)
        pictures += "<draw:image xlink:href=\"p\"/>";
    const Parsed parsed = parse(page("<draw:frame>" + pictures + "</draw:frame>"));
    ASSERT_EQ(parsed.slides.size(), 1u);
    EXPECT_EQ(parsed.slides[0].images.size(), limits::odp_max_slide_images);
    ASSERT_EQ(parsed.warnings.size(), 1u);
    EXPECT_EQ(parsed.warnings[0].message, "slide image limit (10000) exceeded, skipping remaining images");
}

}  // namespace odp_test
}  // namespace zarn::odf
