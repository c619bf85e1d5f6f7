/*
 * Runs short content streams through the interpreter and checks the clips that W and W* leave in
 * the graphics state. The checks follow a clip from the path under construction, where it is
 * pending, into the state's list, and on to saved states, path items, paint paths, images and text
 * spans. A second interpret call on the same run carries on from the state the first one left.
 * Comparing addresses shows that a list is shared, where equality shows only equal content.
 */
#include "pdf/src/content/interpreter/path_ops/clip_paths.h"
#include "pdf/src/content/interpreter/path_ops/path_operators.h"
#include "pdf/src/limits.h"
#include "pdf/tests/content/path_test_support.h"
#include "pdf/tests/content/text_run_support.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace zarn::pdf {
namespace clipping_test {

using testing::Collect;
using testing::ContentRun;
using testing::PathRun;
using testing::repeated;
using testing::run_warning_record;
using testing::RunRecord;

using Subpaths = std::vector<std::vector<core::Point>>;

// Control points far from the chord: each curve flattens to 256 points.
constexpr std::string_view two_curves = "1000000 1000000 -1000000 1000000 1 0 c -1000000 1000000 1000000 1000000 0 0 c ";

// The first clip of a run that clips a path of `curves` such curves.
std::string curvy_clip(std::size_t curves) { return "0 0 m " + repeated(two_curves, curves / 2) + "W n"; }

// Expected points are those after the matrix: under 2 0 0 2 1 1 cm, (5, 0) becomes (2 * 5 + 1, 2 *
// 0 + 1) = (11, 1). A rectangle gives four corners without repeating the first, while h after
// lines adds the start point again. The open two-point subpath is kept.
TEST(Clipping, WAndWStarAddAClipAndPaintNothing) {
    struct Case {
        std::string_view content;
        core::ClipPath clip;
    };
    const Case cases[] = {
        {"0 0 10 10 re W n", {{{{0, 0}, {10, 0}, {10, 10}, {0, 10}}}, core::ClipFillRule::NonZero}},
        {"0 0 10 10 re W* n", {{{{0, 0}, {10, 0}, {10, 10}, {0, 10}}}, core::ClipFillRule::EvenOdd}},
        {"2 0 0 2 1 1 cm 0 0 m 5 0 l 5 5 l h 9 9 m 9 8 l W n",
         {{{{1, 1}, {11, 1}, {11, 11}, {1, 1}}, {{19, 19}, {19, 17}}}, core::ClipFillRule::NonZero}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        // Both kinds of output are collected, so finding both empty shows that n painted nothing.
        PathRun content(Collect::PathsAndPaint);
        content.interpret(c.content);
        ASSERT_EQ(content.run.graphics.state.clip_paths.size(), 1u);
        EXPECT_EQ(content.run.graphics.state.clip_paths[0], c.clip);
        EXPECT_TRUE(content.run.output.path_items.empty());
        EXPECT_TRUE(content.run.output.paint_paths.empty());
        EXPECT_EQ(content.run.output.z_counter, 0u);
        EXPECT_TRUE(content.run.path.subpath_ops.empty());
        EXPECT_FALSE(content.run.path.pending_clip);
        EXPECT_TRUE(content.records().empty());
    }
}

// Two points are the least that make a subpath, so an empty path, lone moves and a close with
// nothing open add no entry, and later content is not clipped by them.
TEST(Clipping, PathWithoutAPolylineAddsNoClip) {
    for (std::string_view content_text : {"W n", "5 5 m W n", "5 5 m 6 6 m W n", "h W n"}) {
        SCOPED_TRACE(content_text);
        PathRun content;
        content.interpret(content_text);
        EXPECT_TRUE(content.run.graphics.state.clip_paths.empty());
    }
}

// W marks the path without consuming it: the rectangle must outlive W so that S can still stroke
// it, and the painting operator then clears the mark.
TEST(Clipping, ThePathStaysForThePaintingOperator) {
    PathRun content;
    content.interpret("0 0 10 10 re W");
    EXPECT_TRUE(content.run.path.pending_clip);
    EXPECT_EQ(content.run.path.subpath_ops.size(), 1u);
    content.interpret(" S");
    EXPECT_FALSE(content.run.path.pending_clip);
    EXPECT_EQ(content.shapes(), (std::vector<core::PathShape>{testing::rect_shape(0, 0, 10, 10)}));
}

// The pending mark runs through the same cycle without collection: W sets it and n clears it, so
// it cannot leak into the next path.
TEST(Clipping, NothingIsClippedWhenPathsAreNotCollected) {
    ContentRun content;
    content.interpret("0 0 10 10 re W");
    EXPECT_TRUE(content.run.graphics.state.clip_paths.empty());
    EXPECT_TRUE(content.run.path.pending_clip);
    content.interpret(" n");
    EXPECT_FALSE(content.run.path.pending_clip);
}

// The limit keeps the oldest clips: had the 65th replaced the last entry, entry 63 would start at
// (1, 1) instead of (0, 0).
TEST(Clipping, ASixtyFifthClipIsDroppedSilently) {
    PathRun content;
    content.interpret(repeated("0 0 10 10 re W n ", limits::max_clip_paths));
    ASSERT_EQ(content.run.graphics.state.clip_paths.size(), 64u);
    content.interpret("1 1 2 2 re W n");
    EXPECT_EQ(content.run.graphics.state.clip_paths.size(), 64u);
    EXPECT_EQ(content.run.graphics.state.clip_paths[63].subpaths[0][0], (core::Point{0, 0}));
    EXPECT_TRUE(content.records().empty());
}

TEST(Clipping, SaveAndRestoreShareTheList) {
    PathRun content;
    content.interpret("0 0 10 10 re W n q");
    // This reference reaches into the saved state, which Q removes, so it is read only before Q.
    const ClipPaths& saved = content.run.graphics.saved_states.back().clip_paths;
    // q copied a pointer, not the clips.
    EXPECT_EQ(saved.entries().data(), content.run.graphics.state.clip_paths.entries().data());
    // Kept as an address, so that later checks ask for the same clip object and not an equal copy.
    const core::ClipPath* first = saved.entries()[0].get();

    content.interpret(" 2 2 3 3 re W* n");
    ASSERT_EQ(content.run.graphics.state.clip_paths.size(), 2u);
    // The new list shares the older clip and leaves the saved list alone.
    EXPECT_EQ(content.run.graphics.state.clip_paths.entries()[0].get(), first);
    EXPECT_EQ(content.run.graphics.saved_states.back().clip_paths.size(), 1u);

    content.interpret(" Q");
    ASSERT_EQ(content.run.graphics.state.clip_paths.size(), 1u);
    EXPECT_EQ(content.run.graphics.state.clip_paths.entries()[0].get(), first);
}

TEST(Clipping, ItemsOfOneOperatorShareTheStatesList) {
    PathRun content;
    content.interpret("0 0 10 10 re W n 0 0 m 5 5 l 10 0 l B");
    ASSERT_EQ(content.run.output.path_items.size(), 3u);  // a polygon and two edges
    const auto* shared = content.run.graphics.state.clip_paths.entries().data();
    // With a null address the comparisons below would also pass for lists that hold nothing.
    ASSERT_NE(shared, nullptr);
    for (const PathItem& item : content.run.output.path_items)
        EXPECT_EQ(item.clip_paths.entries().data(), shared);

    // A later clip leaves the items' list as it was.
    content.interpret(" 1 1 2 2 re W n");
    EXPECT_EQ(content.run.output.path_items[0].clip_paths.size(), 1u);
    EXPECT_EQ(content.run.output.path_items[0].clip_paths.entries().data(), shared);
}

TEST(Clipping, CloneIsIndependent) {
    PathRun content;
    content.interpret("0 0 10 10 re W n 0 0 m 1 1 l 2 0 l W* n");
    std::vector<core::ClipPath> copy = clone_clip_paths(content.run.graphics.state.clip_paths);
    ASSERT_EQ(copy.size(), 2u);
    EXPECT_EQ(copy[0], content.run.graphics.state.clip_paths[0]);
    EXPECT_EQ(copy[1], content.run.graphics.state.clip_paths[1]);
    EXPECT_EQ(copy[1].fill_rule, core::ClipFillRule::EvenOdd);
    // Emptying the copy must not reach the state's clip, as it would if only the pointers had been
    // copied.
    copy[0].subpaths.clear();
    EXPECT_EQ(content.run.graphics.state.clip_paths[0].subpaths.size(), 1u);
    EXPECT_TRUE(clone_clip_paths(ClipPaths{}).empty());
}

// Each call of with builds its own entry, so equality cannot come from a shared address. The first
// list keeps its own copy of the square: changing the fill rule afterwards leaves it NonZero, and
// the last comparison differs by that rule alone.
TEST(Clipping, ListsCompareByContent) {
    core::ClipPath square{{{{0, 0}, {1, 0}, {1, 1}}}, core::ClipFillRule::NonZero};
    ClipPaths one = ClipPaths{}.with(square);
    EXPECT_EQ(one, ClipPaths{}.with(square));
    EXPECT_NE(one, ClipPaths{});
    square.fill_rule = core::ClipFillRule::EvenOdd;
    EXPECT_NE(one, ClipPaths{}.with(square));
}

TEST(Clipping, PaintPathsAndImagesShareTheClipListInForce) {
    PathRun content(Collect::PathsAndPaint);
    // This is one continuous stream, so each piece starts from the clips left by those before it.
    // The image is a single 8-bit gray pixel, hence one data byte; the newline after it also ends
    // the hex escape, which would otherwise take in the E of EI.
    content.interpret("0 0 m 5 0 l 0 5 l h f "                     // 0: unclipped
                      "0 0 20 20 re W n 1 1 m 5 1 l 1 5 l h f "    // 1: one clip
                      "1 1 m 6 1 l 1 6 l h S "                     // 2: the same list
                      "q 2 2 8 8 re W n 1 1 m 9 1 l 1 9 l h f Q "  // 3: two clips
                      "0 0 m 9 0 l 0 9 l h W S "                   // 4: stroked under the clip before W
                      "BI /W 1 /H 1 /CS /G /BPC 8 ID \xFF\nEI");  // placed under that W's clip too
    const std::vector<core::PaintPath>& paths = content.run.output.paint_paths;
    ASSERT_EQ(paths.size(), 5u);
    EXPECT_TRUE(paths[0].clip.empty());
    ASSERT_EQ(paths[1].clip.size(), 1u);
    EXPECT_EQ(paths[1].clip[0], (core::ClipPath{{{{0, 0}, {20, 0}, {20, 20}, {0, 20}}}, core::ClipFillRule::NonZero}));
    EXPECT_TRUE(paths[2].clip.same_list(paths[1].clip));
    ASSERT_EQ(paths[3].clip.size(), 2u);
    EXPECT_EQ(paths[3].clip[0], paths[1].clip[0]);
    // Q brought the one-clip list back after path 3, and a clip takes effect only after the
    // operator that paints its path, so S still uses the list of path 1.
    EXPECT_TRUE(paths[4].clip.same_list(paths[1].clip));

    const ClipPaths& state = content.run.graphics.state.clip_paths;
    // The 20 by 20 rectangle and the triangle of path 4 remain; the 8 by 8 clip went with Q.
    ASSERT_EQ(state.size(), 2u);
    ASSERT_EQ(content.run.output.images.size(), 1u);
    EXPECT_TRUE(content.run.output.images[0].clip.same_list(state));
}

TEST(Clipping, SpansHoldTheClipInForce) {
    testing::TextRun t({testing::object(testing::helvetica_font)}, {{"F1", testing::ref(1)}});
    // Clips are gathered only when paths are collected, so without this flag the spans inside q
    // and Q would have no clip to hold.
    t.run.collect.paths = true;
    interpret_content(t.run, "BT /F1 10 Tf (a) Tj ET q 0 0 20 20 re W n BT /F1 10 Tf (b) Tj (c) Tj ET Q "
                             "BT /F1 10 Tf (d) Tj ET");
    const std::vector<PdfTextSpan>& spans = t.run.output.spans;
    ASSERT_EQ(spans.size(), 4u);
    EXPECT_TRUE(spans[0].clip.empty());
    ASSERT_EQ(spans[1].clip.size(), 1u);
    EXPECT_TRUE(spans[2].clip.same_list(spans[1].clip));
    EXPECT_TRUE(spans[3].clip.empty());
}

TEST(Clipping, AClipKeepsAtMostItsPointsWithOneWarningPerRun) {
    PathRun content;
    // 392 curves of 256 points and the start: 100353 points.
    content.interpret(curvy_clip(392));
    ASSERT_EQ(content.run.graphics.state.clip_paths.size(), 1u);
    const core::ClipPath& clip = content.run.graphics.state.clip_paths[0];
    ASSERT_EQ(clip.subpaths.size(), 1u);
    // The 353 points over the limit are lost, but the clip itself is still added.
    EXPECT_EQ(clip.subpaths[0].size(), limits::max_clip_points);
    EXPECT_EQ(content.records(), std::vector<RunRecord>{run_warning_record(
                                     "clip path exceeds 100000 points, truncating", PdfWarningKind::ResourceLimit)});
    // The second clip is cut in the same way, yet the run reports the limit only once.
    content.interpret(curvy_clip(392));
    EXPECT_EQ(content.run.graphics.state.clip_paths.size(), 2u);
    EXPECT_EQ(content.run.graphics.state.clip_paths[1].subpaths[0].size(), limits::max_clip_points);
    EXPECT_EQ(content.messages().size(), 1u);
}

TEST(Clipping, AClipWithinItsPointsIsWhole) {
    PathRun content;
    // The largest count that fits, since 391 curves would give 391 * 256 + 1 = 100097 points. The
    // helper halves its argument, so the count must be even.
    content.interpret(curvy_clip(390));  // 99841 points
    ASSERT_EQ(content.run.graphics.state.clip_paths.size(), 1u);
    EXPECT_EQ(content.run.graphics.state.clip_paths[0].subpaths[0].size(), 390u * 256 + 1);
    EXPECT_TRUE(content.records().empty());
}

}  // namespace clipping_test
}  // namespace zarn::pdf
