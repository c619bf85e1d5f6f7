/*
 * Checks how parse_docx_run turns the children of one w:r element into a DocxRun with text,
 * formatting, a note label and pictures. The tests wrap a fragment in a w:r that binds the
 * prefixes, open a reader just past that start tag, and hand it to the parser with a
 * DocxParseContext. The context carries the hyperlink targets and the sink that collects warnings,
 * and it remembers across runs whether the theme colour warning was given. Tables therefore take a
 * new context for each row, while the theme colour test shares one between two runs on purpose.
 */
#include "docx/src/run.h"

#include "docx/tests/docx_builder.h"

#include <gtest/gtest.h>

#include <string>

namespace zarn::docx {
namespace run_test {

using testing::reader_after_first_tag;
using testing::warning_texts;

// Wraps `content` in a w:r that binds w, mc and v. A fragment with another prefix has to bind it
// itself, as the row with x:b and o:i does.
std::string run_xml(std::string_view content) {
    return "<w:r xmlns:w=\"" + std::string(wordml_transitional_uri) +
           "\" xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\""
           " xmlns:v=\"urn:schemas-microsoft-com:vml\">" +
           std::string(content) + "</w:r>";
}

// One parse context with the objects it works on. Members are initialised in the order of
// declaration, so `hyperlinks` and `sink` have to stay above `context`, which is built from them.
// The parser's warnings are read back from `sink`.
struct RunFixture {
    DocxHyperlinkTargets hyperlinks;
    core::DiagnosticsCollector sink;
    DocxParseContext context{hyperlinks, sink};

