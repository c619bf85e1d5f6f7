// Paths of a real file against `mutool trace`: the LibreOffice table's
// shaded heading cells and its grid rulings, as path items and paint paths.
#include "pdf/src/content/content_streams.h"
#include "pdf/src/content/interpreter/content_interpreter.h"
#include "pdf/src/content/new_content_interpreter.h"
#include "pdf/src/document/page.h"
#include "pdf/tests/document/document_test_support.h"
#include "pdf/tests/support/poppler_oracles.h"
#include "pdf/tests/support/trace_oracle.h"

#include <gtest/gtest.h>

#include <set>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace zarn::pdf {
namespace path_fixture_test {

using testing::fixture_path;
using testing::read_file;
using testing::TracePath;
using testing::TracePoint;

constexpr double tolerance = 1e-3;  // the trace prints a few decimals

template <class Points>
core::RectShape box_of(const Points& points) {
    double x_min = points[0].x, x_max = points[0].x, y_min = points[0].y, y_max = points[0].y;
    for (const auto& point : points) {
        x_min = std::min(x_min, point.x);
        x_max = std::max(x_max, point.x);
        y_min = std::min(y_min, point.y);
        y_max = std::max(y_max, point.y);
    }
    return {x_min, y_min, x_max - x_min, y_max - y_min};
}

TEST(PathFixture, TableCellsAndRulingsMatchTheTrace) {
    const std::string table = fixture_path("table.pdf");
    auto opened = testing::open_test_document(read_file(table));
    ASSERT_TRUE(opened.document.ok()) << opened.document.error().text();
    PdfDocument& document = opened.document.value();
    auto page = pdf_page_handle(document, 0);
    ASSERT_TRUE(page.ok()) << page.error().text();
    auto resources = inherited_resources(*page.value().resolver, page.value());
    ASSERT_TRUE(resources.ok()) << resources.error().text();
    auto content = load_page_contents(*page.value().resolver, page.value().dict, 0);
    ASSERT_TRUE(content.ok()) << content.error().text();
    ContentInterpreter run = new_content_interpreter(resources.value(), *page.value().resolver, document.diagnostics, 0);
    run.collect.paths = true;
    run.collect.paint = true;
    interpret_content(run, content.value().parts);

    // The trace lists the painted paths in content order, one item each: a
    // filled cell is a rectangle, a ruling one stroked segment.
    const std::vector<TracePath> trace = testing::read_trace("table");
    ASSERT_EQ(trace.size(), 14u);
    ASSERT_EQ(run.output.path_items.size(), trace.size());
    for (std::size_t i = 0; i < trace.size(); ++i) {
        SCOPED_TRACE("path " + std::to_string(i));
        const TracePath& expected = trace[i];
        const PathItem& item = run.output.path_items[i];
        ASSERT_EQ(expected.subpaths.size(), 1u);
        const std::vector<TracePoint>& points = expected.subpaths[0];
        EXPECT_EQ(item.shape.stroked, expected.stroke);
        EXPECT_EQ(item.shape.filled, !expected.stroke);
        const core::Color color{expected.color[0], expected.color[1], expected.color[2]};
        EXPECT_EQ(expected.stroke ? item.shape.stroke_color : item.shape.fill_color, color);
        if (expected.stroke) {
            const auto* line = std::get_if<core::LineShape>(&item.shape.kind.value);
            ASSERT_NE(line, nullptr);
            ASSERT_EQ(points.size(), 2u);
            EXPECT_NEAR(line->x1, points[0].x, tolerance);
            EXPECT_NEAR(line->y1, points[0].y, tolerance);
            EXPECT_NEAR(line->x2, points[1].x, tolerance);
            EXPECT_NEAR(line->y2, points[1].y, tolerance);
            EXPECT_NEAR(item.shape.line_width, expected.line_width, tolerance);
        } else {
            const auto* rect = std::get_if<core::RectShape>(&item.shape.kind.value);
            ASSERT_NE(rect, nullptr);
            core::RectShape box = box_of(points);
            EXPECT_NEAR(rect->x, box.x, tolerance);
            EXPECT_NEAR(rect->y, box.y, tolerance);
            EXPECT_NEAR(rect->width, box.width, tolerance);
            EXPECT_NEAR(rect->height, box.height, tolerance);
        }
    }

    // Everything is painted inside the page's even-odd clip, one list shared
    // by every item; the Q that ends the page restores the state without it.
    const ClipPaths& clips = run.output.path_items[0].clip_paths;
    ASSERT_EQ(clips.size(), 1u);
    EXPECT_EQ(clips[0].fill_rule, core::ClipFillRule::EvenOdd);
    ASSERT_EQ(clips[0].subpaths.size(), 1u);
    core::RectShape page_box = box_of(clips[0].subpaths[0]);
    EXPECT_NEAR(page_box.x, 0, tolerance);
    EXPECT_NEAR(page_box.y, 0.028, tolerance);
    EXPECT_NEAR(page_box.width, 611.971, tolerance);
    EXPECT_NEAR(page_box.height, 791.971, tolerance);
    EXPECT_TRUE(run.graphics.state.clip_paths.empty());
    for (const PathItem& item : run.output.path_items)
        EXPECT_EQ(item.clip_paths.entries().data(), clips.entries().data());

    // One paint path per painted path, in order, with the stroke's own width
    // and the fill's rule, in the paint order of its own path items.
    std::set<std::uint32_t> item_orders;
    for (const PathItem& item : run.output.path_items)
        item_orders.insert(item.shape.z_index);
    ASSERT_EQ(run.output.paint_paths.size(), trace.size());
    for (std::size_t i = 0; i < trace.size(); ++i) {
        SCOPED_TRACE("paint path " + std::to_string(i));
        const core::PaintPath& paint = run.output.paint_paths[i];
        EXPECT_TRUE(item_orders.contains(paint.z_index));
        if (i > 0) {
            EXPECT_GT(paint.z_index, run.output.paint_paths[i - 1].z_index);
        }
        EXPECT_EQ(paint.stroke.has_value(), trace[i].stroke);
        EXPECT_EQ(paint.fill_color.has_value(), !trace[i].stroke);
        if (trace[i].stroke) {
            EXPECT_FLOAT_EQ(paint.stroke->line_width, float(trace[i].line_width));
        } else {
            EXPECT_EQ(paint.fill, trace[i].even_odd ? core::FillRule::EvenOdd : core::FillRule::NonZeroWinding);
        }
    }
    EXPECT_EQ(run.output.z_counter, run.output.spans.size() + trace.size());
}

}  // namespace path_fixture_test
}  // namespace zarn::pdf
