/*
 * Feeds path-building operators to the interpreter and inspects the unfinished path in
 * content.run.path before or after it is painted. The path is recorded twice: subpath_ops serves
 * the path items, while paint_segments, together with subpath_start and current_point, serves the
 * paint paths and is filled only when paint is collected too. The tests fix where the two records
 * agree, where they differ (re, v after h, and the limit on operations), and what clears or spares
 * them.
 */
#include "pdf/src/content/interpreter/path_ops/path_operators.h"
#include "pdf/src/limits.h"
#include "pdf/tests/content/path_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace zarn::pdf {
namespace path_construction_test {

using testing::Collect;
using testing::ContentRun;
using testing::PathRun;
using testing::repeated;
using testing::run_warning_record;
using testing::RunRecord;

using Ops = std::vector<SubpathOp>;
using Segments = std::vector<core::PathSegment>;

TEST(PathConstruction, OperatorsRecordOperationsAndPaintSegments) {
    struct Case {
        std::string_view content;
        Ops ops;
        Segments segments;
    };
    // In these cases the records differ only for re, which is one operation but five segments:
    // from corner 1 2 with size 30 by 40 the sides run through 31 2, 31 42 and 1 42 and are then
    // closed. A curve is accepted even with no point before it.
    const Case cases[] = {
        {"1 2 m 3 4 l", {{core::MoveTo{1, 2}}, {core::LineTo{3, 4}}}, {{core::MoveTo{1, 2}}, {core::LineTo{3, 4}}}},
        {"1 2 3 4 5 6 c", {{core::CurveTo{1, 2, 3, 4, 5, 6}}}, {{core::CurveTo{1, 2, 3, 4, 5, 6}}}},
        // y repeats its end point as the second control point.
        {"1 2 3 4 y", {{core::CurveTo{1, 2, 3, 4, 3, 4}}}, {{core::CurveTo{1, 2, 3, 4, 3, 4}}}},
        // v starts from the current point.
        {"7 8 m 1 2 3 4 v",
         {{core::MoveTo{7, 8}}, {core::CurveTo{7, 8, 1, 2, 3, 4}}},
         {{core::MoveTo{7, 8}}, {core::CurveTo{7, 8, 1, 2, 3, 4}}}},
        // re is one operation, and a closed four-sided subpath when painted.
        {"1 2 30 40 re",
         {{core::RectSegment{1, 2, 30, 40}}},
         {{core::MoveTo{1, 2}},
          {core::LineTo{31, 2}},
          {core::LineTo{31, 42}},
          {core::LineTo{1, 42}},
          {core::ClosePath{}}}},
        {"1 2 m h", {{core::MoveTo{1, 2}}, {core::ClosePath{}}}, {{core::MoveTo{1, 2}}, {core::ClosePath{}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        PathRun content(Collect::PathsAndPaint);
        content.interpret(c.content);
        EXPECT_EQ(content.run.path.subpath_ops, c.ops);
        EXPECT_EQ(content.run.path.paint_segments, c.segments);
        EXPECT_TRUE(content.records().empty());
    }
}

TEST(PathConstruction, CurrentPointFollowsThePathForPaint) {
    struct Case {
        std::string_view content;
        std::optional<core::Point> start;
        std::optional<core::Point> current;
    };
    // Closing moves the current point back to the subpath's start, and re ends at its own corner
    // for the same reason. A line without a move before it sets the current point but no start.
    const Case cases[] = {
        {"", std::nullopt, std::nullopt},
        {"1 2 m", core::Point{1, 2}, core::Point{1, 2}},
        {"1 2 m 3 4 l", core::Point{1, 2}, core::Point{3, 4}},
        {"1 2 m 3 4 5 6 7 8 c", core::Point{1, 2}, core::Point{7, 8}},
        {"1 2 m 3 4 5 6 v", core::Point{1, 2}, core::Point{5, 6}},
        {"1 2 m 3 4 5 6 y", core::Point{1, 2}, core::Point{5, 6}},
        {"1 2 m 3 4 l h", core::Point{1, 2}, core::Point{1, 2}},
        {"1 2 30 40 re", core::Point{1, 2}, core::Point{1, 2}},
        // h without a subpath start leaves the current point alone.
        {"3 4 l h", std::nullopt, core::Point{3, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        PathRun content(Collect::PathsAndPaint);
        content.interpret(c.content);
        EXPECT_EQ(content.run.path.subpath_start, c.start);
        EXPECT_EQ(content.run.path.current_point, c.current);
    }
}

// The first control point of v comes from the operations for the path
// items, and from the current point for the paint segments: after h they
// differ, the operations skipping the ClosePath back to the last end point.
TEST(PathConstruction, VTakesItsFirstControlPoint) {
    struct Case {
        std::string_view content;
        core::CurveTo op;
        core::CurveTo segment;
    };
    // After 5 6 m 7 8 l h the operations still give 7 8, the end of the line, while the current
    // point has gone back to 5 6. Further h operators change neither. A rectangle counts as ending
    // at its corner in both records, and with no earlier point both fall back to 0 0.
    const Case cases[] = {
        {"1 2 3 4 v", {0, 0, 1, 2, 3, 4}, {0, 0, 1, 2, 3, 4}},
        {"5 6 m 7 8 l h 1 2 3 4 v", {7, 8, 1, 2, 3, 4}, {5, 6, 1, 2, 3, 4}},
        {"5 6 m 7 8 l h h h 1 2 3 4 v", {7, 8, 1, 2, 3, 4}, {5, 6, 1, 2, 3, 4}},
        {"5 6 10 10 re 1 2 3 4 v", {5, 6, 1, 2, 3, 4}, {5, 6, 1, 2, 3, 4}},
        {"0 0 m 9 9 8 8 7 7 c 1 2 3 4 v", {7, 7, 1, 2, 3, 4}, {7, 7, 1, 2, 3, 4}},
        {"h 1 2 3 4 v", {0, 0, 1, 2, 3, 4}, {0, 0, 1, 2, 3, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        PathRun content(Collect::PathsAndPaint);
        content.interpret(c.content);
        ASSERT_FALSE(content.run.path.subpath_ops.empty());
        // Only the newest entry is compared, since the operators before v are there just to set up
        // its starting point.
        EXPECT_EQ(content.run.path.subpath_ops.back(), SubpathOp{c.op});
        ASSERT_FALSE(content.run.path.paint_segments.empty());
        EXPECT_EQ(content.run.path.paint_segments.back(), core::PathSegment{c.segment});
    }
}

// A new path starts from (0, 0) again once the previous one is painted.
TEST(PathConstruction, VAfterPaintingStartsFromTheOrigin) {
    PathRun content;
    // If S had left the old operations in place, the curve would start from 7 8.
    content.interpret("5 6 m 7 8 l S 1 2 3 4 v");
    EXPECT_EQ(content.run.path.subpath_ops, (Ops{{core::CurveTo{0, 0, 1, 2, 3, 4}}}));
}

TEST(PathConstruction, WithoutPaintOnlyOperationsAreKept) {
    PathRun content(Collect::Paths);
    content.interpret("1 2 m 3 4 l 0 0 5 5 re h");
    // The move, the line, the rectangle and the close count as one operation each.
    EXPECT_EQ(content.run.path.subpath_ops.size(), 4u);
    EXPECT_TRUE(content.run.path.paint_segments.empty());
    // The start and current point are kept for the paint segments alone, so they stay empty here
    // although a move was read. Code that runs without paint cannot rely on them.
    EXPECT_EQ(content.run.path.subpath_start, std::nullopt);
    EXPECT_EQ(content.run.path.current_point, std::nullopt);
}

TEST(PathConstruction, NothingIsBuiltWhenPathsAreNotCollected) {
    ContentRun content;
    // Paint is switched on to show that it builds nothing by itself while path collection is off.
    content.run.collect.paint = true;
    content.interpret("1 2 m 3 4 l 1 2 3 4 5 6 c 1 2 3 4 v 1 2 3 4 y h 0 0 5 5 re");
    EXPECT_TRUE(content.run.path.subpath_ops.empty());
    EXPECT_TRUE(content.run.path.paint_segments.empty());
    EXPECT_EQ(content.run.path.current_point, std::nullopt);
}

// An operator with too few operands, or with a name, string or array where a number belongs, is
// skipped as a whole: it leaves no partial entry in either record and gives no warning.
TEST(PathConstruction, OperatorsWithoutTheirNumbersAreIgnored) {
    for (std::string_view content_text :
         {"1 m", "/X 2 m", "1 l", "1 (2) l", "1 2 3 4 5 c", "1 2 3 /N 5 6 c", "1 2 3 v", "1 2 3 y", "1 2 3 re",
          "1 2 3 [4] re"}) {
        SCOPED_TRACE(content_text);
        PathRun content(Collect::PathsAndPaint);
        content.interpret(content_text);
        EXPECT_TRUE(content.run.path.subpath_ops.empty());
        EXPECT_TRUE(content.run.path.paint_segments.empty());
        EXPECT_TRUE(content.records().empty());
    }
}

// The path is not part of the graphics state: q and Q leave it alone.
TEST(PathConstruction, PathSurvivesSaveAndRestore) {
    PathRun content(Collect::PathsAndPaint);
    // Q undoes the width and the shift by 5 5 before S runs, so the line comes out at its original
    // place. Only the path itself has to last through the pair.
    content.interpret("0 0 m 10 0 l q 2 w 1 0 0 1 5 5 cm Q S");
    ASSERT_EQ(content.run.output.path_items.size(), 1u);
    EXPECT_EQ(content.run.output.path_items[0].shape.kind, testing::line_shape(0, 0, 10, 0));
    ASSERT_EQ(content.run.output.paint_paths.size(), 1u);
    EXPECT_EQ(content.run.output.paint_paths[0].segments, (Segments{{core::MoveTo{0, 0}}, {core::LineTo{10, 0}}}));
}

TEST(PathConstruction, OperationsStopAtTheLimitWithOneWarning) {
    PathRun content(Collect::PathsAndPaint);
    // The move and the lines come to six more than the limit, and the move takes one of the
    // places.
    content.interpret("0 0 m").interpret(repeated("1 1 l ", limits::max_subpath_ops + 5));
    EXPECT_EQ(content.run.path.subpath_ops.size(), limits::max_subpath_ops);
    // The presentation path has no limit of its own.
    EXPECT_EQ(content.run.path.paint_segments.size(), limits::max_subpath_ops + 6);
    // The next path is limited again, without a second warning.
    content.interpret("n 0 0 m").interpret(repeated("1 1 l ", limits::max_subpath_ops));
    // One move and a full limit of lines is one too many, so the last line is dropped. The n
    // before them emptied the path; without that, none of the new operations would have fitted.
    EXPECT_EQ(content.run.path.subpath_ops.size(), limits::max_subpath_ops);
    EXPECT_EQ(content.records(),
              std::vector<RunRecord>{
                  run_warning_record("subpath op count exceeded limit (100000), dropping further ops")});
    EXPECT_EQ(content.messages().size(), 1u);  // with the run's page and no offset
}

}  // namespace path_construction_test
}  // namespace zarn::pdf
