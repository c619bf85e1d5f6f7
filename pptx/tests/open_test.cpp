/*
 * Builds small PPTX packages in memory, opens them with open_pptx and compares the slides,
 * metadata, pictures and warnings that come out. The tests add parts to a MiniPptx, and the open
 * helper turns it into bytes and gathers the warning texts beside the result. Together they draw
 * the line between faults that end the document, in the package or its presentation part, and
 * missing slides, pictures, notes, themes or core properties, which leave a document with a
 * warning. Theme colours are also tested directly through pptx_theme_colors, without a package.
 */
#include "pptx/src/document.h"
#include "pptx/tests/pptx_package.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zarn::pptx {
namespace open_test {

using testing::MiniPptx;
using testing::office_relationship;
using testing::presentation_xml;
using testing::relationships_xml;
using testing::slide_list;
using testing::slide_xml;

// The relationships of the presentation part in most cases: two slides and
// a theme.
const std::string two_slide_rels = office_relationship("rId2", "slide", "slides/slide1.xml") +
                                   office_relationship("rId3", "slide", "slides/slide2.xml") +
                                   office_relationship("rId4", "theme", "theme/theme1.xml");

// Adds the three parts that two_slide_rels names, so the default relationships resolve and a test
// sees only the warnings it provokes. A caller that passes its own rels can name further parts,
// which are then absent from the package. Tests that need content in slide1.xml build their
// package themselves.
MiniPptx two_slide_package(std::string presentation, std::string_view rels = two_slide_rels) {
    MiniPptx pptx = MiniPptx::with_presentation(std::move(presentation), rels);
    pptx.add("ppt/slides/slide1.xml", slide_xml(""));
    pptx.add("ppt/slides/slide2.xml", slide_xml(""));
    pptx.add("ppt/theme/theme1.xml", "<a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"/>");
    return pptx;
}

struct Opened {
    core::Result<PptxDocument> document;
    std::vector<std::string> warnings;
};

// The warnings are read from the sink after open_pptx has returned, so they cover the whole
// opening. A text starts with the warning's code, as in "PptxMissingSlideRel: ...", and the tests
// compare that too.
Opened open(const MiniPptx& pptx) {
    auto sink = std::make_shared<core::DiagnosticsCollector>();
    const std::vector<std::uint8_t> bytes = pptx.bytes();
    auto document = open_pptx(bytes, sink);
    return {std::move(document), testing::warning_texts(*sink)};
}

TEST(PptxOpen, SlideListAndSlideRelationships) {
    struct Case {
        const char* name;
        std::string presentation;
        std::size_t slides;
        std::vector<std::string> warnings;
    };
    const std::string p = std::string(presentationml_uri);
    // An id counts only in a p:sldId inside p:sldIdLst, with both matched by namespace URI. The id
    // attribute is different: q:id is not taken even with q bound to the relationships namespace,
    // and such an entry gives neither a slide nor a warning. In the list rId2, rId3, rId9, rId2
    // the unknown id stands at position 2 counted from zero, hence "skipping slide 2", and three
    // slides remain. The rId4 case points at the theme part, which still opens as a slide without
    // a warning.
    const Case cases[] = {
        {"no slide list", presentation_xml(""), 0, {}},
        {"empty slide list", presentation_xml("<p:sldIdLst/>"), 0, {}},
        {"two slides", presentation_xml(slide_list({"rId2", "rId3"})), 2, {}},
        {"strict namespace", presentation_xml(slide_list({"rId2", "rId3"}), presentationml_strict_uri), 2, {}},
        {"namespace by URI, not prefix",
         presentation_xml("<q:sldIdLst xmlns:q=\"" + p + "\"><sldId xmlns=\"" + p + "\" r:id=\"rId3\"/></q:sldIdLst>"),
         1,
         {}},
        {"slide ids outside the list",
         presentation_xml("<p:sldId r:id=\"rId2\"/><p:sldIdLst/><p:sldId r:id=\"rId3\"/>"), 0, {}},
        {"list in another namespace",
         presentation_xml("<x:sldIdLst xmlns:x=\"urn:other\"><p:sldId r:id=\"rId2\"/></x:sldIdLst>"), 0, {}},
        {"slide id in another namespace",
         presentation_xml("<p:sldIdLst><x:sldId xmlns:x=\"urn:other\" r:id=\"rId2\"/></p:sldIdLst>"), 0, {}},
        {"relationship id under another prefix",
         presentation_xml("<p:sldIdLst><p:sldId xmlns:q=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                          "relationships\" q:id=\"rId2\"/><p:sldId id=\"rId3\"/></p:sldIdLst>"),
         0,
         {}},
        {"missing relationship drops the slide",
         presentation_xml(slide_list({"rId2", "rId3", "rId9", "rId2"})),
         3,
         {"PptxMissingSlideRel: slide relationship rId9 not found, skipping slide 2"}},
        {"one id twice gives the slide twice", presentation_xml(slide_list({"rId3", "rId3"})), 2, {}},
        {"any relationship type is read as a slide", presentation_xml(slide_list({"rId4"})), 1, {}},
    };
    for (const Case& c : cases) {
        Opened opened = open(two_slide_package(c.presentation));
        ASSERT_TRUE(opened.document.ok()) << c.name << ": " << opened.document.error().text();
        EXPECT_EQ(opened.document.value().slides.size(), c.slides) << c.name;
        // The page count follows the slides kept, not the ids listed: the list with rId9 has four
        // entries and gives 3.
        EXPECT_EQ(opened.document.value().metadata.page_count, c.slides) << c.name;
        EXPECT_EQ(opened.warnings, c.warnings) << c.name;
    }
}

// The slide size of sldSz in points (12,700 EMU each); only positive
// extents on both sides give one.
TEST(PptxOpen, SlideSizeInPoints) {
    struct Case {
        const char* name;
        std::string size;
        std::optional<PptxSlideSize> expected;
    };
    // 9144000 / 12700 = 720, 6858000 / 12700 = 540 and 12192000 / 12700 = 960. In the rejected
    // cases one bad side is enough to lose the whole size, even when the other side is a valid 540
    // points.
    const Case cases[] = {
        {"four by three", "<p:sldSz cx=\"9144000\" cy=\"6858000\" type=\"screen4x3\"/>", PptxSlideSize{720, 540}},
        {"wide", "<p:sldSz cx=\"12192000\" cy=\"6858000\"/>", PptxSlideSize{960, 540}},
        {"no size", "", std::nullopt},
        {"a zero extent", "<p:sldSz cx=\"0\" cy=\"6858000\"/>", std::nullopt},
        {"a negative extent", "<p:sldSz cx=\"9144000\" cy=\"-5\"/>", std::nullopt},
        {"not a number", "<p:sldSz cx=\"wide\" cy=\"6858000\"/>", std::nullopt},
        {"another namespace", "<x:sldSz xmlns:x=\"urn:other\" cx=\"9144000\" cy=\"6858000\"/>", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Opened opened = open(two_slide_package(presentation_xml(slide_list({"rId2"}) + c.size)));
        // An unusable size does not fail the document; it just leaves slide_size empty.
        ASSERT_TRUE(opened.document.ok()) << opened.document.error().text();
        EXPECT_EQ(opened.document.value().slide_size, c.expected);
    }
}

// A slide part named twice, by one id or by two, is read once and kept
// twice: the same shapes on both pages.
TEST(PptxOpen, SlidePartNamedTwiceIsReadOnce) {
    // The picture's relationship id is defined nowhere, so reading this slide raises one warning.
    // That makes the number of warnings a count of the reads.
    const std::string shape =
        "<p:pic><p:nvPicPr><p:cNvPr id=\"2\" name=\"Picture\"/></p:nvPicPr>"
        "<p:blipFill><a:blip r:embed=\"rIdMissing\"/></p:blipFill></p:pic>";
    // rId6 points at the same part as rId2, so the third list entry repeats the slide by its path
    // and not by its id.
    const std::string rels = two_slide_rels + office_relationship("rId6", "slide", "slides/slide1.xml");
    MiniPptx pptx = MiniPptx::with_presentation(presentation_xml(slide_list({"rId2", "rId2", "rId6"})), rels);
    pptx.add("ppt/slides/slide1.xml", slide_xml(shape));
    pptx.add("ppt/slides/slide2.xml", slide_xml(""));
    pptx.add("ppt/theme/theme1.xml", "<a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"/>");
    Opened opened = open(pptx);
    ASSERT_TRUE(opened.document.ok()) << opened.document.error().text();
    const auto& slides = opened.document.value().slides;
    ASSERT_EQ(slides.size(), 3u);
    // The picture stays in the shapes although its image could not be found.
    EXPECT_EQ(slides[0].shapes.size(), 1u);
    EXPECT_EQ(slides[1], slides[0]);
    EXPECT_EQ(slides[2], slides[0]);
    // The slide's own warning comes from its one read.
    EXPECT_EQ(opened.warnings,
              std::vector<std::string>{"PptxImageRelMissing: image relationship rIdMissing not found"});
}

// Each picture read keeps the position of its shape, so the conversion
// places it; a picture whose part is missing leaves a gap, not a shift.
TEST(PptxOpen, PicturesKeepTheirShapePositions) {
    const auto picture = [&](std::string_view embed) {
        return "<p:pic><p:nvPicPr><p:cNvPr id=\"2\" name=\"P\"/></p:nvPicPr><p:blipFill><a:blip r:embed=\"" +
               std::string(embed) + "\"/></p:blipFill></p:pic>";
    };
    MiniPptx pptx = MiniPptx::with_presentation(presentation_xml(slide_list({"rId2"})), two_slide_rels);
    // The shapes count from zero: the text is 0, the picture rIdGone is 1 and the picture rIdPic
    // is 2. The later check for shape 2 rests on this order.
    pptx.add("ppt/slides/slide1.xml",
             slide_xml("<p:sp><p:txBody><a:p><a:r><a:t>text</a:t></a:r></a:p></p:txBody></p:sp>" +
                       picture("rIdGone") + picture("rIdPic")));
    // Targets are relative to the folder of the slide part, so ../media/gone.png becomes
    // /ppt/media/gone.png, the path in the expected warning. That part is deliberately not added.
    pptx.add("ppt/slides/_rels/slide1.xml.rels",
             relationships_xml(office_relationship("rIdGone", "image", "../media/gone.png") +
                               office_relationship("rIdPic", "image", "../media/image1.png")));
    pptx.add("ppt/media/image1.png", "PNGBYTES");
    pptx.add("ppt/media/master.gif", "GIFBYTES");  // a master's picture, no slide's
    pptx.add("ppt/theme/theme1.xml", "<a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"/>");
    Opened opened = open(pptx);
    ASSERT_TRUE(opened.document.ok()) << opened.document.error().text();
    const PptxSlide& slide = opened.document.value().slides.at(0);
    // The list of images holds just the picture that was read, so an index into it is not a shape
    // position. The shape field links the two: images[0] belongs to shape 2.
    ASSERT_EQ(slide.images.size(), 1u);
    EXPECT_EQ(std::string(slide.images[0].data.begin(), slide.images[0].data.end()), "PNGBYTES");
    EXPECT_EQ(slide.images[0].shape, 2u);
    // No relationship in this package names master.gif, yet its bytes arrive here. image1.png is
    // not repeated, since a slide already holds it.
    EXPECT_EQ(opened.document.value().other_pictures,
              (std::vector<std::vector<std::uint8_t>>{{'G', 'I', 'F', 'B', 'Y', 'T', 'E', 'S'}}));
    ASSERT_EQ(opened.warnings.size(), 1u);
    EXPECT_TRUE(opened.warnings[0].starts_with("PptxImageReadError: failed to read image /ppt/media/gone.png"))
        << opened.warnings[0];
}

// Copies cost the package's decompressed total what the slide's reads
// cost: a large slide part named a hundred times ends at the total, as
// reading it again each time would, instead of being copied without end.
TEST(PptxOpen, CopiesOfASlideCountTowardTheDecompressedTotal) {
    const std::string shape = "<p:sp><p:txBody><a:p><a:r><a:t>kept</a:t></a:r></a:p></p:txBody></p:sp>";
    // A copy counts at least 6,000,000 bytes. Slides 0 to 80 need about 486,000,000, below the
    // limit of 524,288,000, while a hundred would need over 600,000,000. So slide 80 must still be
    // whole and slide 99 must be empty, with a margin on both sides for the other parts.
    const std::string padding(6'000'000, ' ');
    MiniPptx pptx =
        MiniPptx::with_presentation(presentation_xml(slide_list(std::vector<std::string>(100, "rId2"))), two_slide_rels);
    pptx.add("ppt/slides/slide1.xml", slide_xml(shape + padding));
    Opened opened = open(pptx);
    ASSERT_TRUE(opened.document.ok()) << opened.document.error().text();
    const auto& slides = opened.document.value().slides;
    ASSERT_EQ(slides.size(), 100u);
    EXPECT_EQ(slides[0].shapes.size(), 1u);
    EXPECT_EQ(slides[80], slides[0]);
    EXPECT_EQ(slides[99], PptxSlide{});
    ASSERT_FALSE(opened.warnings.empty());
    // Only the last warning is compared because others come before it: the theme part that
    // two_slide_rels names is not in this package, for one.
    EXPECT_TRUE(opened.warnings.back().starts_with("PptxSlideReadError: failed to read slide 99: ZIP error: archive "
                                                   "decompressed total "))
        << opened.warnings.back();
    EXPECT_NE(opened.warnings.back().find("exceeds limit 524288000"), std::string::npos);
}

TEST(PptxOpen, UnreadableSlidePartKeepsAnEmptySlide) {
    // The relationship exists but its part does not. Unlike an id without a relationship, which
    // drops the slide, this keeps an empty slide in place, so the slides after it hold their
    // positions and the page count stays 2. The warning counts slides from zero.
    const std::string rels = two_slide_rels + office_relationship("rId5", "slide", "slides/gone.xml");
    Opened opened = open(two_slide_package(presentation_xml(slide_list({"rId5", "rId2"})), rels));
    ASSERT_TRUE(opened.document.ok());
    EXPECT_EQ(opened.document.value().slides.size(), 2u);
    EXPECT_EQ(opened.document.value().slides[0], PptxSlide{});
    EXPECT_EQ(opened.document.value().metadata.page_count, 2u);
    EXPECT_EQ(opened.warnings,
              std::vector<std::string>{"PptxSlideReadError: failed to read slide 0: OPC error: part not found: "
                                       "/ppt/slides/gone.xml"});
}

TEST(PptxOpen, PackageFaultsThatEndTheDocument) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::string error_prefix;
    };
    // The presentation part is present and a relationship points to it, but with the type styles.
    // The main part is found by the relationship's type, so this package has none.
    MiniPptx no_main;
    no_main.add("_rels/.rels", relationships_xml(office_relationship("rId1", "styles", "ppt/presentation.xml")));
    no_main.add("ppt/presentation.xml", presentation_xml(""));
    MiniPptx no_presentation = MiniPptx::with_presentation("");
    // The package relationships come first in parts and the presentation part second. Erasing the
    // second leaves a relationship whose target is gone, which must fail differently from having
    // no relationship.
    no_presentation.parts.erase(no_presentation.parts.begin() + 1);
    const Case cases[] = {
        {"not a package", containers::testing::to_bytes("not a zip archive"), "opening PPTX OPC package: "},
        {"no officeDocument relationship", no_main.bytes(), "missing required PPTX part: officeDocument relationship"},
        {"presentation part missing", no_presentation.bytes(), "reading presentation.xml: OPC error: part not found"},
        {"presentation part not UTF-8", MiniPptx::with_presentation("<p:presentation>\xff</p:presentation>").bytes(),
         "parsing presentation.xml: "},
        {"malformed slide list",
         MiniPptx::with_presentation(presentation_xml("<p:sldIdLst><p:sldId r:id=\"rId2\" <")).bytes(),
         "reading slide ID list: "},
    };
    for (const Case& c : cases) {
        // These cases carry finished bytes, because "not a zip archive" can't come from a
        // MiniPptx, so open_pptx is called directly. Comparing prefixes pins the stage that failed
        // and leaves the detail after it free.
        auto sink = std::make_shared<core::DiagnosticsCollector>();
        auto document = open_pptx(c.bytes, sink);
        ASSERT_FALSE(document.ok()) << c.name;
        EXPECT_TRUE(document.error().text().starts_with(c.error_prefix)) << c.name << ": " << document.error().text();
    }
}

TEST(PptxOpen, SlideLimitKeepsTheFirstTenThousand) {
    struct Case {
        std::size_t ids;
        std::vector<std::string> warnings;
    };
    // The two cases sit on either side of the limit: exactly 10,000 ids pass silently, and one
    // more brings the warning, which gives the full number found before capping.
    const Case cases[] = {
        {10'000, {}},
        {10'001, {"ResourceLimit: presentation has 10001 slides, capping at 10000"}},
    };
    for (const Case& c : cases) {
        // All ids name the same empty slide, so the package stays small and the copies don't reach
        // the decompressed total, which would add warnings of its own.
        const std::vector<std::string> ids(c.ids, "rId2");
        Opened opened = open(two_slide_package(presentation_xml(slide_list(ids))));
        ASSERT_TRUE(opened.document.ok());
        EXPECT_EQ(opened.document.value().slides.size(), 10'000u) << c.ids;
        EXPECT_EQ(opened.document.value().metadata.page_count, 10'000u) << c.ids;
        EXPECT_EQ(opened.warnings, c.warnings) << c.ids;
    }
}

TEST(PptxThemeColors, FirstUsableColourOfEachSlotInTheScheme) {
    struct Case {
        const char* name;
        std::string scheme;  // inside <a:theme><a:themeElements>
        PptxThemeColors expected;
    };
    const core::Color black{0, 0, 0};
    const core::Color teal{0x00, 0x80, 0x80};
    // A slot takes the first colour that can be used, so a sysClr without lastClr is passed over
    // and the srgbClr after it fills lt1. Values must be exactly six hex digits: "#008080" and
    // "00808000" give nothing. A colour counts only while its slot is open inside a:clrScheme,
    // which is why the one after <a:dk1/> is lost. At an XML fault dk1, already complete, is kept
    // and the broken lt1 is not.
    const Case cases[] = {
        {"system colour by its last colour",
         "<a:clrScheme><a:dk1><a:sysClr val=\"windowText\" lastClr=\"000000\"/></a:dk1></a:clrScheme>",
         {{"dk1", black}}},
        {"system colour without last colour, then rgb",
         "<a:clrScheme><a:lt1><a:sysClr val=\"window\"/><a:srgbClr val=\"008080\"/></a:lt1></a:clrScheme>",
         {{"lt1", teal}}},
        {"first colour of a slot wins",
         "<a:clrScheme><a:accent6><a:srgbClr val=\"008080\"/><a:srgbClr val=\"000000\"/></a:accent6></a:clrScheme>",
         {{"accent6", teal}}},
        {"malformed values give nothing",
         "<a:clrScheme><a:dk2><a:srgbClr val=\"#008080\"/></a:dk2><a:hlink><a:srgbClr val=\"00808000\"/></a:hlink>"
         "</a:clrScheme>",
         {}},
        {"slots outside the scheme are ignored",
         "<a:fontScheme><a:dk1><a:srgbClr val=\"008080\"/></a:dk1></a:fontScheme>"
         "<a:clrScheme><a:folHlink><a:srgbClr val=\"000000\"/></a:folHlink></a:clrScheme>"
         "<a:accent1><a:srgbClr val=\"008080\"/></a:accent1>",
         {{"folHlink", black}}},
        {"a colour after its slot has closed is not the slot's",
         "<a:clrScheme><a:dk1/><a:srgbClr val=\"008080\"/></a:clrScheme>", {}},
        {"other names are not slots", "<a:clrScheme><a:accent7><a:srgbClr val=\"008080\"/></a:accent7></a:clrScheme>",
         {}},
        {"XML fault keeps what came before",
         "<a:clrScheme><a:dk1><a:srgbClr val=\"000000\"/></a:dk1><a:lt1><a:srgbClr val=\"008080\" <",
         {{"dk1", black}}},
    };
    for (const Case& c : cases) {
        // The made-up namespace shows that the colours are found whatever URI the theme's prefix
        // is bound to.
        const std::string xml = "<a:theme xmlns:a=\"urn:any-namespace\"><a:themeElements>" + c.scheme +
                                "</a:themeElements></a:theme>";
        EXPECT_EQ(pptx_theme_colors(containers::testing::to_bytes(xml)), c.expected) << c.name;
    }
    // Bytes that are not UTF-8 give an empty result and no error, which matches the silent opening
    // of a package with such a theme.
    EXPECT_TRUE(pptx_theme_colors(containers::testing::to_bytes("\xff\xfe")).empty());
}

TEST(PptxOpen, ThemeAndCorePropertyFaultsAreWarnings) {
    struct Case {
        const char* name;
        std::string theme_target;
        std::string core_rel;  // package relationship of the core properties, if any
        std::optional<std::string> title;
        std::vector<std::string> warnings;
    };
    const std::string core_rel = testing::relationship("rId9", testing::core_properties_type, "docProps/core.xml");
    const std::string gone_core_rel = testing::relationship("rId9", testing::core_properties_type, "docProps/gone.xml");
    // A missing theme part warns, but one that is present and unreadable as XML does not. The
    // title is expected only where core_rel is given: docProps/core.xml is in the package in every
    // case, yet it is reached through its relationship and not by its usual path.
    const Case cases[] = {
        {"theme and core properties read", "theme/theme1.xml", core_rel, "Deck", {}},
        {"theme part not XML", "theme/broken.xml", "", std::nullopt, {}},
        {"theme part missing",
         "theme/gone.xml",
         "",
         std::nullopt,
         {"PptxThemeReadFailed: could not read theme: OPC error: part not found: /ppt/theme/gone.xml"}},
        {"core properties missing",
         "theme/theme1.xml",
         gone_core_rel,
         std::nullopt,
         {"PptxMetadataReadFailed: could not read docProps/core.xml: OPC error: part not found: docProps/gone.xml, "
          "using defaults"}},
    };
    for (const Case& c : cases) {
        MiniPptx pptx = MiniPptx::with_presentation(presentation_xml(slide_list({"rId2"})),
                                                    office_relationship("rId2", "slide", "slides/slide1.xml") +
                                                        office_relationship("rId4", "theme", c.theme_target));
        // parts[0] is the package relationships part. Replacing its text means the officeDocument
        // relationship has to be written again, or the opening would end with the missing-part
        // error.
        pptx.parts[0].second = relationships_xml(office_relationship("rId1", "officeDocument", "ppt/presentation.xml") +
                                             c.core_rel);
        pptx.add("ppt/slides/slide1.xml", slide_xml(""));
        pptx.add("ppt/theme/theme1.xml", "<a:theme xmlns:a=\"urn:a\"/>");
        pptx.add("ppt/theme/broken.xml", "\xff<a:theme");
        pptx.add("docProps/core.xml",
                 "<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/"
                 "core-properties\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title>Deck</dc:title>"
                 "</cp:coreProperties>");
        Opened opened = open(pptx);
        ASSERT_TRUE(opened.document.ok()) << c.name;
        EXPECT_EQ(opened.document.value().metadata.title, c.title) << c.name;
        // The page count comes from the slides, so it is 1 even when the core properties can't be
        // read.
        EXPECT_EQ(opened.document.value().metadata.page_count, 1u) << c.name;
        EXPECT_EQ(opened.warnings, c.warnings) << c.name;
    }
}

TEST(PptxOpen, NotesComeFromTheFirstNotesRelationshipOnly) {
    struct Case {
        const char* name;
        std::string slide_rels;
        std::vector<std::string> warnings;
    };
    const std::string present = office_relationship("rId1", "notesSlide", "../notesSlides/notesSlide1.xml");
    const std::string gone = office_relationship("rId2", "notesSlide", "../notesSlides/gone.xml");
    const std::string gone_warning =
        "PptxNotesReadError: failed to read notes slide /ppt/notesSlides/gone.xml: OPC error: part not found: "
        "/ppt/notesSlides/gone.xml";
    // First means first in the relationships part, not lowest id: gone + present puts rId2 ahead
    // of rId1, and rId2 is the one tried. Its failure is reported without falling back to the
    // readable notes.
    const Case cases[] = {
        {"no notes", "", {}},
        {"notes read", present, {}},
        {"notes part missing", gone, {gone_warning}},
        {"second relationship is not tried", gone + present, {gone_warning}},
        {"first relationship read, second not tried", present + gone, {}},
    };
    for (const Case& c : cases) {
        MiniPptx pptx = two_slide_package(presentation_xml(slide_list({"rId2", "rId3"})));
        // Only slide 1 gets a relationships part. Slide 2 has none, and the empty warning lists
        // show that this is no fault.
        pptx.add("ppt/slides/_rels/slide1.xml.rels", relationships_xml(c.slide_rels));
        pptx.add("ppt/notesSlides/notesSlide1.xml",
                 "<p:notes xmlns:p=\"" + std::string(presentationml_uri) + "\"/>");
        Opened opened = open(pptx);
        ASSERT_TRUE(opened.document.ok()) << c.name;
        // A notes fault costs the notes alone; both slides are still there.
        EXPECT_EQ(opened.document.value().slides.size(), 2u) << c.name;
        EXPECT_EQ(opened.warnings, c.warnings) << c.name;
    }
}

}  // namespace open_test
}  // namespace zarn::pptx
