/*
 * Runs pptx_parse_text_body over small text bodies and compares the paragraphs, runs, colours,
 * links and warnings with hand-built records. The read_body helpers wrap the XML in a p:txBody,
 * parse it and check that the parser stopped at the body's end; read_single_run builds on them for
 * tests of one run's properties. Expected runs are chained together with RunOf. The theme and
 * relationships live in the SlideFixture and have to be set before the read, while once-per-slide
 * state lives in the PptxSlideContext.
 */
#include "pptx/src/text_body.h"

#include "pptx/src/limits.h"
#include "pptx_xml.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zarn::pptx {
namespace text_body_test {

using testing::NamespaceForm;
using testing::PartCursor;
using testing::SlideFixture;
using testing::slide_part;

// Used for the fixture's relationships in ClickHyperlinks. The strict spelling of the same type is
// written out there, because both must be recognised.
constexpr std::string_view hyperlink_type =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink";
constexpr std::string_view image_type = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";

// The paragraphs of a p:txBody holding `content`. The parser must stop at
// the body's own end tag, so the marker after it is the next start tag.
std::vector<PptxParagraph> read_body(std::string_view content, PptxSlideContext& context,
                                     NamespaceForm form = NamespaceForm::Transitional) {
    PartCursor cursor(slide_part("<p:txBody>" + std::string(content) + "</p:txBody><p:after/>", form));
    // EXPECT_ is used because this helper returns a value and ASSERT_ would not compile in it. The
    // error branch below reports the parse error's text and returns no paragraphs.
    EXPECT_TRUE(cursor.enter("txBody"));
    auto parsed = pptx_parse_text_body(cursor.reader(), context);
    if (!parsed.ok()) {
        ADD_FAILURE() << parsed.error().text();
        return {};
    }
    EXPECT_EQ(cursor.next_start(), "after");
    return std::move(parsed).value();
}

std::vector<PptxParagraph> read_body(std::string_view content, SlideFixture& fixture,
                                     NamespaceForm form = NamespaceForm::Transitional) {
    // A new context per call means a new slide as far as warnings go. Use the overload above when
    // several bodies must count as one slide.
    PptxSlideContext context = fixture.context();
    return read_body(content, context, form);
}

// The one run of the one paragraph of a body.
PptxRun read_single_run(std::string_view paragraph_content, SlideFixture& fixture) {
    auto paragraphs = read_body("<a:p>" + std::string(paragraph_content) + "</a:p>", fixture);
    // Both sizes are checked before indexing, and the order matters: runs is looked at only once
    // the body is known to have exactly one paragraph. On a mismatch the default run returned will
    // usually make the caller's comparison fail as well.
    if (paragraphs.size() != 1 || paragraphs[0].runs.size() != 1) {
        ADD_FAILURE() << "expected one paragraph of one run";
        return {};
    }
    return paragraphs[0].runs[0];
}

// A run record built field by field, for expectations.
struct RunOf {
    // The run starts from its defaults, so fields that no setter touches state that the parser
    // must leave them at their defaults. The setters return the builder itself, which allows
    // chains such as RunOf("7").bold().field().
    explicit RunOf(std::string text) { run.text = std::move(text); }
    // Takes points, while the sz attribute in the XML counts hundredths of a point: sz="1800" is
    // expected as size(18.0).
    RunOf& size(double points) {
        run.font_size = points;
        return *this;
    }
    RunOf& bold() {
        run.bold = true;
        return *this;
    }
    RunOf& italic() {
        run.italic = true;
        return *this;
    }
    RunOf& underline() {
        run.underline = true;
        return *this;
    }
    RunOf& strike() {
        run.strike = true;
        return *this;
    }
    RunOf& field() {
        run.is_field = true;
        return *this;
    }
    // The conversion is implicit so that RunOf values can stand directly in a list of PptxRun.
    // EXPECT_EQ is a template and converts nothing by itself, which is why calls to it spell out
    // PptxRun(RunOf(...)).
    operator PptxRun() const { return run; }
    PptxRun run;
};

// Alignment and bullet stay at their defaults, so a comparison with this paragraph also requires
// that the parser set neither.
PptxParagraph paragraph_of(std::vector<PptxRun> runs) {
    PptxParagraph paragraph;
    paragraph.runs = std::move(runs);
    return paragraph;
}

TEST(PptxTextBody, ParagraphsRunsBreaksAndFields) {
    struct Case {
        const char* name;
        std::string content;
        std::vector<PptxParagraph> expected;
    };
    // A break is stored as a run of its own whose text is a newline. It has no bold or size here
    // even though the a:br in the case below carries an rPr with both.
    const PptxRun line_break = RunOf("\n");
    // Unknown elements are looked through, so a run in an ext or a paragraph in a wrap is found,
    // but names count only in the DrawingML namespace: an r with another namespace or none is no
    // run. All text inside one a:t joins up, including that of nested elements, so "a", "b" and
    // "c" give "abc". Separate a:t elements of a run join as well, giving "Hello".
    const Case cases[] = {
        {"empty paragraph", "<a:p/>", {PptxParagraph{}}},
        {"no paragraphs, only body properties", "<a:bodyPr/><a:lstStyle/>", {}},
        {"two a:t make one run", "<a:p><a:r><a:t>Hel</a:t><a:t>lo</a:t></a:r></a:p>",
         {paragraph_of({RunOf("Hello")})}},
        {"whitespace kept as written", "<a:p><a:r><a:t> </a:t></a:r><a:r><a:t>a  b\n</a:t></a:r></a:p>",
         {paragraph_of({RunOf(" "), RunOf("a  b\n")})}},
        {"entities and CDATA", "<a:p><a:r><a:t>x &amp; <![CDATA[<y>]]></a:t></a:r></a:p>",
         {paragraph_of({RunOf("x & <y>")})}},
        {"text of elements nested in a:t", "<a:p><a:r><a:t>a<x>b</x>c</a:t></a:r></a:p>",
         {paragraph_of({RunOf("abc")})}},
        {"break between runs, its properties unread",
         "<a:p><a:r><a:t>one</a:t></a:r><a:br><a:rPr b=\"1\" sz=\"900\"/></a:br><a:r><a:t>two</a:t></a:r></a:p>",
         {paragraph_of({RunOf("one"), line_break, RunOf("two")})}},
        {"field keeps its cached text",
         "<a:p><a:fld id=\"{1}\" type=\"slidenum\"><a:rPr b=\"1\"/><a:t>7</a:t></a:fld></a:p>",
         {paragraph_of({RunOf("7").bold().field()})}},
        {"end properties and loose text ignored",
         "<a:p>stray<a:r><a:t>x</a:t></a:r><a:endParaRPr b=\"1\"/></a:p>", {paragraph_of({RunOf("x")})}},
        {"a run inside an unknown element is found",
         "<a:p><ext><a:r><a:t>deep</a:t></a:r></ext></a:p>", {paragraph_of({RunOf("deep")})}},
        {"a paragraph inside an unknown element is found", "<wrap><a:p><a:r><a:t>w</a:t></a:r></a:p></wrap>",
         {paragraph_of({RunOf("w")})}},
        {"elements of another namespace are not runs",
         "<a:p><x:r xmlns:x=\"urn:other\"><x:t>no</x:t></x:r><r><t>no</t></r></a:p>", {PptxParagraph{}}},
        {"three paragraphs in order", "<a:p><a:r><a:t>1</a:t></a:r></a:p><a:p/><a:p><a:r><a:t>3</a:t></a:r></a:p>",
         {paragraph_of({RunOf("1")}), PptxParagraph{}, paragraph_of({RunOf("3")})}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same content is read in the transitional and the strict form, and both must give
        // equal paragraphs without a warning.
        for (NamespaceForm form : {NamespaceForm::Transitional, NamespaceForm::Strict}) {
            SlideFixture fixture;
            EXPECT_EQ(read_body(c.content, fixture, form), c.expected);
            EXPECT_TRUE(fixture.sink->warnings.empty());
        }
    }
}

TEST(PptxTextBody, AlignmentAndBullets) {
    struct Case {
        const char* name;
        std::string content;
        std::optional<std::string> alignment;
        PptxBullet bullet;
    };
    // Only l, r, ctr and just are kept as alignments here; other values leave the alignment as it
    // was. Each pPr starts the bullet afresh but not the alignment. In the reset case the first
    // pPr sets "r" and a "*" bullet, the second has an unknown algn and no bullet, so "r" stays
    // and the bullet is unspecified again. The expected bytes E2 80 A2 are the UTF-8 form of
    // character 8226.
    const Case cases[] = {
        {"no properties", "", std::nullopt, PptxBulletUnspecified{}},
        {"left", "<a:pPr algn=\"l\"/>", "l", PptxBulletUnspecified{}},
        {"right", "<a:pPr algn=\"r\"/>", "r", PptxBulletUnspecified{}},
        {"centre", "<a:pPr algn=\"ctr\"/>", "ctr", PptxBulletUnspecified{}},
        {"justified", "<a:pPr algn=\"just\"/>", "just", PptxBulletUnspecified{}},
        {"distributed is not kept", "<a:pPr algn=\"dist\"/>", std::nullopt, PptxBulletUnspecified{}},
        {"case matters", "<a:pPr algn=\"CTR\"/>", std::nullopt, PptxBulletUnspecified{}},
        {"auto number, scheme unread", "<a:pPr lvl=\"2\"><a:buAutoNum type=\"arabicPeriod\"/></a:pPr>", std::nullopt,
         PptxBulletAutoNumber{}},
        {"no bullet", "<a:pPr><a:buNone/></a:pPr>", std::nullopt, PptxBulletNone{}},
        {"bullet character", "<a:pPr><a:buFont typeface=\"Arial\"/><a:buChar char=\"&#8226;\"/></a:pPr>",
         std::nullopt, PptxBulletChar{"\xE2\x80\xA2"}},
        {"bullet character defaults to a dash", "<a:pPr><a:buChar/></a:pPr>", std::nullopt, PptxBulletChar{"-"}},
        {"the last bullet wins", "<a:pPr><a:buChar char=\"*\"/><a:buClr/><a:buAutoNum/><a:buNone/></a:pPr>",
         std::nullopt, PptxBulletNone{}},
        {"a second pPr resets the bullet and keeps the alignment",
         "<a:pPr algn=\"r\"><a:buChar char=\"*\"/></a:pPr><a:pPr algn=\"bogus\"/>", "r", PptxBulletUnspecified{}},
        {"a second pPr applies over the first", "<a:pPr algn=\"r\"/><a:pPr algn=\"ctr\"><a:buAutoNum/></a:pPr>",
         "ctr", PptxBulletAutoNumber{}},
        {"a bullet nested in an unknown element counts", "<a:pPr><ext><a:buNone/></ext></a:pPr>", std::nullopt,
         PptxBulletNone{}},
        {"a pPr inside a field is not the paragraph's", "<a:fld><a:pPr algn=\"r\"><a:buNone/></a:pPr></a:fld>",
         std::nullopt, PptxBulletUnspecified{}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SlideFixture fixture;
        auto paragraphs = read_body("<a:p>" + c.content + "</a:p>", fixture);
        // The content sits inside one a:p, so one paragraph must come back even when the content
        // is empty. The check also guards the indexing below.
        ASSERT_EQ(paragraphs.size(), 1u);
        EXPECT_EQ(paragraphs[0].alignment, c.alignment);
        EXPECT_EQ(paragraphs[0].bullet, c.bullet);
    }
}

TEST(PptxTextBody, RunPropertyAttributes) {
    struct Case {
        std::string attributes;
        PptxRun expected;
    };
    // The size is the number in sz divided by 100: 1050 gives 10.5, and 2.5e3 is 2500, giving 25.
    // Text that is not wholly a finite number, such as "12pt" or "inf", leaves the size unset.
    // Flags accept exactly "1" and "true". For underline an empty value still counts as
    // underlined, and "none" does not.
    const Case cases[] = {
        {"", RunOf("x")},
        {"b=\"1\" i=\"true\"", RunOf("x").bold().italic()},
        {"b=\"0\" i=\"false\"", RunOf("x")},
        {"b=\"on\" i=\"TRUE\"", RunOf("x")},
        {"sz=\"1800\"", RunOf("x").size(18.0)},
        {"sz=\"1050\"", RunOf("x").size(10.5)},
        {"sz=\"2.5e3\"", RunOf("x").size(25.0)},
        {"sz=\"abc\"", RunOf("x")},
        {"sz=\"\"", RunOf("x")},
        {"sz=\"12pt\"", RunOf("x")},
        {"sz=\"inf\"", RunOf("x")},
        {"u=\"sng\"", RunOf("x").underline()},
        {"u=\"none\"", RunOf("x")},
        {"u=\"\"", RunOf("x").underline()},
        {"strike=\"sngStrike\"", RunOf("x").strike()},
        {"strike=\"noStrike\"", RunOf("x")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        SlideFixture fixture;
        EXPECT_EQ(read_single_run("<a:r><a:rPr " + c.attributes + "/><a:t>x</a:t></a:r>", fixture), c.expected);
    }
    // A later rPr changes only what its attributes name.
    SlideFixture fixture;
    // The second rPr names i and sz but not b. Bold stays from the first, italic is added, and the
    // unreadable size leaves 1200 / 100 = 12.0 in place, so the run ends up with all three.
    const char* xml = "<a:r><a:rPr b=\"1\" sz=\"1200\"/><a:rPr i=\"1\" sz=\"bad\"/><a:t>x</a:t></a:r>";
    EXPECT_EQ(read_single_run(xml, fixture), PptxRun(RunOf("x").size(12.0).bold().italic()));
}

TEST(PptxTextBody, FirstNamedTypefaceWins) {
    struct Case {
        std::string fonts;
        std::optional<std::string> typeface;
    };
    // Document order decides among latin, ea and cs, not a fixed preference: cs before latin gives
    // "Mangal". An element without a typeface is passed over and leaves the choice open for the
    // next. The sym font is not considered, nor is an element nested inside latin. A theme
    // reference such as "+mj-lt" is kept as written and not looked up.
    const Case cases[] = {
        {"<a:latin typeface=\"Arial\"/><a:ea typeface=\"SimSun\"/>", "Arial"},
        {"<a:latin/><a:ea typeface=\"SimSun\"/>", "SimSun"},
        {"<a:cs typeface=\"Mangal\"/><a:latin typeface=\"Arial\"/>", "Mangal"},
        {"<a:latin typeface=\"+mj-lt\"/>", "+mj-lt"},
        {"<a:sym typeface=\"Wingdings\"/>", std::nullopt},
        {"<a:latin><a:ea typeface=\"Inner\"/></a:latin>", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fonts);
        SlideFixture fixture;
        // The run has no a:t, yet read_single_run still finds it: a run without text is kept with
        // empty text, so property tests can leave the text out.
        EXPECT_EQ(read_single_run("<a:r><a:rPr>" + c.fonts + "</a:rPr></a:r>", fixture).typeface, c.typeface);
    }
}

TEST(PptxTextBody, FillColours) {
    struct Case {
        const char* name;
        std::string properties;
        bool theme_has_dk1;
        std::optional<core::Color> color;
    };
    // A new solidFill clears the colour, while a colour element without val changes nothing inside
    // its fill. So blue followed by an empty srgbClr stays blue in one fill, but an empty srgbClr
    // in a second fill leaves no colour. An invalid val clears the colour too. Hex digits are read
    // in pairs: 1f497d is 31, 73, 125. A colour counts inside a solidFill, including the one in
    // a:ln, but not in a gradFill.
    const Case cases[] = {
        {"rgb", "<a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill>", false, core::Color{255, 0, 0}},
        {"lower-case rgb", "<a:solidFill><a:srgbClr val=\"1f497d\"/></a:solidFill>", false, core::Color{31, 73, 125}},
        {"short rgb", "<a:solidFill><a:srgbClr val=\"F00\"/></a:solidFill>", false, std::nullopt},
        {"modifier ignored",
         "<a:solidFill><a:srgbClr val=\"00FF00\"><a:lumMod val=\"50000\"/></a:srgbClr></a:solidFill>", false,
         core::Color{0, 255, 0}},
        {"a colour without value changes nothing",
         "<a:solidFill><a:srgbClr val=\"0000FF\"/><a:srgbClr/></a:solidFill>", false, core::Color{0, 0, 255}},
        {"a later fill without a value unsets",
         "<a:solidFill><a:srgbClr val=\"0000FF\"/></a:solidFill><a:solidFill><a:srgbClr/></a:solidFill>", false,
         std::nullopt},
        {"an invalid value unsets", "<a:solidFill><a:srgbClr val=\"0000FF\"/><a:srgbClr val=\"xyz\"/></a:solidFill>",
         false, std::nullopt},
        {"the outline's fill counts and the last wins",
         "<a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill>"
         "<a:ln><a:solidFill><a:srgbClr val=\"00FF00\"/></a:solidFill></a:ln>",
         false, core::Color{0, 255, 0}},
        {"a colour outside a fill is no fill",
         "<a:srgbClr val=\"FF0000\"/><a:gradFill><a:srgbClr val=\"00FF00\"/></a:gradFill>", false, std::nullopt},
        {"tx1 through the theme", "<a:solidFill><a:schemeClr val=\"tx1\"/></a:solidFill>", true,
         core::Color{31, 73, 125}},
        {"tx1 without a theme slot is black", "<a:solidFill><a:schemeClr val=\"tx1\"/></a:solidFill>", false,
         core::Color{0, 0, 0}},
        {"dk1 without a theme slot is black", "<a:solidFill><a:schemeClr val=\"dk1\"/></a:solidFill>", false,
         core::Color{0, 0, 0}},
        {"bg1 without a theme slot is white", "<a:solidFill><a:schemeClr val=\"bg1\"/></a:solidFill>", false,
         core::Color{255, 255, 255}},
        {"lt1 without a theme slot is white", "<a:solidFill><a:schemeClr val=\"lt1\"/></a:solidFill>", false,
         core::Color{255, 255, 255}},
        {"scheme then rgb", "<a:solidFill><a:schemeClr val=\"tx1\"/><a:srgbClr val=\"FFFFFF\"/></a:solidFill>", true,
         core::Color{255, 255, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SlideFixture fixture;
        // The slot gets a colour other than black, so a tx1 that reads the theme can be told apart
        // from one that falls back to black. The name tx1 is looked up under dk1.
        if (c.theme_has_dk1)
            fixture.theme["dk1"] = core::Color{31, 73, 125};
        EXPECT_EQ(read_single_run("<a:r><a:rPr>" + c.properties + "</a:rPr></a:r>", fixture).color, c.color);
        // The black and white fallbacks for tx1, dk1, bg1 and lt1 are silent. Names without such a
        // fallback are covered by the warning test further down.
        EXPECT_TRUE(fixture.sink->warnings.empty());
    }
}

TEST(PptxTextBody, SchemeColoursThroughTheTheme) {
    struct Case {
        const char* value;
        const char* slot;  // where the theme keeps the colour the value names
    };
    // The text and background names are aliases for theme slots, while accent and link names are
    // looked up under their own name.
    const Case cases[] = {{"tx1", "dk1"}, {"bg1", "lt1"}, {"tx2", "dk2"}, {"bg2", "lt2"},
                          {"accent1", "accent1"}, {"hlink", "hlink"}, {"folHlink", "folHlink"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        SlideFixture fixture;
        // The theme holds just this one slot. If tx2 were looked up as "tx2" instead of "dk2",
        // nothing would be found and both checks below would fail.
        fixture.theme[c.slot] = core::Color{1, 2, 3};
        std::string fill = std::string("<a:solidFill><a:schemeClr val=\"") + c.value + "\"/></a:solidFill>";
        // The extra parentheses keep the commas inside the braces from being taken as separate
        // macro arguments.
        EXPECT_EQ(read_single_run("<a:r><a:rPr>" + fill + "</a:rPr></a:r>", fixture).color, (core::Color{1, 2, 3}));
        EXPECT_TRUE(fixture.sink->warnings.empty());
    }
}

TEST(PptxTextBody, MissingSchemeColourWarnsOncePerSlide) {
    // Neither run's colour can be found: accent7 is not in the theme, and tx2 needs the dk2 slot,
    // which is missing too. The first miss gives the warning, so the message below names accent7
    // and tx2 passes silently.
    const std::string two_runs =
        "<a:p><a:r><a:rPr><a:solidFill><a:schemeClr val=\"accent7\"/></a:solidFill></a:rPr><a:t>a</a:t></a:r>"
        "<a:r><a:rPr><a:solidFill><a:schemeClr val=\"tx2\"/></a:solidFill></a:rPr><a:t>b</a:t></a:r></a:p>";
    SlideFixture fixture;
    // The theme has an entry, though not one that helps. A missing accent must not borrow another
    // accent's colour.
    fixture.theme["accent1"] = core::Color{9, 9, 9};
    // One context is kept for both reads of two_runs, because it stores the flag that holds back
    // repeated warnings.
    PptxSlideContext slide = fixture.context();
    auto paragraphs = read_body(two_runs, slide);
    ASSERT_EQ(paragraphs.size(), 1u);
    ASSERT_EQ(paragraphs[0].runs.size(), 2u);
    EXPECT_EQ(paragraphs[0].runs[0].color, std::nullopt);
    EXPECT_EQ(paragraphs[0].runs[1].color, std::nullopt);
    // The flag is set in the caller's context, so the parser has to work on that object and not on
    // a copy for the state to reach the next body.
    EXPECT_TRUE(slide.scheme_color_warned);
    ASSERT_EQ(fixture.sink->warnings.size(), 1u);
    const core::Warning& warning = fixture.sink->warnings[0];
    EXPECT_EQ(warning.kind, core::WarningKind::custom("PptxSchemeColor"));
    EXPECT_EQ(warning.level, core::WarningLevel::Warning);
    EXPECT_EQ(warning.message, "scheme color 'accent7' not found in theme and has no safe default");
    EXPECT_FALSE(warning.location.page_index.has_value());

    // Another body of the same slide stays quiet; the next slide warns again,
    // naming the value as written.
    read_body(two_runs, slide);
    EXPECT_EQ(fixture.sink->warnings.size(), 1u);
    PptxSlideContext next_slide = fixture.context();
    // A null theme is permitted and acts like one with no colours: the lookup fails with the same
    // warning. The message names bg2, not the lt2 slot that bg2 stands for.
    next_slide.theme_colors = nullptr;
    read_body("<a:p><a:r><a:rPr><a:solidFill><a:schemeClr val=\"bg2\"/></a:solidFill></a:rPr></a:r></a:p>", next_slide);
    ASSERT_EQ(fixture.sink->warnings.size(), 2u);
    EXPECT_EQ(fixture.sink->warnings[1].message, "scheme color 'bg2' not found in theme and has no safe default");
}

TEST(PptxTextBody, ClickHyperlinks) {
    struct Case {
        const char* name;
        std::string properties;
        std::optional<std::string> hyperlink;
    };
    // A link needs an entry that matches both the id and a hyperlink type. For rId5 the image
    // entry is passed over and the first hyperlink entry wins, giving "first". The attribute is
    // matched by its written name r:id, so q:id is not seen even though q is bound to the
    // relationships namespace. A link without an id leaves the earlier target alone, while an id
    // that finds no link clears it.
    const Case cases[] = {
        {"external hyperlink", "<a:hlinkClick r:id=\"rId1\"/>", "https://example.com/"},
        {"internal hyperlink", "<a:hlinkClick r:id=\"rId2\"/>", "slide2.xml"},
        {"strict relationship type", "<a:hlinkClick r:id=\"rId3\"/>", "https://strict.example/"},
        {"image relationship", "<a:hlinkClick r:id=\"rId4\"/>", std::nullopt},
        {"first match of a repeated id", "<a:hlinkClick r:id=\"rId5\"/>", "first"},
        {"unknown id", "<a:hlinkClick r:id=\"rId99\"/>", std::nullopt},
        {"id under another prefix",
         "<a:hlinkClick xmlns:q=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
         "q:id=\"rId1\"/>",
         std::nullopt},
        {"without an id nothing changes", "<a:hlinkClick r:id=\"rId1\"/><a:hlinkClick action=\"x\"/>",
         "https://example.com/"},
        {"an unresolved link clears an earlier one", "<a:hlinkClick r:id=\"rId1\"/><a:hlinkClick r:id=\"rId4\"/>",
         std::nullopt},
        {"a fill inside the link is not read",
         "<a:hlinkClick r:id=\"rId1\"><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill></a:hlinkClick>",
         "https://example.com/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SlideFixture fixture;
        // Targets come back exactly as stored, for external and internal entries alike:
        // "slide2.xml" is not turned into a path. The order of the three rId5 entries matters,
        // since the search takes the first that fits.
        fixture.relationships = {
            {"rId1", std::string(hyperlink_type), "https://example.com/", true},
            {"rId2", std::string(hyperlink_type), "slide2.xml", false},
            {"rId3", "http://purl.oclc.org/ooxml/officeDocument/relationships/hyperlink", "https://strict.example/",
             true},
            {"rId4", std::string(image_type), "../media/image1.png", false},
            {"rId5", std::string(image_type), "image", false},
            {"rId5", std::string(hyperlink_type), "first", true},
            {"rId5", std::string(hyperlink_type), "second", true},
        };
        PptxRun run = read_single_run("<a:r><a:rPr>" + c.properties + "</a:rPr></a:r>", fixture);
        EXPECT_EQ(run.hyperlink, c.hyperlink);
        // This catches the fill nested in hlinkClick: if the walk went into that element, the run
        // would turn red.
        EXPECT_EQ(run.color, std::nullopt);
    }
}

TEST(PptxTextBody, ParagraphLimitPerBody) {
    std::string content;
    // The <= makes one paragraph more than the limit, so the last one is the first that has to be
    // dropped.
    for (std::size_t i = 0; i <= limits::max_text_body_paragraphs; ++i)
        content += "<a:p/>";
    // The text "<a:p/>" is 6 characters long, so this swaps the last empty paragraph for one with
    // text. If it were kept, the check for empty runs below would show it.
    content.replace(content.size() - 6, 6, "<a:p><a:r><a:t>past</a:t></a:r></a:p>");
    SlideFixture fixture;
    PptxSlideContext context = fixture.context();
    // The first 12 characters are two empty paragraphs, which puts three paragraphs past the
    // limit. A single warning is still expected for the body.
    auto paragraphs = read_body(content + content.substr(0, 12), context);
    EXPECT_EQ(paragraphs.size(), limits::max_text_body_paragraphs);
    for (const PptxParagraph& paragraph : paragraphs)
        ASSERT_TRUE(paragraph.runs.empty());
    ASSERT_EQ(fixture.sink->warnings.size(), 1u);
    EXPECT_EQ(fixture.sink->warnings[0].kind, core::WarningKind::custom("PptxParagraphLimit"));
    EXPECT_EQ(fixture.sink->warnings[0].message, "text body exceeds 100000 paragraph limit");

    // The count starts again in the next body.
    EXPECT_EQ(read_body(content, context).size(), limits::max_text_body_paragraphs);
    // Both bodies share one context, so this warning is held back within a body but not across the
    // slide, unlike the one for scheme colours.
    EXPECT_EQ(fixture.sink->warnings.size(), 2u);
}

TEST(PptxTextBody, TextElementByteCap) {
    const std::size_t cap = limits::max_text_element_bytes;
    struct Case {
        const char* name;
        std::string t_content;
        std::size_t expected_size;
    };
    const std::string over(cap + 1, 'a');
    const std::string half(cap / 2, 'b');
    // A piece that would take the text past the cap is dropped whole, not cut, and later pieces
    // may still fit. With a cap of 10, half is 5: the first piece fits, the next of 6 would make
    // 11 and is dropped, and "d" then gives 6, which is cap / 2 + 1. The x elements split the text
    // into pieces. That case needs an even cap, since with 11 the pieces of 5 and 6 would just
    // fit.
    const Case cases[] = {
        {"one piece past the cap", over, 0},
        {"exactly the cap", std::string(cap, 'c'), cap},
        {"a piece that would pass is dropped, later ones kept",
         half + "<x/>" + half + "g" + "<x/>" + "d", cap / 2 + 1},
        {"CDATA counts", half + "<![CDATA[" + half + half + "]]>" + "f", cap / 2 + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SlideFixture fixture;
        // The cap is per a:t: a second element in the run starts from zero.
        PptxRun run = read_single_run("<a:r><a:t>" + c.t_content + "</a:t><a:t>z</a:t></a:r>", fixture);
        // The extra 1 is the "z" of the second a:t. It fits even when the first element filled its
        // cap exactly, so the run as a whole may be longer than the cap.
        EXPECT_EQ(run.text.size(), c.expected_size + 1);
        EXPECT_EQ(run.text.back(), 'z');
        // Text dropped at this cap gives no warning, unlike paragraphs dropped at the paragraph
        // limit.
        EXPECT_TRUE(fixture.sink->warnings.empty());
    }
}

TEST(PptxTextBody, XmlFailureCarriesTheWalkThatReadIt) {
    struct Case {
        const char* name;
        std::string content;
        std::vector<std::string> context;
    };
    // Each fragment breaks inside a different walk, and the expected context names that walk
    // alone. The body case leaves the bodyPr tag open, so the "<" of the closing txBody tag falls
    // inside it. Elements whose content is not used, such as buChar, are skipped by a walk with
    // its own context. The last case has empty content as a mark that the loop below must build
    // it.
    const Case cases[] = {
        {"body", "<a:p/><a:bodyPr", {"reading text body"}},
        {"paragraph", "<a:p><a:pPr/><bad</a:p>", {"reading paragraph"}},
        {"paragraph properties", "<a:p><a:pPr><bad</a:pPr></a:p>", {"reading paragraph properties"}},
        {"run", "<a:p><a:r><bad</a:r></a:p>", {"reading text run"}},
        {"text", "<a:p><a:r><a:t>x<bad</a:t></a:r></a:p>", {"reading text content"}},
        {"run properties", "<a:p><a:r><a:rPr><bad</a:rPr></a:r></a:p>", {"reading run properties"}},
        {"fill", "<a:p><a:r><a:rPr><a:solidFill><bad</a:solidFill></a:rPr></a:r></a:p>", {"reading solidFill"}},
        {"skipped bullet", "<a:p><a:pPr><a:buChar><bad</a:buChar></a:pPr></a:p>", {"skipping element"}},
        {"skipped paragraph past the limit", "", {"skipping element"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string content = c.content;
        if (content.empty()) {
            // Exactly the permitted number of paragraphs comes first, so the broken one after them
            // is past the limit. It is skipped instead of parsed, which is why its error says
            // "skipping element" and not "reading paragraph". Malformed XML is thus still reported
            // in content that is being dropped.
            for (std::size_t i = 0; i < limits::max_text_body_paragraphs; ++i)
                content += "<a:p/>";
            content += "<a:p><bad</a:p>";
        }
        // The parser is called directly here and not through read_body, which would report the
        // expected error as a test failure.
        PartCursor cursor(slide_part("<p:txBody>" + content + "</p:txBody>"));
        ASSERT_TRUE(cursor.enter("txBody"));
        SlideFixture fixture;
        PptxSlideContext context = fixture.context();
        auto parsed = pptx_parse_text_body(cursor.reader(), context);
        ASSERT_FALSE(parsed.ok());
        EXPECT_EQ(parsed.error().context(), c.context);
        EXPECT_NE(parsed.error().text().find("XML error"), std::string::npos) << parsed.error().text();
    }
}

TEST(PptxTextBody, RunParserStopsAtItsOwnEnd) {
    // Called for a self-closing run, the parser ends at once; the walk of the
    // paragraph then goes on with the next run.
    PartCursor cursor(slide_part("<a:p><a:r/><a:r><a:t>next</a:t></a:r></a:p>"));
    ASSERT_TRUE(cursor.enter("r"));
    SlideFixture fixture;
    PptxSlideContext context = fixture.context();
    // The second argument marks the run as a field. The element is a plain a:r, so the field flag
    // in the expected run can come only from this argument and not from the element's name.
    auto run = pptx_parse_run(cursor.reader(), true, context);
    ASSERT_TRUE(run.ok());
    EXPECT_EQ(run.value(), PptxRun(RunOf("").field()));
    // The next start tag must be the second run. Had the parser read past the end of the empty
    // one, that run would be used up and its text "next" would have landed in the first.
    EXPECT_EQ(cursor.next_start(), "r");
}

}  // namespace text_body_test
}  // namespace zarn::pptx
