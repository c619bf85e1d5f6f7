/*
 * Checks how tiling and shading patterns are read from PDF objects and how fills and strokes with
 * them become paint records. The first tests call the loaders and the geometry and colour helpers
 * directly, on small object files or segment lists. The later ones set up a run's resources,
 * guards and collect switches, interpret a content string, and then read the records left in the
 * run's output. That setup has to come before interpret, because the same call consumes it. Many
 * tests share one red tile, whose exact bytes, length and steps appear in their expected values.
 */
#include "pdf/src/content/interpreter/path_ops/pattern_fill.h"

#include "pdf/src/content/pattern/estimate_fill_color.h"
#include "pdf/src/content/pattern/fill_subpaths.h"
#include "pdf/src/content/paint_resources.h"
#include "pdf/src/content/pattern/tiling_pattern.h"
#include "pdf/src/limits.h"
#include "pdf/tests/content/path_test_support.h"
#include "pdf/tests/content/shading_test_support.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zarn::pdf {
namespace pattern_test {

using testing::ObjectRun;
using testing::run_warning_record;
using testing::RunRecord;
using testing::stream_object;

// Paints a red 5 by 5 square. The text is 21 bytes long, a length the page budget test relies on.
const std::string tile_content = "1 0 0 rg 0 0 5 5 re f";
// The two steps differ so that swapping them would show. The trailing space lets a test append
// further entries directly.
const std::string tile_entries = "/PatternType 1 /PaintType 1 /BBox [0 0 10 10] /XStep 10 /YStep 12 ";

std::vector<std::uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

// Holds the loader's result next to the warnings it raised, so a test can check both after the
// file that produced them is gone.
struct Loaded {
    TilingPattern pattern;
    std::vector<RunRecord> records;
};

// load_tiling_pattern("P", object 2 or a reference to it) over a file of
// `objects`.
Loaded load(const std::vector<std::string>& objects, bool by_reference = true) {
    // Object numbers start at 2: the first string is object 2, the next object 3, and so on.
    // References written inside the test strings depend on this.
    ObjectRun file(objects);
    // The two forms take different routes: a reference is resolved by the loader and remembered in
    // the tile, while the object itself arrives with no reference.
    const PdfObject pattern = by_reference ? PdfObject{ObjRef{2, 0}} : file.object(2);
    // The resolver and the sink both belong to the file, so it must outlive this call; the records
    // are taken from it before it is destroyed.
    TilingPattern loaded = load_tiling_pattern("P", pattern, file.resolver, *file.sink);
    return {std::move(loaded), file.records()};
}

// Covers a tile with its optional entries given, then the same tile with them left out, then an
// uncoloured one. None of the three may raise a warning.
TEST(LoadTilingPattern, ACollouredTilingPatternGivesItsTile) {
    Loaded loaded = load({stream_object(tile_content, tile_entries +
                                                          "/Matrix [2 0 0 2 1 1] /TilingType 2 /Resources 3 0 R"),
                          "<< /ProcSet [/PDF] >>"});
    // get_if gives null when the variant holds Unsupported or Failed, so the assertion below has
    // to come before any field is read.
    const auto* tile = std::get_if<TilingPattern::Tile>(&loaded.pattern.value);
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->name, "P");
    EXPECT_EQ(tile->content, bytes_of(tile_content));
    EXPECT_EQ(tile->bbox, (std::array<double, 4>{0, 0, 10, 10}));
    EXPECT_EQ(tile->xstep, 10);
    EXPECT_EQ(tile->ystep, 12);
    EXPECT_EQ(tile->matrix, (core::Transform{2, 0, 0, 2, 1, 1}));
    EXPECT_EQ(tile->tiling_type, 2);
    // The resources were written as a reference to object 3, so finding ProcSet shows that the
    // loader followed it.
    EXPECT_NE(tile->resources.find("ProcSet"), nullptr);
    EXPECT_EQ(tile->stream_ref, (ObjRef{2, 0}));
    EXPECT_EQ(loaded.records, std::vector<RunRecord>{});

    // Given as the stream itself there is no reference to remember.
    Loaded direct = load({stream_object(tile_content, tile_entries)}, false);
    const auto* direct_tile = std::get_if<TilingPattern::Tile>(&direct.pattern.value);
    ASSERT_NE(direct_tile, nullptr);
    EXPECT_EQ(direct_tile->stream_ref, std::nullopt);
    // Without /Matrix and /TilingType the tile gets the identity matrix and tiling type 1.
    EXPECT_EQ(direct_tile->matrix, core::identity_transform);
    EXPECT_EQ(direct_tile->tiling_type, 1);
    EXPECT_FALSE(direct_tile->uncoloured);

    // /PaintType 2 is a supported tile too: it loads without a record and differs in the
    // uncoloured flag.
    Loaded uncoloured = load({stream_object(tile_content, "/PatternType 1 /PaintType 2 /BBox [0 0 10 10] "
                                                          "/XStep 10 /YStep 12")});
    const auto* uncoloured_tile = std::get_if<TilingPattern::Tile>(&uncoloured.pattern.value);
    ASSERT_NE(uncoloured_tile, nullptr);
    EXPECT_TRUE(uncoloured_tile->uncoloured);
    EXPECT_EQ(uncoloured.records, std::vector<RunRecord>{});
}

