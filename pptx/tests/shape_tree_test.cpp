/*
 * Feeds small slide parts to the shape tree parser and checks the list it returns: which elements
 * become shapes, how their fields are filled, where groups move them, how they are sorted and
 * capped, and which context an error carries. Helpers write the markup for pictures and groups,
 * and the slide wrapper adds the root and the namespaces. One function runs the parser with a
 * fresh collector and hands back the result together with the warnings. Most tests are tables of
 * cases; position tests reduce the shapes to name, x and y, so one comparison covers both
 * placement and order.
 */
#include "pptx/src/shape_tree.h"

#include "core/src/diagnostics.h"
#include "pptx/src/limits.h"
#include "pptx/tests/pptx_slide_xml.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::pptx {
namespace shape_tree_test {

using test::part_bytes;
using test::part_xml;
using test::slide_xml;

std::string number(std::int64_t value) { return std::to_string(value); }

// A picture named `name` at (x, y), 10 EMU square.
std::string pic(std::string_view name, std::int64_t x, std::int64_t y) {
    // The embed id is what makes this a shape, because a picture whose last blip has none is left
    // out. The size is fixed at 10 so that tests can tell whether something scaled it.
    return "<p:pic><p:nvPicPr><p:cNvPr id=\"1\" name=\"" + std::string(name) +
           "\"/></p:nvPicPr><p:blipFill><a:blip r:embed=\"rId1\"/></p:blipFill><p:spPr><a:xfrm><a:off x=\"" +
           number(x) + "\" y=\"" + number(y) + "\"/><a:ext cx=\"10\" cy=\"10\"/></a:xfrm></p:spPr></p:pic>";
}

// A group at `off` whose children are laid out from `child_off`.
std::string group(std::int64_t off_x, std::int64_t off_y, std::int64_t child_x, std::int64_t child_y,
                  std::string_view children) {
    // The extents 1 and 7 differ, so a parser that scaled children by ext over chExt would change
    // their sizes and positions in each test that uses a group.
    return "<p:grpSp><p:nvGrpSpPr><p:cNvPr id=\"2\" name=\"group\"/></p:nvGrpSpPr><p:grpSpPr><a:xfrm><a:off x=\"" +
           number(off_x) + "\" y=\"" + number(off_y) + "\"/><a:ext cx=\"1\" cy=\"1\"/><a:chOff x=\"" +
           number(child_x) + "\" y=\"" + number(child_y) + "\"/><a:chExt cx=\"7\" cy=\"7\"/></a:xfrm></p:grpSpPr>" +
           std::string(children) + "</p:grpSp>";
}

struct Parsed {
    // Holds either the shapes or the error, so a test has to check ok() before it takes the value.
    core::Result<std::vector<PptxShape>> shapes;
    std::vector<core::Warning> warnings;
};

Parsed parse(const std::string& xml, std::uint64_t slide_index = 0) {
    // Kept here as well as in the context, because the warnings are taken from it after the parser
    // has returned. A new collector for each call keeps one case's warnings out of the next.
    auto collector = std::make_shared<core::DiagnosticsCollector>();
    PptxSlideContext context;
    context.sink = collector;
    context.slide_index = slide_index;
    // The context carries no relationships, so a picture keeps its embed id as written and "rId1"
    // need not lead to any image. The bytes are a view of `xml`, which the caller keeps alive
    // during the call.
    auto shapes = parse_slide_xml(part_bytes(xml), context);
    return {std::move(shapes), collector->take_warnings()};
}

struct Placed {
    std::string name;
    std::int64_t x = 0;
    std::int64_t y = 0;
    bool operator==(const Placed&) const = default;
};

// Lets GoogleTest print readable positions when lists differ. It has to be in the namespace of
// Placed to be found by argument-dependent lookup.
std::ostream& operator<<(std::ostream& out, const Placed& placed) {
    return out << placed.name << "@(" << placed.x << ", " << placed.y << ")";
}

// Keeps the parser's order, so comparing the result with a list also checks the sorting.
std::vector<Placed> placements(const std::vector<PptxShape>& shapes) {
    std::vector<Placed> result;
    for (const PptxShape& shape : shapes)
        result.push_back({shape.name, shape.x, shape.y});
    return result;
}

// Each of these slides is valid input: the parser has to succeed with an empty list and stay
// silent, not fail or warn about what it leaves out.
TEST(PptxShapeTree, SlidesThatYieldNoShapes) {
    struct Case {
        const char* name;
        std::string xml;
    };
    // Two cases depend on order. A second blip without an embed id cancels the "rId1" of the
    // first, so the picture is dropped. The shape tree that follows an empty one is not read,
    // because reading ends with the first tree. A graphic frame counts when its uri names a table,
    // so a chart uri or no uri gives nothing.
    const Case cases[] = {
        {"no shape tree", part_xml("p:sld", "<p:cSld>" + pic("outside", 0, 0) + "</p:cSld>")},
        {"a shape tree in the DrawingML namespace",
         part_xml("p:sld", "<p:cSld><a:spTree>" + pic("wrong", 0, 0) + "</a:spTree></p:cSld>")},
        {"an empty shape tree", part_xml("p:sld", "<p:cSld><p:spTree/></p:cSld>")},
        {"connectors only", slide_xml("<p:cxnSp><p:nvCxnSpPr><p:cNvPr id=\"3\" name=\"line\"/></p:nvCxnSpPr>"
                                      "<p:txBody/></p:cxnSp>")},
        {"a rectangle without text body",
         slide_xml("<p:sp><p:nvSpPr><p:cNvPr id=\"4\" name=\"box\"/></p:nvSpPr><p:spPr/></p:sp>")},
        {"a text body in the DrawingML namespace", slide_xml("<p:sp><a:txBody/></p:sp>")},
        {"a picture without blip", slide_xml("<p:pic><p:nvPicPr><p:cNvPr id=\"5\" name=\"p\"/></p:nvPicPr></p:pic>")},
        {"a later blip without embed id",
         slide_xml("<p:pic><a:blip r:embed=\"rId1\"/><a:blip/></p:pic>")},
        {"a chart frame", slide_xml("<p:graphicFrame><a:graphic><a:graphicData "
                                    "uri=\"http://schemas.openxmlformats.org/drawingml/2006/chart\"/>"
                                    "</a:graphic></p:graphicFrame>")},
        {"a frame without uri", slide_xml("<p:graphicFrame><a:graphic><a:graphicData/></a:graphic></p:graphicFrame>")},
        {"shapes of a Choice branch only",
         slide_xml("<mc:AlternateContent><mc:Choice Requires=\"p14\">" + pic("choice", 0, 0) +
                   "</mc:Choice></mc:AlternateContent>")},
        {"shapes of an AlternateContent outside a Fallback",
         slide_xml("<mc:AlternateContent>" + pic("loose", 0, 0) + "</mc:AlternateContent>")},
        {"a shape after the shape tree",
         part_xml("p:sld", "<p:cSld><p:spTree/></p:cSld><p:spTree>" + pic("late", 0, 0) + "</p:spTree>")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Parsed parsed = parse(c.xml);
        ASSERT_TRUE(parsed.shapes.ok()) << parsed.shapes.error().text();
        EXPECT_TRUE(parsed.shapes.value().empty());
        // Leaving an element out is normal here and must not add noise for the user.
        EXPECT_TRUE(parsed.warnings.empty());
    }
}

TEST(PptxShapeTree, RecordOfOneShape) {
    // This uri on a:graphicData turns a graphic frame into a table shape; the case below expects
    // an empty table even though no a:tbl follows.
    const std::string table_uri = "http://schemas.openxmlformats.org/drawingml/2006/table";
    struct Case {
        const char* name;
        std::string shapes;
        // Filled in member order: name, placeholder type, placeholder index, x, y, cx, cy,
        // content.
        PptxShape expected;
    };
    // Index "+7" reads as 7, while 4294967296, one more than 32 bits can hold, gives no index
    // rather than wrapping to 0. When two placeholders appear, the later one replaces the earlier
    // one completely: "body" has no index, so the 1 that came with "title" is gone too.
    const Case cases[] = {
        {"a title placeholder with an empty text body",
         "<p:sp><p:nvSpPr><p:cNvPr id=\"2\" name=\"Title 1\"/><p:cNvSpPr/><p:nvPr><p:ph type=\"title\" idx=\"+7\"/>"
         "</p:nvPr></p:nvSpPr><p:spPr/><p:txBody/></p:sp>",
         {"Title 1", "title", 7, 0, 0, 0, 0, std::vector<PptxParagraph>{}}},
        {"an index past 32 bits and a placeholder without type",
         "<p:sp><p:nvSpPr><p:nvPr><p:ph idx=\"4294967296\"/></p:nvPr></p:nvSpPr><p:txBody/></p:sp>",
         {"", std::nullopt, std::nullopt, 0, 0, 0, 0, std::vector<PptxParagraph>{}}},
        {"the last placeholder wins whole",
         "<p:sp><p:nvSpPr><p:nvPr><p:ph type=\"title\" idx=\"1\"/><p:custDataLst><p:ph type=\"body\"/>"
         "</p:custDataLst></p:nvPr></p:nvSpPr><p:txBody/></p:sp>",
         {"", "body", std::nullopt, 0, 0, 0, 0, std::vector<PptxParagraph>{}}},
        {"a placeholder outside nvPr is not read",
         "<p:sp><p:ph type=\"title\" idx=\"3\"/><p:txBody/></p:sp>",
         {"", std::nullopt, std::nullopt, 0, 0, 0, 0, std::vector<PptxParagraph>{}}},
        {"the transform of the shape properties",
         "<p:sp><p:spPr><a:xfrm rot=\"5400000\"><a:off x=\"-5000\" y=\"+20\"/><a:ext cx=\"300\" cy=\"400\"/>"
         "</a:xfrm><a:prstGeom prst=\"rect\"/></p:spPr><p:txBody/></p:sp>",
         {"", std::nullopt, std::nullopt, -5000, 20, 300, 400, std::vector<PptxParagraph>{}}},
        {"shape properties in no namespace, a later offset without x",
         "<p:sp><spPr><a:xfrm><a:off x=\"9\" y=\"9\"/><a:off y=\"12.5\"/></a:xfrm></spPr><p:txBody/></p:sp>",
         {"", std::nullopt, std::nullopt, 0, 0, 0, 0, std::vector<PptxParagraph>{}}},
        {"a transform outside the shape properties",
         "<p:sp><p:txBody/><a:xfrm><a:ext cx=\"8\" cy=\"9\"/></a:xfrm></p:sp>",
         {"", std::nullopt, std::nullopt, 0, 0, 8, 9, std::vector<PptxParagraph>{}}},
        {"a picture with an empty embed id and a description",
         "<p:pic><p:nvPicPr><p:cNvPr id=\"3\" name=\"Logo\" descr=\"company logo\"/><p:nvPr><p:ph type=\"pic\"/>"
         "</p:nvPr></p:nvPicPr><p:blipFill><a:blip r:embed=\"\"/></p:blipFill><p:spPr><a:xfrm>"
         "<a:off x=\"1\" y=\"2\"/><a:ext cx=\"3\" cy=\"4\"/></a:xfrm></p:spPr></p:pic>",
         {"Logo", std::nullopt, std::nullopt, 1, 2, 3, 4, PptxPicture{"", "company logo"}}},
        {"a picture's embed id under any prefix, the later blip winning",
         "<p:pic xmlns:rel=\"urn:x\"><a:blip r:embed=\"rId1\"/><a:blip rel:embed=\"rId2\"/></p:pic>",
         {"", std::nullopt, std::nullopt, 0, 0, 0, 0, PptxPicture{"rId2", std::nullopt}}},
        {"a table frame placed by p:xfrm",
         "<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"4\" name=\"Table 3\"/></p:nvGraphicFramePr>"
         "<p:xfrm><a:off x=\"10\" y=\"20\"/><a:ext cx=\"30\" cy=\"40\"/></p:xfrm><a:graphic><a:graphicData uri=\"" +
             table_uri + "\"/></a:graphic></p:graphicFrame>",
         {"Table 3", std::nullopt, std::nullopt, 10, 20, 30, 40, PptxTable{}}},
        {"a shape inside an unknown element",
         "<p:extLst><p:ext>" + pic("inner", 5, 6) + "</p:ext></p:extLst>",
         {"inner", std::nullopt, std::nullopt, 5, 6, 10, 10, PptxPicture{"rId1", std::nullopt}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Parsed parsed = parse(slide_xml(c.shapes));
        ASSERT_TRUE(parsed.shapes.ok()) << parsed.shapes.error().text();
        // Has to be an ASSERT, since front() on an empty list is undefined.
        ASSERT_EQ(parsed.shapes.value().size(), 1u);
        const PptxShape& shape = parsed.shapes.value().front();
        EXPECT_EQ(shape.name, c.expected.name);
        // A placeholder is taken from nvPr of a p:sp. One directly under the shape is ignored, and
        // so is the one inside the picture named "Logo".
        EXPECT_EQ(shape.placeholder_type, c.expected.placeholder_type);
        EXPECT_EQ(shape.placeholder_idx, c.expected.placeholder_idx);
        // Offsets follow the same last-one-wins rule. After (9, 9), a second offset with no x and
        // with y "12.5" gives (0, 0): neither value is readable, and the earlier ones are not
        // kept. A transform outside the shape properties still counts, as the case with size 8 by
        // 9 shows.
        EXPECT_EQ(shape.x, c.expected.x);
        EXPECT_EQ(shape.y, c.expected.y);
        EXPECT_EQ(shape.cx, c.expected.cx);
        EXPECT_EQ(shape.cy, c.expected.cy);
        // Compares the kind of content and its value. An empty paragraph list is a real content
        // here: an empty p:txBody keeps the shape, whereas no text body drops it. The embed id is
        // found by its local name, so rel:embed bound to another namespace wins as the later blip.
        EXPECT_TRUE(shape.content == c.expected.content) << "content kind " << shape.content.index();
        EXPECT_TRUE(parsed.warnings.empty());
    }
}

TEST(PptxShapeTree, StrictNamespacesCount) {
    // Written by hand because the slide wrapper binds the Transitional URIs.
    const std::string xml = "<p:sld xmlns:p=\"" + std::string(presentationml_strict_uri) + "\" xmlns:a=\"" +
                            std::string(drawingml_strict_uri) +
                            "\"><p:cSld><p:spTree><p:sp><p:nvSpPr><p:cNvPr name=\"s\"/></p:nvSpPr><p:spPr><a:xfrm>"
                            "<a:off x=\"4\" y=\"5\"/></a:xfrm></p:spPr><p:txBody/></p:sp></p:spTree></p:cSld></p:sld>";
    Parsed parsed = parse(xml);
    ASSERT_TRUE(parsed.shapes.ok()) << parsed.shapes.error().text();
    // Needs both Strict URIs to be recognised: the PresentationML one for the tree, the shape and
    // its text body, the DrawingML one for the offset, which would otherwise stay at 0, 0.
    EXPECT_EQ(placements(parsed.shapes.value()), (std::vector<Placed>{{"s", 4, 5}}));
}

// The order is by y, then by x, then by place in the document. Both are compared as signed
// numbers.
TEST(PptxShapeTree, SortedByTopThenLeftStably) {
    constexpr std::int64_t max = INT64_MAX;
    constexpr std::int64_t min = INT64_MIN;
    struct Case {
        const char* name;
        std::string shapes;
        std::vector<Placed> expected;
    };
    // In the first case c leads with y 2; a and b share y 10, so b with x 1 comes before a with x
    // 5. A title without a transform counts as (0, 0) and so precedes a shape at (1, 1). The last
    // case would go wrong in a comparison that subtracts, since the distance between the two
    // limits does not fit in 64 bits.
    const Case cases[] = {
        {"top edge first, then left edge", pic("a", 5, 10) + pic("b", 1, 10) + pic("c", 9, 2),
         {{"c", 9, 2}, {"b", 1, 10}, {"a", 5, 10}}},
        {"equal positions keep document order", pic("first", 3, 3) + pic("second", 3, 3) + pic("third", 3, 3),
         {{"first", 3, 3}, {"second", 3, 3}, {"third", 3, 3}}},
        {"a title without transform before placed shapes",
         pic("placed", 1, 1) + "<p:sp><p:nvSpPr><p:cNvPr name=\"title\"/><p:nvPr><p:ph type=\"title\"/></p:nvPr>"
                               "</p:nvSpPr><p:spPr/><p:txBody/></p:sp>",
         {{"title", 0, 0}, {"placed", 1, 1}}},
        {"signed values at the ends of the range",
         pic("max", max, max) + pic("min", min, min) + pic("zero", 0, 0) + pic("max-min", min, max),
         {{"min", min, min}, {"zero", 0, 0}, {"max-min", min, max}, {"max", max, max}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Parsed parsed = parse(slide_xml(c.shapes));
        ASSERT_TRUE(parsed.shapes.ok()) << parsed.shapes.error().text();
        EXPECT_EQ(placements(parsed.shapes.value()), c.expected);
    }
}

// Every enclosing group adds its off minus its chOff to the positions of the shapes in it. Sorting
// comes after the move, so the expected lists are in order of the final positions.
TEST(PptxShapeTree, GroupOffsetsMoveTheirShapes) {
    // Both the difference and the moved position are held at these limits instead of overflowing.
    // With off x at the maximum and chOff x at -1 the difference would be one too large, so it
    // stays at the maximum.
    constexpr std::int64_t max = INT64_MAX;
    constexpr std::int64_t min = INT64_MIN;
    struct Case {
        const char* name;
        std::string shapes;
        std::vector<Placed> expected;
    };
    // In the first case x is 100 + (1000 - 500) = 600 and y is 200 + (2000 - 500) = 1700. The
    // inner picture of the nested case adds its own group as well: 100 + 10 + 500 = 610 and 200 +
    // 20 + 1500 = 1720. The picture "in" lands at 101, 101 and therefore sorts after "after",
    // although it stands before it in the markup.
    const Case cases[] = {
        {"off minus chOff is added", group(1000, 2000, 500, 500, pic("s", 100, 200)), {{"s", 600, 1700}}},
        {"a nested group adds its own difference too",
         group(1000, 2000, 500, 500, pic("outer", 100, 200) + group(10, 20, 0, 0, pic("inner", 100, 200))),
         {{"outer", 600, 1700}, {"inner", 610, 1720}}},
        {"shapes beside the group stay put",
         pic("before", 1, 1) + group(100, 100, 0, 0, pic("in", 1, 1)) + pic("after", 2, 2),
         {{"before", 1, 1}, {"after", 2, 2}, {"in", 101, 101}}},
        {"a sibling group moves only its own shapes",
         group(0, 0, 0, 0, pic("a", 1, 1)) + group(50, 50, 0, 0, pic("b", 1, 1)), {{"a", 1, 1}, {"b", 51, 51}}},
        {"the fallback shapes of a group move with it",
         group(100, 0, 0, 0,
               "<mc:AlternateContent><mc:Choice>" + pic("choice", 0, 0) + "</mc:Choice><mc:Fallback>" +
                   pic("fallback", 5, 5) + "</mc:Fallback></mc:AlternateContent>"),
         {{"fallback", 105, 5}}},
        {"the difference is held at the limits", group(max, min, -1, 1, pic("s", 0, 0)), {{"s", max, min}}},
        {"the moved position is held at the limits",
         group(1, -1, 0, 0, pic("high", max, min)) + group(max, min, 0, 0, pic("low", 5, -5)),
         {{"high", max, min}, {"low", max, min}}},
        {"inner groups saturate before outer ones move back",
         group(-10, 10, 0, 0, group(max, min, 0, 0, pic("s", 100, -100))), {{"s", max - 10, min + 10}}},
        {"chOff at the limits moves the other way", group(0, 0, min, max, pic("s", 1, -1)), {{"s", max, min}}},
    };
    // The case of inner groups first depends on the order of the additions. For x, 100 plus the
    // maximum is held at the maximum, and the outer group then takes 10 away, giving max - 10.
    // Adding up the group offsets first would give max - 10, and then 100 more would end at the
    // maximum again.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Parsed parsed = parse(slide_xml(c.shapes));
        ASSERT_TRUE(parsed.shapes.ok()) << parsed.shapes.error().text();
        EXPECT_EQ(placements(parsed.shapes.value()), c.expected);
    }
}

// The group maps an extent of 7 onto 1, yet the child keeps its 10 by 10 size: groups shift their
// children and do not resize them.
TEST(PptxShapeTree, GroupExtentsDoNotScale) {
    Parsed parsed = parse(slide_xml(group(0, 0, 0, 0, pic("s", 2, 3))));
    ASSERT_TRUE(parsed.shapes.ok()) << parsed.shapes.error().text();
    ASSERT_EQ(parsed.shapes.value().size(), 1u);
    EXPECT_EQ(parsed.shapes.value().front().cx, 10);
    EXPECT_EQ(parsed.shapes.value().front().cy, 10);
}

// A Choice is skipped with everything in it and the Fallback is walked like part of the tree, so
// groups in it still apply. Content of the AlternateContent outside its Fallback is dropped, also
// when it comes after the Fallback.
TEST(PptxShapeTree, AlternateContentGivesItsFallback) {
    struct Case {
        const char* name;
        std::string shapes;
        std::vector<std::string> names;
    };
    // The wrapper is recognised in the mc namespace and with no namespace at all, but not in the
    // p: namespace. There it is an unknown element whose children are walked, and its Choice is
    // then not skipped either, which is why "choice" is expected in the last case.
    const Case cases[] = {
        {"Choice skipped, Fallback read",
         "<mc:AlternateContent><mc:Choice Requires=\"p14\">" + pic("choice", 0, 0) + "</mc:Choice><mc:Fallback>" +
             pic("fallback", 0, 0) + "</mc:Fallback></mc:AlternateContent>",
         {"fallback"}},
        {"no namespace at all", "<AlternateContent><Choice>" + pic("choice", 0, 0) + "</Choice><Fallback>" +
                                    pic("fallback", 0, 0) + "</Fallback></AlternateContent>",
         {"fallback"}},
        {"a Choice inside the Fallback is still skipped",
         "<mc:AlternateContent><mc:Fallback><mc:Choice>" + pic("choice", 0, 0) + "</mc:Choice>" + pic("kept", 0, 0) +
             "</mc:Fallback></mc:AlternateContent>",
         {"kept"}},
        {"a group inside the Fallback", "<mc:AlternateContent><mc:Fallback>" + group(7, 7, 0, 0, pic("grouped", 0, 0)) +
                                            "</mc:Fallback></mc:AlternateContent>",
         {"grouped"}},
        {"shapes after the Fallback ends are not taken",
         "<mc:AlternateContent><mc:Fallback>" + pic("in", 0, 0) + "</mc:Fallback>" + pic("after", 0, 0) +
             "</mc:AlternateContent>" + pic("tree", 0, 0),
         {"in", "tree"}},
        {"an AlternateContent in the p: namespace is walked like any unknown element",
         "<p:AlternateContent><mc:Choice>" + pic("choice", 0, 0) + "</mc:Choice></p:AlternateContent>", {"choice"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Parsed parsed = parse(slide_xml(c.shapes));
        ASSERT_TRUE(parsed.shapes.ok()) << parsed.shapes.error().text();
        // Names are enough here. Where two shapes are expected both sit at (0, 0), so the stable
        // sort leaves them in document order.
        std::vector<std::string> names;
        for (const PptxShape& shape : parsed.shapes.value())
            names.push_back(shape.name);
        EXPECT_EQ(names, c.names);
    }
}

// The cap counts shapes in document order before sorting: each picture sits
// above the one before it, so keeping the wrong ones shows in the first.
TEST(PptxShapeTree, ShapeCapAfterTheWholeTree) {
    struct Case {
        std::size_t count;
        bool warned;
    };
    // Exactly the limit passes in silence; one shape more is cut and brings the warning.
    const Case cases[] = {{limits::max_slide_shapes, false}, {limits::max_slide_shapes + 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        std::string shapes;
        // A capacity guess to avoid repeated reallocation while the string grows; its exact value
        // does not affect the result.
        shapes.reserve(c.count * 80);
        // Shape i sits at y = -i, so document order and sorted order are exact opposites. The
        // transform stands directly in the picture, without shape properties, and is still read.
        for (std::size_t i = 0; i < c.count; ++i)
            shapes += "<p:pic><a:blip r:embed=\"\"/><a:xfrm><a:off y=\"-" + std::to_string(i) + "\"/></a:xfrm></p:pic>";
        // A group around the excess shape must not hide it from the count.
        Parsed parsed = parse(slide_xml(group(0, 0, 0, 0, shapes)), 3);
        ASSERT_TRUE(parsed.shapes.ok()) << parsed.shapes.error().text();
        const auto& kept = parsed.shapes.value();
        ASSERT_EQ(kept.size(), limits::max_slide_shapes);
        // With a limit of 100,000 the kept shapes run from y 0 to -99,999. If the list were sorted
        // before it was cut, the excess shape at -100,000 would come first.
        EXPECT_EQ(kept.front().y, -std::int64_t(limits::max_slide_shapes - 1));
        // The first shape of the document sorts last and has to survive the cut.
        EXPECT_EQ(kept.back().y, 0);
        if (!c.warned) {
            EXPECT_TRUE(parsed.warnings.empty());
            // The remaining checks are about the warning, which the case at the limit does not
            // have.
            continue;
        }
        ASSERT_EQ(parsed.warnings.size(), 1u);
        const core::Warning& warning = parsed.warnings.front();
        EXPECT_EQ(core::warning_kind_name(warning.kind), "ResourceLimit");
        EXPECT_EQ(warning.level, core::WarningLevel::Warning);
        // The message gives the full count, so shapes past the limit are still counted. The group
        // around them does not count as a shape, or the total would be 100002.
        EXPECT_EQ(warning.message, "slide 3 has 100001 shapes, capping at 100000");
        // The slide index passed to the parser is reported as it is, without adding one, both here
        // and in the message.
        EXPECT_EQ(warning.location.page_index, std::optional<std::uint64_t>(3));
    }
}

// Every failure of the XML reader carries the one context of the walk that
// read the failing event; a sub-parser's error passes up unchanged.
TEST(PptxShapeTree, ErrorContexts) {
    // An attribute value without quotes is a syntax error, so reading fails exactly at this tag.
    // Placing it in different elements shows which walk was reading there.
    const std::string bad = "<bad x=1/>";
    // Opens 300 groups and closes none of them. The failure travels up through many nested group
    // walks, and the expected context still holds the phrase once.
    std::string deep;
    for (int i = 0; i < 300; ++i)
        deep += "<p:grpSp>";
    struct Case {
        const char* name;
        std::string xml;
        const char* context;
    };
    // Bytes that are not UTF-8 are refused before any event is read, hence the separate context
    // "parsing slide XML". A connector and a Choice share "skipping element", because the skip
    // itself reads the events inside them.
    const Case cases[] = {
        {"bytes that are not UTF-8", slide_xml(pic("\xff", 0, 0)), "parsing slide XML"},
        {"before the shape tree", part_xml("p:sld", bad + "<p:cSld><p:spTree/></p:cSld>"), "scanning for shape tree"},
        {"in the shape tree", slide_xml(bad), "reading shape tree"},
        {"in a shape", slide_xml("<p:sp>" + bad + "</p:sp>"), "reading shape element"},
        {"in non-visual properties", slide_xml("<p:sp><p:nvPr>" + bad + "</p:nvPr></p:sp>"),
         "reading non-visual properties"},
        {"in shape properties", slide_xml("<p:sp><p:spPr>" + bad + "</p:spPr></p:sp>"), "reading shape properties"},
        {"in a transform", slide_xml("<p:sp><p:spPr><a:xfrm>" + bad + "</a:xfrm></p:spPr></p:sp>"),
         "reading shape transform"},
        {"in a picture", slide_xml("<p:pic>" + bad + "</p:pic>"), "reading picture element"},
        {"in a graphic frame", slide_xml("<p:graphicFrame>" + bad + "</p:graphicFrame>"), "reading graphic frame"},
        {"in a group", slide_xml("<p:grpSp>" + bad + "</p:grpSp>"), "reading group shape"},
        {"in group properties", slide_xml("<p:grpSp><p:grpSpPr>" + bad + "</p:grpSpPr></p:grpSp>"),
         "reading group shape properties"},
        {"in AlternateContent", slide_xml("<mc:AlternateContent>" + bad + "</mc:AlternateContent>"),
         "reading AlternateContent"},
        {"in a skipped Choice",
         slide_xml("<mc:AlternateContent><mc:Choice>" + bad + "</mc:Choice></mc:AlternateContent>"),
         "skipping element"},
        {"in a connector", slide_xml("<p:cxnSp>" + bad + "</p:cxnSp>"), "skipping element"},
        {"groups nested past the reader's depth", slide_xml(deep), "reading group shape"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Parsed parsed = parse(c.xml);
        ASSERT_FALSE(parsed.shapes.ok());
        // Compares the whole list, so a second context added by an outer walk fails the test as
        // surely as a wrong one.
        EXPECT_EQ(parsed.shapes.error().context(), std::vector<std::string>{c.context});
        // A failed slide is reported through the error alone, not by a warning as well.
        EXPECT_TRUE(parsed.warnings.empty());
    }
}

// An end tag that names another element than the open one is no syntax
// fault: the slide keeps its text, without a warning.
TEST(PptxShapeTree, MismatchedEndTagKeepsTheText) {
    // The a:t has no end tag of its own: </a:r> stands where it should close, leaving the part one
    // end tag short. The run and its text must still arrive.
    Parsed parsed = parse(slide_xml("<p:sp><p:txBody><a:p><a:r><a:t>kept</a:r></a:p></p:txBody></p:sp>"));
    ASSERT_TRUE(parsed.shapes.ok()) << parsed.shapes.error().text();
    ASSERT_EQ(parsed.shapes.value().size(), 1u);
    // Gives null when the shape holds a picture or a table, so the check below has to come before
    // the pointer is used.
    const auto* paragraphs = std::get_if<std::vector<PptxParagraph>>(&parsed.shapes.value().front().content);
    ASSERT_NE(paragraphs, nullptr);
    ASSERT_EQ(paragraphs->size(), 1u);
    ASSERT_EQ(paragraphs->front().runs.size(), 1u);
    EXPECT_EQ(paragraphs->front().runs.front().text, "kept");
    EXPECT_TRUE(parsed.warnings.empty());
}

// A broken text body or table fails the slide with the error of its own
// parser: no shape walk adds a context of its own on the way up.
TEST(PptxShapeTree, ContentErrorsPassUpUnchanged) {
    const std::string bad = "<bad x=1/>";
    // One case breaks inside a text run and the other inside a table, so both content parsers are
    // covered.
    const std::string cases[] = {
        "<p:sp><p:txBody><a:p><a:r><a:t>" + bad + "</a:t></a:r></a:p></p:txBody></p:sp>",
        "<p:graphicFrame><a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/table\">"
        "<a:tbl>" + bad + "</a:tbl></a:graphicData></a:graphic></p:graphicFrame>",
    };
    for (const std::string& shapes : cases) {
        SCOPED_TRACE(shapes);
        // The broken shape sits in a group behind a picture that parses well. The error has to
        // pass through the shape walk and the group walk, and the picture already read does not
        // save the slide.
        Parsed parsed = parse(slide_xml(group(0, 0, 0, 0, pic("fine", 0, 0) + shapes)));
        ASSERT_FALSE(parsed.shapes.ok());
        const auto& context = parsed.shapes.error().context();
        // A walk that added its own context on the way up would make this 2.
        ASSERT_EQ(context.size(), 1u);
        // The content parser's exact wording is left open; these checks rule out the contexts of
        // the three walks the error passes through.
        EXPECT_NE(context.front(), "reading shape element");
        EXPECT_NE(context.front(), "reading graphic frame");
        EXPECT_NE(context.front(), "reading group shape");
    }
}

}  // namespace shape_tree_test
}  // namespace zarn::pptx
