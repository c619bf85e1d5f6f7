/*
 * Checks how build_paint_list turns the records of one page, plus text runs passed in separately,
 * into a single drawing order: ascending z_index, then rank of kind. It also checks when a shape
 * gives way to a paint path or tiling pattern fill. Tests build a small presentation, reduce the
 * result to ranks with kinds, and compare record pointers where two records share a kind. The last
 * test covers the environment variable that selects PathItems, with a scoped guard so that one
 * case's value does not leak into the next.
 */
#include "render/src/paint_list.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

namespace zarn::render {
namespace paint_list_test {

// Kinds of a list, in order, as their ranks (0 image to 5 text).
std::vector<std::size_t> kinds(const std::vector<PaintItem>& items) {
    // The rank is the index of the variant alternative held in record, so reordering those
    // alternatives changes every expected list below.
    std::vector<std::size_t> out;
    for (const PaintItem& item : items)
        out.push_back(item.record.index());
    return out;
}

// One record of every kind on page 0, each with the given z_index, listed
// in the opposite order of their tie rank where the lists allow it.
core::Presentation one_of_each(std::uint32_t z) {
    // Page indexes keep their default, which the tests rely on being page 0. Text runs are not
    // part of a presentation, so a test that wants rank 5 supplies them itself.
    core::Presentation presentation;
    presentation.patterns.push_back(core::PaintPattern{});
    presentation.shadings.push_back(core::PaintShading{});
    presentation.paint_paths.push_back(core::PaintPath{});
    presentation.shapes.push_back(core::PositionedShape{});
    presentation.image_placements.push_back(core::ImagePlacement{});
    presentation.patterns.back().z_index = z;
    presentation.shadings.back().z_index = z;
    presentation.paint_paths.back().z_index = z;
    presentation.shapes.back().z_index = z;
    presentation.image_placements.back().z_index = z;
    return presentation;
}

TEST(BuildPaintList, EqualZIndexKeepsTheOrderOfKinds) {
    const core::Presentation presentation = one_of_each(7);
    std::vector<core::RawSpan> runs(1);
    runs[0].z_index = 7;
    // The shape shares the paint path's z index, so the path stands for it.
    EXPECT_EQ(kinds(build_paint_list(presentation, 0, runs, PathItems::Listed)),
              (std::vector<std::size_t>{0, 2, 3, 4, 5}));
    // With paths skipped nothing stands for the shape at z 7, so rank 1 comes back where rank 2
    // drops out.
    EXPECT_EQ(kinds(build_paint_list(presentation, 0, runs, PathItems::Skipped)),
              (std::vector<std::size_t>{0, 1, 3, 4, 5}));
}

TEST(BuildPaintList, AShapeIsLeftOutOnlyForAPaintPathOfItsPageAndZIndex) {
    core::Presentation presentation;
    // By z, page 0 gives shapes[2] at 2, paint_paths[0] at 5 and shapes[3] at 6. Both shapes at 5
    // give way to the one path, while the path at z 2 is on page 1 and suppresses nothing here.
    presentation.paint_paths.resize(2);
    presentation.paint_paths[0].z_index = 5;
    presentation.paint_paths[1].z_index = 2;
    presentation.paint_paths[1].page_index = 1;
    presentation.shapes.resize(4);
    presentation.shapes[0].z_index = 5;  // the first path's line
    presentation.shapes[1].z_index = 5;  // and another
    presentation.shapes[2].z_index = 2;  // the second path's z, but on page 0
    presentation.shapes[3].z_index = 6;
    const auto items = build_paint_list(presentation, 0, {}, PathItems::Listed);
    ASSERT_EQ(kinds(items), (std::vector<std::size_t>{1, 2, 1}));
    // Items point at the presentation's own records rather than at copies, so the presentation
    // must outlive the list and its vectors must not reallocate meanwhile.
    EXPECT_EQ(std::get<const core::PositionedShape*>(items[0].record), &presentation.shapes[2]);
    EXPECT_EQ(std::get<const core::PaintPath*>(items[1].record), &presentation.paint_paths[0]);
    EXPECT_EQ(std::get<const core::PositionedShape*>(items[2].record), &presentation.shapes[3]);
}

// A tiling pattern fill's own shape would fill the gaps of its cell flat.
TEST(BuildPaintList, AShapeIsLeftOutForATilingPatternFillOfItsPageAndZIndex) {
    core::Presentation presentation;
    presentation.patterns.resize(3);
    const auto cell = std::make_shared<core::PatternCell>();
    presentation.patterns[0].z_index = 3;
    presentation.patterns[0].cell = cell;
    presentation.patterns[1].z_index = 4;
    presentation.patterns[1].page_index = 1;
    presentation.patterns[1].cell = cell;
    presentation.patterns[2].z_index = 5;  // no cell: it fills flat, as its shape
    presentation.shapes.resize(3);
    presentation.shapes[0].z_index = 3;
    presentation.shapes[1].z_index = 4;  // the second fill's z, but on page 0
    presentation.shapes[2].z_index = 5;
    const auto items = build_paint_list(presentation, 0, {}, PathItems::Listed);
    // At z 3 the pattern replaces shapes[0]; at z 4 only shapes[1] is on this page; at z 5 the
    // pattern without a cell leaves shapes[2] in, and the tie puts rank 1 before rank 4.
    ASSERT_EQ(kinds(items), (std::vector<std::size_t>{4, 1, 1, 4}));
    EXPECT_EQ(std::get<const core::PositionedShape*>(items[1].record), &presentation.shapes[1]);
    EXPECT_EQ(std::get<const core::PositionedShape*>(items[2].record), &presentation.shapes[2]);
}

TEST(BuildPaintList, LowerZIndexDrawsFirstWhateverTheKind) {
    core::Presentation presentation;
    presentation.shapes.resize(2);
    presentation.shapes[0].z_index = 1;
    presentation.shapes[1].z_index = 4;
    std::vector<core::RawSpan> runs(2);
    runs[0].z_index = 0;
    runs[1].z_index = 4;
    const auto items = build_paint_list(presentation, 0, runs, PathItems::Listed);
    // The run at z 0 comes first although text has the highest rank; at z 4 rank decides again, so
    // the shape precedes the run.
    ASSERT_EQ(kinds(items), (std::vector<std::size_t>{5, 1, 1, 5}));
    EXPECT_EQ(std::get<const core::RawSpan*>(items[0].record), &runs[0]);
    EXPECT_EQ(std::get<const core::PositionedShape*>(items[1].record), &presentation.shapes[0]);
    EXPECT_EQ(std::get<const core::PositionedShape*>(items[2].record), &presentation.shapes[1]);
    EXPECT_EQ(std::get<const core::RawSpan*>(items[3].record), &runs[1]);
}

TEST(BuildPaintList, ComparesZIndexAsUnsigned) {
    core::Presentation presentation;
    presentation.shapes.resize(2);
    presentation.shapes[0].z_index = 0x80000000u;  // negative if read as signed
    presentation.shapes[1].z_index = 1;
    const auto items = build_paint_list(presentation, 0, {}, PathItems::Listed);
    ASSERT_EQ(items.size(), 2u);
    // A signed comparison would read 0x80000000 as -2147483648 and put it ahead of 1.
    EXPECT_EQ(items[0].z_index, 1u);
}

TEST(BuildPaintList, TakesOnlyTheRecordsOfThePage) {
    core::Presentation presentation = one_of_each(0);
    presentation.shapes.push_back(core::PositionedShape{});
    presentation.shapes.back().page_index = 1;
    presentation.image_placements.front().page_index = 1;
    const auto on_page_1 = build_paint_list(presentation, 1, {}, PathItems::Listed);
    // The shape on page 1 shares z 0 with the paint path, but that path is on page 0 and so does
    // not replace it. On page 0 the path does replace shapes[0], which leaves ranks 2, 3 and 4.
    EXPECT_EQ(kinds(on_page_1), (std::vector<std::size_t>{0, 1}));
    EXPECT_EQ(std::get<const core::PositionedShape*>(on_page_1[1].record), &presentation.shapes[1]);
    EXPECT_EQ(kinds(build_paint_list(presentation, 0, {}, PathItems::Listed)), (std::vector<std::size_t>{2, 3, 4}));
}

TEST(BuildPaintList, SkippedPathsAreLeftOut) {
    const core::Presentation presentation = one_of_each(0);
    EXPECT_EQ(kinds(build_paint_list(presentation, 0, {}, PathItems::Skipped)), (std::vector<std::size_t>{0, 1, 3, 4}));
}

// Sets or clears ZARN_SKIP_PATHS for one test and puts the old value back.
class SkipPathsVariable {
public:
    explicit SkipPathsVariable(std::optional<std::string> value) {
        // The old value is copied into a string before the variable changes, because the pointer
        // from getenv may not stay valid after setenv or unsetenv.
        if (const char* old = std::getenv("ZARN_SKIP_PATHS"))
            m_old = old;
        if (value)
            setenv("ZARN_SKIP_PATHS", value->c_str(), 1);
        else
            unsetenv("ZARN_SKIP_PATHS");
    }
    ~SkipPathsVariable() {
        if (m_old)
            setenv("ZARN_SKIP_PATHS", m_old->c_str(), 1);
        else
            unsetenv("ZARN_SKIP_PATHS");
    }

private:
    // Empty means the variable was unset, which differs from set to an empty string; the
    // destructor then unsets it instead of writing "".
    std::optional<std::string> m_old;
};

TEST(PathItemsFromEnvironment, OnlyExactlyOneSkipsPaths) {
    struct Case {
        std::optional<std::string> value;
        PathItems items;
    };
    const Case cases[] = {
        {"1", PathItems::Skipped}, {std::nullopt, PathItems::Listed}, {"", PathItems::Listed},
        {"true", PathItems::Listed}, {" 1", PathItems::Listed},        {"1 ", PathItems::Listed},
        {"01", PathItems::Listed},   {"0", PathItems::Listed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.value_or("(unset)"));
        // Must be a named object: a temporary would restore the old value before the call below.
        // It is destroyed at the end of each pass, so every case starts from the original
        // environment.
        SkipPathsVariable variable(c.value);
        EXPECT_EQ(path_items_from_environment(), c.items);
    }
}

}  // namespace paint_list_test
}  // namespace zarn::render