// Separates two outcomes. Unsupported carries the type numbers of a pattern that is not handled
// here, while Failed stands for a tiling pattern or object that is too damaged to use.
TEST(LoadTilingPattern, OtherPatternsAreUnsupportedOrFailed) {
    // Leaves out /PatternType on purpose, so that a case can put its own in front or test its
    // absence.
    const std::string base = "/PaintType 1 /BBox [0 0 10 10] /XStep 10 /YStep 12";
    struct Case {
        std::string pattern;
        TilingPattern expected;
        RunRecord record;
    };
    // Unsupported holds the pattern type and then the paint type as read. A missing /PatternType
    // reads as -1 and a missing /PaintType as 0, which gives {-1, 1} and {2, 0} in the first two
    // cases. A missing /XStep reads as NaN and fails the same check as a zero step. An empty
    // stream gets the same message as a bare dictionary.
    const Case cases[] = {
        {"<< /PatternType 2 /Shading << >> >>",
         {TilingPattern::Unsupported{2, 0}},
         run_warning_record("Pattern /P: unsupported /PatternType 2 ( ships Type 1 coloured tiling only), falling "
                            "through to base fill",
                            PdfWarningKind::UnsupportedPatternType)},
        {stream_object(tile_content, base),
         {TilingPattern::Unsupported{-1, 1}},
         run_warning_record("Pattern /P: unsupported /PatternType -1 ( ships Type 1 coloured tiling only), falling "
                            "through to base fill",
                            PdfWarningKind::UnsupportedPatternType)},
        {stream_object(tile_content, "/PatternType 1 /PaintType 3 /BBox [0 0 10 10] /XStep 10 /YStep 12"),
         {TilingPattern::Unsupported{1, 3}},
         run_warning_record("Pattern /P: Type 1 /PaintType 3 is neither coloured (1) nor uncoloured (2), falling "
                            "through to base fill",
                            PdfWarningKind::UnsupportedPatternType)},
        {"<< /PatternType 1 " + base + " >>",
         {TilingPattern::Failed{}},
         run_warning_record(
             "Pattern /P: Type 1 tiling has no content stream (pattern must be a stream, not a bare dict)")},
        {stream_object("", "/PatternType 1 " + base),
         {TilingPattern::Failed{}},
         run_warning_record(
             "Pattern /P: Type 1 tiling has no content stream (pattern must be a stream, not a bare dict)")},
        {stream_object(tile_content, "/PatternType 1 /PaintType 1 /BBox [0 0 10] /XStep 10 /YStep 12"),
         {TilingPattern::Failed{}},
         run_warning_record("Pattern /P: missing or malformed /BBox")},
        {stream_object(tile_content, "/PatternType 1 /PaintType 1 /BBox [0 0 10 3 0 R] /XStep 10 /YStep 12"),
         {TilingPattern::Failed{}},
         run_warning_record("Pattern /P: missing or malformed /BBox")},
        {stream_object(tile_content, "/PatternType 1 /PaintType 1 /BBox [0 0 10 10] /YStep 12"),
         {TilingPattern::Failed{}},
         run_warning_record("Pattern /P: invalid /XStep=NaN /YStep=12 (must be finite and non-zero)")},
        {stream_object(tile_content, "/PatternType 1 /PaintType 1 /BBox [0 0 10 10] /XStep 0 /YStep 12"),
         {TilingPattern::Failed{}},
         run_warning_record("Pattern /P: invalid /XStep=0 /YStep=12 (must be finite and non-zero)")},
        {"/Name", {TilingPattern::Failed{}}, run_warning_record("Pattern /P: indirect ref did not resolve to dict/stream")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        // Object 3 is the number 5. The /BBox case ending in 3 0 R therefore points at a valid
        // number and still fails, because the elements of the box are not resolved.
        Loaded loaded = load({c.pattern, "5"});
        EXPECT_EQ(loaded.pattern, c.expected);
        EXPECT_EQ(loaded.records, std::vector<RunRecord>{c.record});
    }
    // The same name passed directly gets a different message from the one reached through a
    // reference, since here nothing had to be resolved.
    Loaded name = load({"/Name"}, false);
    EXPECT_EQ(name.pattern, (TilingPattern{TilingPattern::Failed{}}));
    EXPECT_EQ(name.records, std::vector<RunRecord>{run_warning_record("Pattern /P: not a dict/stream")});
}

// A stream that fails to decode is treated more mildly than an empty one: the tile is still
// returned, with no content and a DecodeError record, so its box and steps stay usable.
TEST(LoadTilingPattern, ATileThatDoesNotDecodeStillGivesItsTile) {
    Loaded loaded = load({stream_object("not flate data", tile_entries + "/Filter /FlateDecode")});
    const auto* tile = std::get_if<TilingPattern::Tile>(&loaded.pattern.value);
    ASSERT_NE(tile, nullptr);
    EXPECT_TRUE(tile->content.empty());
    // Has to stop the test on a wrong count, because the next lines index the first record.
    ASSERT_EQ(loaded.records.size(), 1u);
    EXPECT_EQ(loaded.records[0].kind, PdfWarningKind::DecodeError);
    // rfind with start position 0 can match only at the beginning, so this is a prefix test. The
    // rest of the message is the decoder's own text and is left open.
    EXPECT_EQ(loaded.records[0].message.rfind("Pattern /P: failed to decode tile content stream: ", 0), 0u)
        << loaded.records[0].message;
}

TEST(LoadTilingPattern, ATileTooLargeToCopyFails) {
    // One byte over the limit: 4194304 + 1 gives the 4194305 in the message. The expected text
    // spells out both numbers, so changing the limit means changing the text as well.
    const std::string content(limits::max_pattern_content_bytes + 1, ' ');
    Loaded loaded = load({stream_object(content, tile_entries)});
    EXPECT_EQ(loaded.pattern, (TilingPattern{TilingPattern::Failed{}}));
    EXPECT_EQ(loaded.records, (std::vector<RunRecord>{run_warning_record(
                                  "Pattern /P: tile content of 4194305 bytes exceeds the limit (4194304), falling "
                                  "through to base fill",
                                  PdfWarningKind::ResourceLimit)}));
}

// The matrix as a whole may be a reference, but its six elements must be plain numbers. Extra
// elements after the sixth are ignored, while five are too few.
TEST(ReadMatrix, SixNumbersWrittenDirectly) {
    struct Case {
        std::string matrix;
        std::optional<core::Transform> expected;
    };
    const Case cases[] = {
        {"[1 2 3 4 5 6.5]", core::Transform{1, 2, 3, 4, 5, 6.5}},
        {"[1 0 0 1 5 5 99]", core::Transform{1, 0, 0, 1, 5, 5}},
        {"3 0 R", core::Transform{2, 0, 0, 2, 0, 0}},
        {"[1 0 0 1 5]", std::nullopt},
        {"[1 0 0 1 5 4 0 R]", std::nullopt},  // elements are not resolved
        {"<< >>", std::nullopt},
        {"9 0 R", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.matrix);
        // The matrix under test is object 2, the array behind 3 0 R is object 3 and the number
        // behind 4 0 R is object 4. There is no object 9, so that reference leads to no matrix.
        ObjectRun file({c.matrix, "[2 0 0 2 0 0]", "7"});
        const PdfObject matrix = file.object(2);
        // An empty optional means there is no usable matrix; the function does not put the
        // identity in its place.
        EXPECT_EQ(read_matrix(&matrix, file.resolver), c.expected);
    }
}

// The /Pattern dictionary itself may be a reference, but its entries are kept as written: P1 stays
// a reference and is not loaded here. Names are decoded, so P#20x is found under "P x", with 20
// being the hexadecimal code of a space.
TEST(PatternResources, EveryEntryAsWritten) {
    ObjectRun file({"<< /P1 3 0 R /P2 << /PatternType 2 >> /P#20x 5 >>", "<< >>"});
    PdfDictionary resources;
    resources.insert("Pattern", PdfObject{ObjRef{2, 0}});
    PatternResources table = load_pattern_resources(resources, file.resolver);
    ASSERT_EQ(table.size(), 3u);
    EXPECT_EQ(table["P1"], (PdfObject{ObjRef{3, 0}}));
    EXPECT_TRUE(std::holds_alternative<PdfDictionary>(table["P2"].value));
    EXPECT_EQ(table["P x"], (PdfObject{PdfInteger{5}}));

    // A /Pattern entry that is not a dictionary gives an empty table, the same as resources with
    // no such entry.
    PdfDictionary damaged;
    damaged.insert("Pattern", PdfObject{PdfInteger{1}});
    EXPECT_TRUE(load_pattern_resources(damaged, file.resolver).empty());
    EXPECT_TRUE(load_pattern_resources(PdfDictionary{}, file.resolver).empty());
}

// These three wrap a step in a PathSegment, so that the paths below read like the content
// operators m, l and h.
core::PathSegment move(double x, double y) { return {core::MoveTo{x, y}}; }
core::PathSegment line(double x, double y) { return {core::LineTo{x, y}}; }
core::PathSegment close() { return {core::ClosePath{}}; }

// A subpath becomes a polygon only if it ends up with at least three points, counting the start
// point that closing may add.
TEST(FillSubpaths, PolygonsOfThreePointsOrMore) {
    using Polygons = std::vector<core::Subpath>;
    struct Case {
        const char* name;
        std::vector<core::PathSegment> segments;
        Polygons polygons;
    };
    // Closing appends the start point unless the last point already lies on it within a small
    // tolerance. In the second case (0, 1e-10) is near enough to (0, 0), so the polygon keeps four
    // points instead of five. The count is checked after closing, which is why a closed line
    // survives and an open one does not.
    const Case cases[] = {
        {"closed triangle", {move(0, 0), line(10, 0), line(10, 10), close()}, {{{0, 0}, {10, 0}, {10, 10}, {0, 0}}}},
        {"closing point not repeated",
         {move(0, 0), line(10, 0), line(10, 10), line(0, 1e-10), close()},
         {{{0, 0}, {10, 0}, {10, 10}, {0, 1e-10}}}},
        {"open triangle", {move(0, 0), line(10, 0), line(10, 10)}, {{{0, 0}, {10, 0}, {10, 10}}}},
        {"two points", {move(0, 0), line(10, 0)}, {}},
        // Closing a line adds its start: three points.
        {"closed line", {move(0, 0), line(10, 0), close()}, {{{0, 0}, {10, 0}, {0, 0}}}},
        {"short subpaths dropped",
         {move(0, 0), line(1, 0), move(5, 5), line(6, 5), line(6, 6), move(9, 9)},
         {{{5, 5}, {6, 5}, {6, 6}}}},
        // After h without m the next points start a polygon of their own.
        {"lines after a close",
         {move(0, 0), line(4, 0), line(4, 4), close(), line(8, 0), line(8, 8), line(9, 9)},
         {{{0, 0}, {4, 0}, {4, 4}, {0, 0}}, {{8, 0}, {8, 8}, {9, 9}}}},
        {"close with nothing open", {close(), move(1, 1), close()}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(path_to_fill_subpaths(c.segments), c.polygons);
    }
}

// A curve is cut into eight equal steps of its parameter, and its start is not among the points
// those steps add.
TEST(FillSubpaths, ACurveGivesEightPointsEndingAtItsEnd) {
    // A straight "curve" along x: its points are the cubic's values.
    const std::vector<core::PathSegment> segments = {move(0, 0), {core::CurveTo{0, 0, 8, 0, 8, 0}}};
    std::vector<core::Subpath> polygons = path_to_fill_subpaths(segments);
    ASSERT_EQ(polygons.size(), 1u);
    // Nine points are the start from the move plus the eight of the curve.
    ASSERT_EQ(polygons[0].size(), 9u);
    for (int i = 1; i <= 8; ++i) {
        // With x control values 0, 0, 8, 8 the cubic is 8 * (3(1 - t)t² + t³). At i = 4, t is 0.5
        // and x is 8 * (0.375 + 0.125) = 4.
        const double t = i / 8.0;
        // Compared with a few units of rounding allowed, since the code may evaluate the cubic in
        // a different order.
        EXPECT_DOUBLE_EQ(polygons[0][i].x, 8 * (3 * (1 - t) * t * t + t * t * t)) << i;
        EXPECT_EQ(polygons[0][i].y, 0);
    }
    EXPECT_EQ(polygons[0].back(), (core::Point{8, 0}));

    // After h, a curve starts from the closed subpath's start but does not
    // repeat it.
    const std::vector<core::PathSegment> after_close = {move(0, 0), line(4, 0), line(4, 4), close(),
                                                        {core::CurveTo{0, 0, 2, 2, 2, 2}}};
    polygons = path_to_fill_subpaths(after_close);
    ASSERT_EQ(polygons.size(), 2u);
    // Eight rather than nine: the current point after h is (0, 0), but it was never put into the
    // new polygon.
    EXPECT_EQ(polygons[1].size(), 8u);
    EXPECT_EQ(polygons[1].back(), (core::Point{2, 2}));
}

// The estimate reads the tile's bytes for fill colour operators and keeps the last colour that
// applied. Content that sets none, including content that sets just a stroke colour, gives mid
// grey.
TEST(EstimateFillColor, TheLastFillColourOfTheTile) {
    struct Case {
        std::string_view content;
        core::Color color;
    };
    // Components are scaled by 255 and rounded: 0.2 gives 51, and 0.5 gives 127.5, which becomes
    // 128. CMYK turns into RGB through products, so 0 1 1 0 is 255 * (1 - 0) * (1 - 0) for red and
    // 0 for green and blue. In the case with signs and exponents, -.5e1 is -5 and is held to 0.
    // The case 1 0 0 k 1 g leaves 1 0 0 waiting, and g then uses the 1 nearest to it.
    const Case cases[] = {
        {"1 0 0 rg 0 0 10 10 re f", {255, 0, 0}},
        {"0 0 1 RG", {128, 128, 128}},
        {"1 0 0 rg 0 1 0 rg", {0, 255, 0}},
        {"0 1 1 0 k", {255, 0, 0}},
        {"1.5 0 0 1.5 k", {0, 0, 0}},  // held to [0, 1] before the products
        {"0.5 sc", {128, 128, 128}},
        {"1 2 sc", {128, 128, 128}},
        {"1 2 sc 0.2 g", {51, 51, 51}},
        {"0 0 1 0 0 re 0.5 g", {128, 128, 128}},  // the last four numbers outlive re
        {"0 1 0 1 0 0 scn", {255, 0, 255}},  // the last four numbers: CMYK 0 1 0 0
        {"1 0 0 1 rg\t0.2\ng", {51, 51, 51}},
        {"1 k", {128, 128, 128}},        // too few numbers: nothing changes
        {"1 0 0 k 1 g", {255, 255, 255}},  // and the list stays for the next
        {"(1 0 0 rg) .5 -.5e1 +1. rg", {128, 0, 255}},
        {"1 0 0rg inf nan 0 g", {0, 0, 0}},
        {"", {128, 128, 128}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        EXPECT_EQ(estimate_fill_color(bytes_of(c.content)), c.color);
    }
}

// A page with the tile above as P1, a shading pattern P2 whose shading
// cannot be read, an uncoloured tiling pattern U, a shading pattern S (red
// to blue, moved 100 units right) and a form F that fills with S.
struct PatternPage {
    // Objects are numbered from 2 in this order: P1 is 2, P2 is 3, U is 4, S is 5 and the form is
    // 6. The constructor repeats these numbers, so inserting an object means renumbering there. P2
    // cannot be read because its shading has no /Coords.
    ObjectRun file{{stream_object(tile_content, tile_entries + "/Matrix [2 0 0 2 1 1]"),
                    "<< /PatternType 2 /Shading << /ShadingType 2 >> >>",
                    stream_object(tile_content, "/PatternType 1 /PaintType 2 /BBox [0 0 10 10] /XStep 10 "
                                                "/YStep 10"),
                    "<< /PatternType 2 /Matrix [1 0 0 1 100 0] /Shading << /ShadingType 2 /Coords [0 0 10 0] "
                    "/Function << /FunctionType 2 /C0 [1 0 0] /C1 [0 0 1] >> >> >>",
                    stream_object("/Pattern cs /S scn 0 0 1 1 re f",
                                  "/Type /XObject /Subtype /Form /BBox [0 0 10 10] /Matrix [1 0 0 1 5 5]")}};

    PatternPage() {
        // The table is filled directly instead of being loaded from a resource dictionary, and it
        // holds references, so patterns are resolved when content uses them.
        PatternResources& patterns = file.run.resources.pattern_resources;
        patterns["P1"] = PdfObject{ObjRef{2, 0}};
        patterns["P2"] = PdfObject{ObjRef{3, 0}};
        patterns["U"] = PdfObject{ObjRef{4, 0}};
        patterns["S"] = PdfObject{ObjRef{5, 0}};
        file.xobject("F", 6);
    }

    // Returns a reference into the run's output, so the result is valid only while the page
    // exists.
    const std::vector<core::PaintPattern>& patterns() const { return file.run.output.paint_patterns; }
    const std::vector<core::PaintPath>& paths() const { return file.run.output.paint_paths; }
};

// Compares a complete pattern record, then checks that the fill appears nowhere else among the
// paint records while the path item still counts as filled.
TEST(PatternFill, AColouredTileFillsThePath) {
    PatternPage page;
    // 0.2 * 255 is 51, the alpha expected in the record.
    page.file.run.graphics.state.fill_alpha = 0.2;
    page.file.interpret("/Pattern cs /P1 scn 1 0 0 1 3 4 cm 0 0 m 10 0 l 10 10 l h f*");
    ASSERT_EQ(page.patterns().size(), 1u);
    core::PaintPattern expected;
    expected.resource_name = "P1";
    expected.bbox = {0, 0, 10, 10};
    expected.xstep = 10;
    expected.ystep = 12;
    // The pattern's matrix and the CTM at the fill are kept apart, not multiplied. The subpaths
    // expected below are likewise in the coordinates of the path operators, without the shift by 3
    // and 4.
    expected.matrix = {2, 0, 0, 2, 1, 1};
    expected.content_stream = bytes_of(tile_content);
    expected.ctm_at_paint = {1, 0, 0, 1, 3, 4};
    expected.alpha = 51;
    expected.z_index = 1;  // the operator's, as its path items
    expected.fill_subpaths = {{{0, 0}, {10, 0}, {10, 10}, {0, 0}}};
    expected.fill_rule = core::FillRule::EvenOdd;
    expected.fallback_color = core::Color{255, 0, 0};
    // The cell: the tile's fill, in pattern space.
    ASSERT_NE(page.patterns()[0].cell, nullptr);
    const core::PatternCell& cell = *page.patterns()[0].cell;
    ASSERT_EQ(cell.paths.size(), 1u);
    EXPECT_EQ(cell.paths[0].fill_color, (core::Color{255, 0, 0}));
    EXPECT_EQ(cell.paths[0].ctm, core::identity_transform);
    // A single re reaches the paint path as five segments.
    EXPECT_EQ(cell.paths[0].segments.size(), 5u);
    EXPECT_TRUE(cell.shadings.empty() && cell.patterns.empty());
    // The cell is taken over from the result because it was checked above. The comparison that
    // follows then covers the remaining fields.
    expected.cell = page.patterns()[0].cell;
    EXPECT_EQ(page.patterns()[0], expected);
    // The pattern took the fill: no paint path, nothing reported.
    EXPECT_TRUE(page.paths().empty());
    EXPECT_EQ(page.file.records(), std::vector<RunRecord>{});
    // The path items still see a filled path.
    ASSERT_EQ(page.file.run.output.path_items.size(), 1u);
    EXPECT_TRUE(page.file.run.output.path_items[0].shape.filled);
}

// The fill goes to the pattern and the stroke stays an ordinary path, so B gives one record of
// each kind and its path has no fill colour.
TEST(PatternFill, WhichOperatorsMakeWhichRecords) {
    struct Case {
        const char* content;
        std::size_t patterns;
        std::size_t paths;
        bool path_filled;
        bool path_stroked;
    };
    const Case cases[] = {
        {"0 0 10 10 re f", 1, 0, false, false},
        {"0 0 10 10 re B", 1, 1, false, true},
        {"0 0 10 10 re b*", 1, 1, false, true},
        {"0 0 10 10 re S", 0, 1, false, true},
        // A clip's painting operator does not fill.
        {"0 0 10 10 re W f", 0, 0, false, false},
        // Two points enclose nothing: the flat fill.
        {"0 0 m 10 0 l f", 0, 1, true, false},
        // g ends the pattern selection.
        {"0 g 0 0 10 10 re f", 0, 1, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        PatternPage page;
        // The pattern is selected first in each case, so 0 g in the last one has a selection to
        // end.
        page.file.interpret(std::string("/Pattern cs /P1 scn ") + c.content);
        EXPECT_EQ(page.patterns().size(), c.patterns);
        // An assertion, because the block below reads the first path.
        ASSERT_EQ(page.paths().size(), c.paths);
        if (c.paths == 1) {
            EXPECT_EQ(page.paths()[0].fill_color.has_value(), c.path_filled);
            EXPECT_EQ(page.paths()[0].stroke.has_value(), c.path_stroked);
        }
    }
}

// A pattern that cannot be used must not lose the fill. It is painted flat in the base colour,
// which is the initial black here because the content sets no other.
TEST(PatternFill, PatternsThatGiveNoTileFillFlat) {
    struct Case {
        const char* content;
        std::vector<std::string> messages;
        core::Color fill;
    };
    const Case cases[] = {
        // A missing name is reported once per run, every fill is flat.
        {"/Pattern cs /Nope scn 0 0 1 1 re f 0 0 2 2 re f /Gone scn 0 0 3 3 re f",
         {"scn: Pattern /Nope not found in /Resources /Pattern, falling through to base fill",
          "scn: Pattern /Gone not found in /Resources /Pattern, falling through to base fill"},
         {0, 0, 0}},
        // A shading pattern whose shading cannot be read, reported at
        // every fill.
        {"/Pattern cs /P2 scn 0 0 1 1 re f 0 0 2 2 re f",
         {"sh: Type 2 shading missing /Coords array", "sh: Type 2 shading missing /Coords array"},
         {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        PatternPage page;
        page.file.interpret(c.content);
        EXPECT_TRUE(page.patterns().empty());
        std::vector<std::string> messages;
        // Only the message texts are compared, in the order they were reported.
        for (const RunRecord& record : page.file.records())
            messages.push_back(record.message);
        EXPECT_EQ(messages, c.messages);
        // Without this check the loop below would also pass on a page that painted nothing.
        ASSERT_FALSE(page.paths().empty());
        for (const core::PaintPath& path : page.paths())
            EXPECT_EQ(path.fill_color, c.fill);
    }
}

// Fills with S twice, once on the page and once inside the form, to show which space the pattern's
// matrix starts from. The form has no /Resources and finds S in its caller's table.
TEST(PatternFill, AShadingPatternPaintsItsShadingInsideTheFilledArea) {
    PatternPage page;
    page.file.run.graphics.state.fill_alpha = 0.2;
    // The 50 by 50 clip is set before the scaling, and the square is filled under a CTM that
    // doubles it to 20 by 20 in page space. At Do the CTM is a scale of 2 with offset (6, 8), from
    // 2 * 3 and 2 * 4.
    page.file.interpret("0 0 50 50 re W n /Pattern cs /S scn 2 0 0 2 0 0 cm 0 0 10 10 re f* 1 0 0 1 3 4 cm /F Do");
    const std::vector<core::PaintShading>& shadings = page.file.run.output.paint_shadings;
    ASSERT_EQ(shadings.size(), 2u);
    const auto* axial = std::get_if<core::AxialShading>(&shadings[0].kind.value);
    ASSERT_NE(axial, nullptr);
    EXPECT_EQ(axial->samples.front(), (core::Color{255, 0, 0}));
    // Placed by the pattern's matrix from the page's space, whatever the CTM.
    EXPECT_EQ(shadings[0].ctm, (core::Transform{1, 0, 0, 1, 100, 0}));
    EXPECT_EQ(shadings[0].alpha, 51);
    EXPECT_EQ(shadings[0].z_index, 1u);
    // The clip in force, then the filled area in page space with its rule.
    ASSERT_EQ(shadings[0].active_clips.size(), 2u);
    EXPECT_EQ(shadings[0].active_clips[1],
              (core::ClipPath{{{{0, 0}, {20, 0}, {20, 20}, {0, 20}, {0, 0}}}, core::ClipFillRule::EvenOdd}));
    // Inside a form, from the form's space: its matrix after the CTM at Do.
    EXPECT_EQ(shadings[1].ctm, (core::Transform{2, 0, 0, 2, 216, 18}));
    ASSERT_FALSE(shadings[1].active_clips.empty());
    EXPECT_EQ(shadings[1].active_clips.back().subpaths,
              (std::vector<core::Subpath>{{{16, 18}, {18, 18}, {18, 20}, {16, 20}, {16, 18}}}));
    // The shading took the fills: no flat paint path, nothing reported.
    EXPECT_TRUE(page.paths().empty());
    EXPECT_EQ(page.file.records(), std::vector<RunRecord>{});
}

// The colour is stored in the pattern record and not in the cell, which lets a blue fill and a
// black stroke share one cell.
TEST(PatternFill, AnUncolouredCellTakesTheColourThatSelectedIt) {
    PatternPage page;
    page.file.interpret("0 0 1 rg /Pattern cs /U scn 0 0 1 1 re f /Pattern CS /U SCN 5 w 0 0 m 9 0 l S");
    ASSERT_EQ(page.patterns().size(), 2u);
    // Choosing the /Pattern colour space does not discard the blue set before it; that blue
    // becomes both the cell colour and the fallback.
    EXPECT_EQ(page.patterns()[0].cell_color, (core::Color{0, 0, 255}));
    EXPECT_EQ(page.patterns()[0].fallback_color, (core::Color{0, 0, 255}));
    // The stroke's colour: none was given, so the initial black.
    EXPECT_EQ(page.patterns()[1].cell_color, (core::Color{0, 0, 0}));
    // One pattern object, one cell for the page.
    ASSERT_NE(page.patterns()[0].cell, nullptr);
    EXPECT_EQ(page.patterns()[0].cell, page.patterns()[1].cell);
    EXPECT_TRUE(page.paths().empty());
}

// A pattern that is already being run, directly or through another one, is not started again; the
// inner fill goes flat instead. Without this the first two patterns would recurse without end.
TEST(PatternFill, CellsAreRunOncePerPatternWithinTheirGuards) {
    const std::string cell = "/PatternType 1 /PaintType 1 /BBox [0 0 10 10] /XStep 10 /YStep 10 ";
    // 2: fills with itself; 3 fills with 4, which fills with 3; 5: a plain
    // cell.
    ObjectRun file({stream_object("/Pattern cs /Me scn 0 0 5 5 re f 1 0 0 rg 0 0 1 1 re f",
                                  cell + "/Resources << /Pattern << /Me 2 0 R >> >>"),
                    stream_object("/Pattern cs /B scn 0 0 5 5 re f", cell + "/Resources << /Pattern << /B 4 0 R >> >>"),
                    stream_object("/Pattern cs /A scn 0 0 5 5 re f", cell + "/Resources << /Pattern << /A 3 0 R >> >>"),
                    stream_object(tile_content, cell)});
    file.run.resources.pattern_resources["Me"] = PdfObject{ObjRef{2, 0}};
    file.run.resources.pattern_resources["A"] = PdfObject{ObjRef{3, 0}};
    file.run.resources.pattern_resources["Plain"] = PdfObject{ObjRef{5, 0}};
    // The page fills with Me, A and Plain, and with Plain once more, which gives the four records
    // below. B is not in the page's table and is reached through the /Resources of A's cell.
    file.interpret("/Pattern cs /Me scn 0 0 1 1 re f /A scn 0 0 1 1 re f /Plain scn 0 0 1 1 re f 0 0 2 2 re f");
    const std::vector<core::PaintPattern>& patterns = file.run.output.paint_patterns;
    ASSERT_EQ(patterns.size(), 4u);
    // The self-filling cell's own fill with itself is flat, in the cell's
    // fill colour at that point.
    ASSERT_NE(patterns[0].cell, nullptr);
    EXPECT_TRUE(patterns[0].cell->patterns.empty());
    // Two paths: the flat fill that replaced the self-reference, and the square painted after 1 0
    // 0 rg. The first is black because the red is set after it.
    ASSERT_EQ(patterns[0].cell->paths.size(), 2u);
    EXPECT_EQ(patterns[0].cell->paths[0].fill_color, (core::Color{0, 0, 0}));
    // A through B back to A: B's cell holds a flat fill.
    ASSERT_NE(patterns[1].cell, nullptr);
    ASSERT_EQ(patterns[1].cell->patterns.size(), 1u);
    ASSERT_NE(patterns[1].cell->patterns[0].cell, nullptr);
    EXPECT_TRUE(patterns[1].cell->patterns[0].cell->patterns.empty());
    EXPECT_EQ(patterns[1].cell->patterns[0].cell->paths.size(), 1u);
    // Two fills with one pattern share its cell.
    ASSERT_NE(patterns[2].cell, nullptr);
    EXPECT_EQ(patterns[2].cell, patterns[3].cell);
    // Breaking a cycle is silent: the flat fill is its only trace.
    EXPECT_EQ(file.records(), std::vector<RunRecord>{});
    // The guards must be back at rest after the run. An entry left among the running cells, or a
    // depth not counted back down, would affect later fills.
    EXPECT_TRUE(file.run.pattern_cells.running.empty());
    EXPECT_EQ(file.run.pattern_cells.depth, 0u);
}

// A cell painting a path and then a 2x2 RGB inline image: the image is the
// cell's own, in pattern space after the path, never the page's, and it
// counts against the page's image limits.
TEST(PatternFill, ACellKeepsItsImagesUnderThePageImageLimits) {
    struct Case {
        const char* what;
        core::ImageSamples samples;
        std::uint64_t images_before;  // what the page's cells already hold
        std::size_t kept;
    };
    // The counter is preset to the limit in the last case, which saves painting that many images.
    // In the cases that keep no image, the cell and its path must still be there.
    const Case cases[] = {
        {"samples kept", core::ImageSamples::Kept, 0, 1},
        {"samples not kept", core::ImageSamples::FormatOnly, 0, 0},
        {"the page's image count spent", core::ImageSamples::Kept, limits::max_images_per_run, 0},
    };
    // Two by two pixels of three one-byte components are 12 bytes, exactly the letters a to l.
    const std::string image = "BI /W 2 /H 2 /CS /RGB /BPC 8 ID abcdefghijkl EI";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ObjectRun file({stream_object("0 g 0 0 5 5 re f q 10 0 0 10 0 0 cm " + image + " Q", tile_entries)});
        file.run.resources.pattern_resources["P"] = PdfObject{ObjRef{2, 0}};
        file.run.collect.image_samples = c.samples;
        file.run.output.images_in_cells = c.images_before;
        // Filling with the pattern is what runs the cell, and so what reads the inline image.
        file.interpret("/Pattern cs /P scn 0 0 1 1 re f");
        ASSERT_EQ(file.run.output.paint_patterns.size(), 1u);
        ASSERT_NE(file.run.output.paint_patterns[0].cell, nullptr);
        const core::PatternCell& cell = *file.run.output.paint_patterns[0].cell;
        EXPECT_TRUE(file.run.output.images.empty());
        // The counter moves by the images actually kept, so a refused image does not use up the
        // limit.
        EXPECT_EQ(file.run.output.images_in_cells, c.images_before + c.kept);
        ASSERT_EQ(cell.image_placements.size(), c.kept);
        ASSERT_EQ(cell.images.size(), c.kept);
        if (c.kept == 0)
            continue;
        const core::ImagePlacement& placement = cell.image_placements[0];
        // The index points into the cell's own image list and not the page's, which is empty.
        EXPECT_EQ(placement.asset_index, 0u);
        EXPECT_EQ(placement.ctm, (core::Transform{10, 0, 0, 10, 0, 0}));
        // An image fills the unit square, so scaling by 10 gives a box from (0, 0) to (10, 10).
        EXPECT_EQ(placement.bbox, (core::BoundingBox{0, 0, 10, 10}));
        ASSERT_EQ(cell.paths.size(), 1u);
        EXPECT_GT(placement.z_index, cell.paths[0].z_index);
        EXPECT_EQ(cell.images[0].data, bytes_of("abcdefghijkl"));
        EXPECT_EQ(cell.images[0].width, 2u);
        // The image's bytes are added to the run's total even though the image itself is stored in
        // the cell.
        EXPECT_EQ(file.run.output.image_bytes, 12u);
    }
}

// By plain count the page has four operators and the tile three, seven in all and under the budget
// of ten. The cell is refused all the same, so its charge is more than its number of operators.
TEST(PatternFill, ACellCostsTheOperatorBudget) {
    PatternPage page;
    page.file.run.guards.operator_budget = 10;
    page.file.interpret("/Pattern cs /P1 scn 0 0 1 1 re f");
    // Refused, the cell leaves the flat fill.
    EXPECT_TRUE(page.patterns().empty());
    EXPECT_EQ(page.paths().size(), 1u);
}

// A pattern stroke is recorded as the path's segments with its line style and CTM, and is not
// turned into a filled outline here. The second stroke runs under the same cm and width as the
// first.
TEST(PatternStroke, TheStrokeOutlineIsThePaintedArea) {
    PatternPage page;
    page.file.interpret("/Pattern CS /S SCN 4 w 1 0 0 1 3 4 cm 0 0 m 10 0 l S /P1 SCN 0 0 m 0 10 l S");
    // The shading pattern: a shading under the clip in force only, painting
    // the stroke of the path.
    const std::vector<core::PaintShading>& shadings = page.file.run.output.paint_shadings;
    ASSERT_EQ(shadings.size(), 1u);
    // The content sets no clip, and the stroked area is held in stroke_area, so the clip list
    // stays empty. A pattern fill adds its area to that list instead.
    EXPECT_TRUE(shadings[0].active_clips.empty());
    ASSERT_TRUE(shadings[0].stroke_area.has_value());
    EXPECT_EQ(shadings[0].stroke_area->segments.size(), 2u);
    EXPECT_EQ(shadings[0].stroke_area->style.line_width, 4.0f);
    EXPECT_EQ(shadings[0].stroke_area->ctm, (core::Transform{1, 0, 0, 1, 3, 4}));
    // The tiling pattern: a pattern record with its cell and the stroke.
    ASSERT_EQ(page.patterns().size(), 1u);
    ASSERT_TRUE(page.patterns()[0].stroke_area.has_value());
    EXPECT_NE(page.patterns()[0].cell, nullptr);
    EXPECT_TRUE(page.paths().empty());
}

// The mirror of the fill test: the stroke goes to the pattern and a fill stays an ordinary path,
// so after B the path record has a fill colour and no stroke.
TEST(PatternStroke, WhichOperatorsMakeWhichRecords) {
    struct Case {
        const char* content;
        std::size_t patterns;
        std::size_t paths;
        bool path_filled;
        bool path_stroked;
    };
    const Case cases[] = {
        {"0 0 10 10 re S", 1, 0, false, false},
        // A flat fill goes first as a path of its own, then the stroke.
        {"0 0 10 10 re B", 1, 1, true, false},
        {"0 0 10 10 re f", 0, 1, true, false},
        // RG ends the stroke pattern.
        {"0 0 1 RG 0 0 10 10 re S", 0, 1, false, true},
        // A pattern the table lacks strokes flat.
        {"/Nope SCN 0 0 10 10 re S", 0, 1, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        PatternPage page;
        page.file.interpret(std::string("/Pattern CS /P1 SCN ") + c.content);
        EXPECT_EQ(page.patterns().size(), c.patterns);
        ASSERT_EQ(page.paths().size(), c.paths);
        if (c.paths == 1) {
            EXPECT_EQ(page.paths()[0].fill_color.has_value(), c.path_filled);
            EXPECT_EQ(page.paths()[0].stroke.has_value(), c.path_stroked);
        }
    }
}

// Paint paths, shadings and patterns take their z index from the run's one
// paint order, in the order the content paints them.
TEST(PatternFill, PaintRecordsShareOneOrder) {
    PatternPage page;
    // An integer is not a shading, yet each sh still leaves a shading record and takes its place
    // in the order.
    page.file.run.resources.shading_resources["Sh"] = PdfObject{PdfInteger{0}};
    // The paint order is the stroke 1, the pattern fill 2, the first sh 3, then B with its pattern
    // 4 and its stroke 5, and the last sh 6.
    page.file.interpret("0 0 m 5 5 l S /Pattern cs /P1 scn 0 0 1 1 re f /Sh sh 0 0 1 1 re B /Sh sh");
    ASSERT_EQ(page.paths().size(), 2u);
    ASSERT_EQ(page.patterns().size(), 2u);
    ASSERT_EQ(page.file.run.output.paint_shadings.size(), 2u);
    EXPECT_EQ(page.paths()[0].z_index, 1u);
    EXPECT_EQ(page.patterns()[0].z_index, 2u);
    EXPECT_EQ(page.file.run.output.paint_shadings[0].z_index, 3u);
    // B: the pattern first, then the stroke over it, with the path items.
    EXPECT_EQ(page.patterns()[1].z_index, 4u);
    EXPECT_EQ(page.paths()[1].z_index, 5u);
    ASSERT_FALSE(page.file.run.output.path_items.empty());
    // The path item of B shares the z index of its stroke, not that of the pattern painted under
    // it.
    EXPECT_EQ(page.file.run.output.path_items.back().shape.z_index, 5u);
    EXPECT_EQ(page.file.run.output.paint_shadings[1].z_index, 6u);
}

TEST(PatternFill, TileContentCountsAgainstThePageBudget) {
    PatternPage page;
    // The limit is 2 * 21 + 1 = 43 bytes. Two fills use 42; a third would need 63 and is refused.
    // Each fill is charged for the tile's content, even though all four use the same pattern.
    page.file.run.guards.page.pattern_bytes.limit = 2 * tile_content.size() + 1;
    page.file.interpret("/Pattern cs /P1 scn 0 0 1 1 re f 0 0 2 2 re f 0 0 3 3 re f 0 0 4 4 re f");
    EXPECT_EQ(page.patterns().size(), 2u);
    // The fills past the budget are flat.
    EXPECT_EQ(page.paths().size(), 2u);
    // Two fills are refused but a single record is expected: the limit is reported once.
    EXPECT_EQ(page.file.records(), (std::vector<RunRecord>{run_warning_record(
                                       "pattern tile content exceeded page limit (43), dropping further pattern fills",
                                       PdfWarningKind::ResourceLimit)}));
}

// A form's own /Resources bring their pattern table for the form's run; a
// form without /Resources fills from its caller's.
TEST(PatternFill, FormsSwapThePatternTable) {
    const std::string fill = "/Pattern cs /P1 scn 0 0 1 1 re f";
    const std::string form = "/Type /XObject /Subtype /Form /BBox [0 0 10 10] ";
    // Object 2 is the red tile, 3 to 5 are the forms and 6 is the green tile. Two forms bring
    // /Resources, but only the first of them has a /Pattern entry.
    ObjectRun file({stream_object(tile_content, tile_entries),
                    stream_object(fill, form + "/Resources << /Pattern << /P1 6 0 R >> >>"),
                    stream_object(fill, form),
                    stream_object(fill, form + "/Resources << /Font << >> >>"),
                    stream_object("0 1 0 rg 0 0 4 4 re f", tile_entries)});
    file.run.resources.pattern_resources["P1"] = PdfObject{ObjRef{2, 0}};
    file.xobject("Own", 3).xobject("None", 4).xobject("Other", 5);
    // The page's own fill comes last, to show that the caller's table is back in place after the
    // forms have run.
    file.interpret("/Own Do /None Do /Other Do " + fill);

    std::vector<core::Color> fallbacks;
    for (const core::PaintPattern& pattern : file.run.output.paint_patterns)
        fallbacks.push_back(*pattern.fallback_color);
    // Green comes from the form with its own table, then red from the form that uses its caller's,
    // then red from the page. The third form has /Resources without patterns, so its fill finds no
    // P1, raises the record below and becomes the one flat path.
    EXPECT_EQ(fallbacks, (std::vector<core::Color>{{0, 255, 0}, {255, 0, 0}, {255, 0, 0}}));
    EXPECT_EQ(file.records(), (std::vector<RunRecord>{run_warning_record(
                                  "scn: Pattern /P1 not found in /Resources /Pattern, falling through to base fill")}));
    ASSERT_EQ(file.run.output.paint_paths.size(), 1u);
}

TEST(PatternFill, OnlyARunCollectingPaintLooksPatternsUp) {
    PatternPage page;
    // With paint off the missing name raises no warning, but both rectangles still become path
    // items.
    page.file.run.collect.paint = false;
    page.file.interpret("/Pattern cs /Nope scn 0 0 1 1 re f /P1 scn 0 0 1 1 re f");
    EXPECT_TRUE(page.patterns().empty());
    EXPECT_EQ(page.file.records(), std::vector<RunRecord>{});
    EXPECT_EQ(page.file.run.output.path_items.size(), 2u);
}

}  // namespace pattern_test
}  // namespace zarn::pdf