    // Parses `content` as a whole run. Calling it twice on one fixture keeps the context, so state
    // left by the first run is seen by the second.
    DocxRun parse(std::string_view content) {
        std::string xml = run_xml(content);
        auto reader = reader_after_first_tag(xml);
        auto run = parse_docx_run(reader, context);
        // EXPECT rather than ASSERT, because ASSERT returns without a value and this method
        // returns a DocxRun. The error text is streamed only when the check fails, so error()
        // isn't read on a good result.
        EXPECT_TRUE(run.ok()) << run.error().text();
        // The run's end tag is consumed and nothing else.
        auto after = containers::next_event(reader);
        // run_xml writes nothing after the closing w:r tag, so the next event has to be the end of
        // input. A parser that stopped too early would leave the closing tag to be seen here.
        EXPECT_TRUE(after.ok() && std::holds_alternative<containers::XmlEof>(after.value().value));
        // A failed parse gives an empty run, so the caller's comparisons still run and report
        // beside the failure above.
        return run.ok() ? std::move(run).value() : DocxRun{};
    }
};

TEST(DocxRunText, ContentElementsAndTrimming) {
    struct Case {
        const char* name;
        const char* content;
        const char* text;
    };
    // White space is trimmed per w:t, not over the joined text: "one" and " two" give "onetwo"
    // unless the second has xml:space="preserve", and that setting ends with its element. CDATA
    // escapes the trimming. The char of a w:sym is a hexadecimal code point: F0B7 becomes the
    // bytes EF 82 B7 and 41 becomes A, while D800 and 110000 add nothing because neither is a
    // Unicode scalar value. Of alternate content the fallback alone is read, so a choice without
    // one adds no text.
    const Case cases[] = {
        {"plain text", "<w:t>Hello</w:t>", "Hello"},
        {"spaces trimmed without preserve", "<w:t>  two words \n</w:t>", "two words"},
        {"only spaces without preserve", "<w:t>   </w:t>", ""},
        {"only spaces with preserve", "<w:t xml:space=\"preserve\">   </w:t>", "   "},
        {"second w:t loses its space", "<w:t>one</w:t><w:t> two</w:t>", "onetwo"},
        {"second w:t keeps its space", "<w:t>one</w:t><w:t xml:space=\"preserve\"> two</w:t>", "one two"},
        {"preserve ends with its w:t", "<w:t xml:space=\"preserve\"> a </w:t><w:t> b </w:t>", " a b"},
        {"non-breaking space is white space", "<w:t>\xC2\xA0x\xC2\xA0</w:t>", "x"},
        {"entities decoded", "<w:t>a &amp; b</w:t>", "a & b"},
        {"CDATA kept whole", "<w:t><![CDATA[ raw ]]></w:t>", " raw "},
        {"tab", "<w:t>a</w:t><w:tab/><w:t>b</w:t>", "a\tb"},
        {"page break", "<w:br w:type=\"page\"/>", "\n"},
        {"column break and carriage return", "<w:br w:type=\"column\"/><w:cr/>", "\n\n"},
        {"symbol code kept", "<w:sym w:font=\"Symbol\" w:char=\"F0B7\"/>", "\xEF\x82\xB7"},
        {"symbol in lower case", "<w:sym w:char=\"41\"/>", "A"},
        {"surrogate symbol dropped", "<w:sym w:char=\"D800\"/>", ""},
        {"symbol past U+10FFFF dropped", "<w:sym w:char=\"110000\"/>", ""},
        {"soft and non-breaking hyphens", "<w:softHyphen/><w:noBreakHyphen/>", "\xC2\xAD\xE2\x80\x91"},
        {"field instruction and deleted text never appended",
         "<w:instrText>HYPERLINK x</w:instrText><w:delText>gone</w:delText><w:t>kept</w:t>", "kept"},
        {"text outside w:t ignored", "stray<w:t>in</w:t>", "in"},
        {"text box inside a drawing joins the run, its paragraph ending a line",
         "<w:drawing><w:txbxContent><w:p><w:r><w:t>box</w:t></w:r></w:p></w:txbxContent></w:drawing>", "box\n"},
        {"text box paragraphs are lines; an empty one adds none",
         "<w:t>before</w:t><w:drawing><w:txbxContent><w:p/><w:p><w:r><w:t>one</w:t></w:r></w:p>"
         "<w:p><w:r><w:t>two</w:t></w:r></w:p></w:txbxContent></w:drawing>",
         "before\none\ntwo\n"},
        {"alternate content keeps the fallback",
         "<mc:AlternateContent><mc:Choice Requires=\"wps\"><w:drawing><w:t>box</w:t></w:drawing></mc:Choice>"
         "<mc:Fallback><w:pict><w:t>box</w:t></w:pict></mc:Fallback></mc:AlternateContent>",
         "box"},
        {"alternate content with only a choice", "<mc:AlternateContent><mc:Choice><w:t>x</w:t></mc:Choice>"
                                                 "</mc:AlternateContent><w:t>after</w:t>",
         "after"},
        {"choice outside alternate content is a plain container", "<mc:Choice><w:t>x</w:t></mc:Choice>", "x"},
        {"other namespaces are passed through", "<v:shape><w:t>in shape</w:t></v:shape>", "in shape"},
        {"a w:t in run properties is no content", "<w:rPr><w:t>no</w:t></w:rPr><w:t>yes</w:t>", "yes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new fixture for every row keeps the warnings and context state of one row out of the
        // next.
        RunFixture fixture;
        EXPECT_EQ(fixture.parse(c.content).text, c.text);
    }
}

TEST(DocxRunProperties, ToggleAndValueProperties) {
    struct Case {
        const char* name;
        // Children of w:rPr, without the w:rPr itself, which the loop adds.
        const char* properties;
        // The complete run, so a property set by mistake fails the row just as a missing one does.
        DocxRun expected;
    };
    // Builds an expected run from the defaults. The text is "x" because the loop puts that w:t
    // after the properties, and `set` changes just the fields the row is about.
    auto run = [](auto&& set) {
        DocxRun r;
        r.text = "x";
        set(r);
        return r;
    };
    // Toggles are off for 0 and false, so even "off" counts as on. Off is stored as a value of its
    // own, distinct from Unset. Sizes are half points: 23 gives 11.5. Values apply in order, so 20
    // followed by 30 inside w:rPrChange ends as 15.0. The first closing w:rPr ends property
    // reading, even a nested one, and a w:b after it is ignored. A w:dstrike turned off leaves an
    // earlier w:strike standing, whereas a second w:strike turned off clears it.
    const Case cases[] = {
        {"nothing said", "", run([](DocxRun&) {})},
        {"bold without value", "<w:b/>", run([](DocxRun& r) { r.bold = DocxToggle::On; })},
        {"bold 0", "<w:b w:val=\"0\"/>", run([](DocxRun& r) { r.bold = DocxToggle::Off; })},
        {"bold false", "<w:b w:val=\"false\"/>", run([](DocxRun& r) { r.bold = DocxToggle::Off; })},
        {"bold off counts as on", "<w:b w:val=\"off\"/>", run([](DocxRun& r) { r.bold = DocxToggle::On; })},
        {"italic true", "<w:i w:val=\"true\"/>", run([](DocxRun& r) { r.italic = DocxToggle::On; })},
        {"underline without value", "<w:u/>", run([](DocxRun& r) { r.underline = true; })},
        {"underline single", "<w:u w:val=\"single\"/>", run([](DocxRun& r) { r.underline = true; })},
        {"underline none", "<w:u w:val=\"none\"/>", run([](DocxRun&) {})},
        {"strike", "<w:strike/>", run([](DocxRun& r) { r.strike = true; })},
        {"double strike", "<w:dstrike/>", run([](DocxRun& r) { r.strike = true; })},
        {"double strike off keeps strike", "<w:strike/><w:dstrike w:val=\"0\"/>",
         run([](DocxRun& r) { r.strike = true; })},
        {"strike off after on", "<w:strike/><w:strike w:val=\"false\"/>", run([](DocxRun&) {})},
        {"hidden", "<w:vanish/>", run([](DocxRun& r) {
             // w:vanish sets two fields: `hidden` for the run as it stands and `vanish` for what
             // was written. In the next row w:val is 0, which leaves `hidden` false but records
             // Off.
             r.hidden = true;
             r.vanish = DocxToggle::On;
         })},
        {"shown against its style", "<w:vanish w:val=\"0\"/>", run([](DocxRun& r) { r.vanish = DocxToggle::Off; })},
        {"character style", "<w:rStyle w:val=\"Secret\"/>", run([](DocxRun& r) { r.style_id = "Secret"; })},
        {"size in half points", "<w:sz w:val=\"23\"/>", run([](DocxRun& r) { r.font_size = 11.5; })},
        {"size not a number", "<w:sz w:val=\"big\"/>", run([](DocxRun&) {})},
        {"fonts take ascii first", "<w:rFonts w:eastAsia=\"E\" w:ascii=\"A\" w:hAnsi=\"H\"/>",
         run([](DocxRun& r) { r.font_name = "A"; })},
        {"fonts take hAnsi before eastAsia", "<w:rFonts w:eastAsia=\"E\" w:hAnsi=\"H\"/>",
         run([](DocxRun& r) { r.font_name = "H"; })},
        {"an empty font name counts", "<w:rFonts w:ascii=\"\" w:cs=\"C\"/>", run([](DocxRun& r) { r.font_name = ""; })},
        {"theme fonts only", "<w:rFonts w:asciiTheme=\"minorHAnsi\"/>", run([](DocxRun&) {})},
        {"red", "<w:color w:val=\"FF0000\"/>", run([](DocxRun& r) { r.color = core::Color{255, 0, 0}; })},
        {"auto colour", "<w:color w:val=\"auto\"/>", run([](DocxRun&) {})},
        {"highlight", "<w:highlight w:val=\"darkYellow\"/>", run([](DocxRun& r) { r.extras.edit().highlight = "darkYellow"; })},
        {"highlight none", "<w:highlight w:val=\"none\"/>", run([](DocxRun&) {})},
        {"a later value wins", "<w:sz w:val=\"20\"/><w:rPrChange><w:rPr><w:sz w:val=\"30\"/></w:rPr></w:rPrChange>",
         run([](DocxRun& r) { r.font_size = 15.0; })},
        {"the inner w:rPr end ends property reading", "<w:rPrChange><w:rPr/></w:rPrChange><w:b/>",
         run([](DocxRun&) {})},
        {"properties by namespace, not prefix", "<x:b xmlns:x=\"http://purl.oclc.org/ooxml/wordprocessingml/main\"/>"
                                                "<o:i xmlns:o=\"urn:other\"/>",
         run([](DocxRun& r) { r.bold = DocxToggle::On; })},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RunFixture fixture;
        // The w:t comes after w:rPr, so a row also shows that content is read again once the
        // properties end.
        EXPECT_EQ(fixture.parse("<w:rPr>" + std::string(c.properties) + "</w:rPr><w:t>x</w:t>"), c.expected);
    }
}

TEST(DocxRunProperties, PropertiesOutsideRunPropertiesAreNotRead) {
    RunFixture fixture;
    // Here w:b and w:sz are direct children of w:r. Both values are valid, yet the fields stay
    // unset because formatting counts inside w:rPr alone.
    DocxRun run = fixture.parse("<w:b/><w:sz w:val=\"40\"/><w:t>x</w:t>");
    EXPECT_EQ(run.bold, DocxToggle::Unset);
    EXPECT_EQ(run.font_size, std::nullopt);
}

TEST(DocxRunNotes, ReferencesGiveTheirLabel) {
    struct Case {
        const char* content;
        // The prefix fn: or en: followed by the w:id as written; nullopt when the reference has no
        // w:id.
        std::optional<std::string> note_ref;
    };
    // A run holds one label. With footnote 2 followed by endnote 3, the later reference replaces
    // the earlier one and "en:3" remains.
    const Case cases[] = {
        {"<w:footnoteReference w:id=\"2\"/>", "fn:2"},
        {"<w:endnoteReference w:id=\"7\"/>", "en:7"},
        {"<w:footnoteReference/>", std::nullopt},
        {"<w:footnoteReference w:id=\"2\"/><w:endnoteReference w:id=\"3\"/>", "en:3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        RunFixture fixture;
        DocxRun run = fixture.parse(c.content);
        EXPECT_EQ(run.extras->note_ref, c.note_ref);
        // A reference puts no mark in the text; the label is its trace in the run.
        EXPECT_EQ(run.text, "");
    }
}

TEST(DocxRunProperties, ThemeColourWarnsOncePerContext) {
    // Both runs go through this one fixture, because the flag that stops the second warning lives
    // in its context.
    RunFixture fixture;
    // A direct w:val beside the theme attribute is still used: 00FF00 gives 0, 255, 0.
    DocxRun first = fixture.parse("<w:rPr><w:color w:val=\"00FF00\" w:themeColor=\"accent1\"/></w:rPr>");
    // Parsed for its effect on the sink; a second warning here would make the list below too long.
    fixture.parse("<w:rPr><w:color w:themeColor=\"accent2\"/></w:rPr>");
    EXPECT_EQ(first.color, (core::Color{0, 255, 0}));
    EXPECT_TRUE(fixture.context.theme_color_warned);
    EXPECT_EQ(warning_texts(fixture.sink),
              (std::vector<std::string>{"DocxThemeColor: w:themeColor attributes present but theme color resolution "
                                        "is not yet supported; direct w:val colors are used when available"}));

    // A new context starts with the flag clear, so the same element warns again.
    RunFixture other_part;
    other_part.parse("<w:rPr><w:color w:themeColor=\"accent2\"/></w:rPr>");
    EXPECT_EQ(warning_texts(other_part.sink).size(), 1u);
}

TEST(DocxRunEnd, InputEndingInsideTheRunGivesWhatWasRead) {
    // Neither w:t nor w:r is closed. run_xml can't be used here, since it adds the closing tag.
    std::string xml = "<w:r xmlns:w=\"" + std::string(wordml_transitional_uri) + "\"><w:rPr><w:b/></w:rPr><w:t>cut";
    DocxHyperlinkTargets hyperlinks;
    core::DiagnosticsCollector sink;
    DocxParseContext context{hyperlinks, sink};
    auto reader = reader_after_first_tag(xml);
    auto run = parse_docx_run(reader, context);
    ASSERT_TRUE(run.ok()) << run.error().text();
    // The text of the open w:t is kept along with the properties before it: the end of input ends
    // the run and is not an error.
    EXPECT_EQ(run.value().text, "cut");
    EXPECT_EQ(run.value().bold, DocxToggle::On);
}

TEST(DocxRunEnd, MalformedXmlIsAnErrorOfTheRun) {
    // The attribute has no quoted value, so the XML is not well formed. The w:r start tag is
    // intact, which lets the reader get past it and puts the failure inside parse_docx_run.
    std::string xml = "<w:r xmlns:w=\"" + std::string(wordml_transitional_uri) + "\"><w:t a=>x</w:t></w:r>";
    DocxHyperlinkTargets hyperlinks;
    core::DiagnosticsCollector sink;
    DocxParseContext context{hyperlinks, sink};
    auto reader = reader_after_first_tag(xml);
    auto run = parse_docx_run(reader, context);
    ASSERT_FALSE(run.ok());
    // The run puts its own context in front of the XML error. The wording after that prefix is
    // left open.
    EXPECT_TRUE(run.error().text().starts_with("parsing w:r: XML error")) << run.error().text();
}

// `content` in a run that binds every prefix a picture uses: w, r, wp, a,
// pic, v and mc.
std::string picture_run_xml(std::string_view content) {
    // Also binds sa and sr to the strict DrawingML and relationship namespaces, so one wrapper
    // serves the transitional and the strict rows.
    return "<w:r xmlns:w=\"" + std::string(wordml_transitional_uri) +
           "\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\""
           " xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\""
           " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
           " xmlns:sa=\"http://purl.oclc.org/ooxml/drawingml/main\""
           " xmlns:sr=\"http://purl.oclc.org/ooxml/officeDocument/relationships\""
           " xmlns:v=\"urn:schemas-microsoft-com:vml\""
           " xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\">" +
           std::string(content) + "</w:r>";
}

// An inline DrawingML picture as word processors write it.
std::string drawing(std::string_view docpr_attributes, std::string_view embed) {
    // `docpr_attributes` goes straight after the closing quote of the name, so it must be empty or
    // start with a space, as in ` descr="Harbour"`.
    return "<w:drawing><wp:inline><wp:docPr id=\"1\" name=\"Picture 1\"" + std::string(docpr_attributes) +
           "/><a:graphic><a:graphicData><a:blip r:embed=\"" + std::string(embed) +
           "\"/></a:graphicData></a:graphic></wp:inline></w:drawing>";
}

TEST(DocxRunPictures, PlacedWhereTheyStandInTheText) {
    struct Case {
        const char* name;
        std::string content;
        const char* text;
        // Relationship id, description and position in the text, in document order.
        std::vector<DocxRunImage> images;
    };
    // The position is the length of the run's text before the picture: after "ab" it is 2, and
    // text that follows doesn't move it. A description belongs to one drawing, so in the row with
    // two drawings the second has none.
    const Case cases[] = {
        {"a drawing with its description", drawing(" descr=\"Harbour\"", "rId7"), "",
         {{"rId7", "Harbour", 0}}},
        {"an empty description is none", drawing(" descr=\"\"", "rId7"), "", {{"rId7", std::nullopt, 0}}},
        {"text on both sides", "<w:t>ab</w:t>" + drawing("", "rId1") + "<w:t>cd</w:t>", "abcd",
         {{"rId1", std::nullopt, 2}}},
        {"a VML picture", "<w:pict><v:shape><v:imagedata r:id=\"rId3\"/></v:shape></w:pict>", "",
         {{"rId3", std::nullopt, 0}}},
        {"strict namespaces",
         "<w:drawing><wp:inline><sa:blip sr:embed=\"rId4\"/></wp:inline></w:drawing>", "",
         {{"rId4", std::nullopt, 0}}},
        {"two drawings, each with its own description",
         drawing(" descr=\"one\"", "rId1") + drawing("", "rId2"), "",
         {{"rId1", "one", 0}, {"rId2", std::nullopt, 0}}},
        {"of alternate content only the fallback's picture",
         "<mc:AlternateContent><mc:Choice Requires=\"wps\">" + drawing("", "rId1") +
             "</mc:Choice><mc:Fallback><w:pict><v:imagedata r:id=\"rId2\"/></w:pict></mc:Fallback>"
             "</mc:AlternateContent>",
         "", {{"rId2", std::nullopt, 0}}},
        {"an embed outside the relationships namespace is no picture",
         "<w:drawing><a:blip embed=\"rId1\"/></w:drawing>", "", {}},
        {"a blip without a relationship is no picture", "<w:drawing><a:blip/></w:drawing>", "", {}},
        {"a blip among the run properties is no picture", "<w:rPr><a:blip r:embed=\"rId1\"/></w:rPr>", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string xml = picture_run_xml(c.content);
        DocxHyperlinkTargets hyperlinks;
        core::DiagnosticsCollector sink;
        DocxParseContext context{hyperlinks, sink};
        auto reader = reader_after_first_tag(xml);
        auto run = parse_docx_run(reader, context);
        // ASSERT, since the value is read below; a failure ends the whole test and not just this
        // row.
        ASSERT_TRUE(run.ok()) << run.error().text();
        EXPECT_EQ(run.value().text, c.text);
        EXPECT_EQ(run.value().extras->images, c.images);
        // Leaving out a blip that has no usable relationship is silent too.
        EXPECT_TRUE(warning_texts(sink).empty());
    }
}

}  // namespace run_test
}  // namespace zarn::docx
