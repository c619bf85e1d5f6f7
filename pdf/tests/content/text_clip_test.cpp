#include "pdf/src/content/interpreter/text_clip.h"
#include "pdf/src/content/interpreter/text_operators.h"

#include "core/src/document/text_clip.h"
#include "pdf/tests/content/text_run_support.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace zarn::pdf {
namespace text_clip_test {

using testing::helvetica_font;
using testing::object;
using testing::ref;
using testing::TextRun;

// A run over a file of Helvetica alone, as F1, that collects clips.
struct ClipRun : TextRun {
    ClipRun() : TextRun({object(helvetica_font)}, {{"F1", ref(1)}}) { run.collect.paths = true; }
};

// The texts of the runs a clip holds, or nothing when it holds no text.
std::vector<std::string> clip_texts(const core::ClipPath& clip) {
    std::vector<std::string> texts;
    if (clip.text)
        for (const core::RawSpan& run : clip.text->runs)
            texts.push_back(run.text);
    return texts;
}

TEST(TextClip, TextOfTheClippingModesNarrowsTheClipAtET) {
    struct Case {
        std::string_view content;
        // The texts of each text clip in the state's clip list after the content.
        std::vector<std::vector<std::string>> clips;
    };
    const Case cases[] = {
        {"BT /F1 10 Tf 7 Tr (OK) Tj ET", {{"OK"}}},
        {"BT /F1 10 Tf 4 Tr (A) Tj 5 Tr (B) Tj 6 Tr (C) Tj ET", {{"A", "B", "C"}}},
        // Only what was shown in a clipping mode.
        {"BT /F1 10 Tf 4 Tr (A) Tj 0 Tr (B) Tj 7 Tr [(C) -200 (D)] TJ ET", {{"A", "C", "D"}}},
        // The mode is part of the graphics state, set before BT.
        {"7 Tr BT /F1 10 Tf (A) Tj ET", {{"A"}}},
        // Each text object clips on its own; the clips intersect.
        {"BT /F1 10 Tf 7 Tr (A) Tj ET BT (B) Tj ET", {{"A"}, {"B"}}},
        // Nothing before ET.
        {"BT /F1 10 Tf 7 Tr (A) Tj", {}},
        // A text object that shows no glyph in a clipping mode leaves the
        // clip as it was.
        {"BT /F1 10 Tf 7 Tr ET", {}},
        {"BT /F1 10 Tf 7 Tr () Tj ET", {}},
        {"BT /F1 10 Tf 3 Tr (A) Tj ET", {}},
        // Q restores the clip before the text.
        {"q BT /F1 10 Tf 7 Tr (A) Tj ET Q", {}},
        // BT forgets runs of an unfinished text object.
        {"BT /F1 10 Tf 7 Tr (A) Tj BT 0 Tr (B) Tj ET", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        ClipRun t;
        interpret_content(t.run, c.content);
        const ClipPaths& clips = t.run.graphics.state.clip_paths;
        ASSERT_EQ(clips.size(), c.clips.size());
        for (std::size_t i = 0; i < clips.size(); ++i)
            EXPECT_EQ(clip_texts(clips[i]), c.clips[i]);
    }
}

TEST(TextClip, KeepsTheRunsAsShownWithBoxesForTheirGlyphs) {
    ClipRun t;
    interpret_content(t.run, "BT /F1 10 Tf 0.5 g 7 Tr 20 30 Td (HH) Tj ET");
    ASSERT_EQ(t.run.output.spans.size(), 1u);
    const PdfTextSpan& shown = t.run.output.spans[0];
    EXPECT_TRUE(shown.is_invisible);  // mode 7 paints nothing itself
    ASSERT_EQ(t.run.graphics.state.clip_paths.size(), 1u);
    const core::ClipPath& clip = t.run.graphics.state.clip_paths[0];
    ASSERT_TRUE(clip.text);
    ASSERT_EQ(clip.text->runs.size(), 1u);
    const core::RawSpan& kept = clip.text->runs[0];
    EXPECT_EQ(static_cast<const core::TextRun&>(kept), static_cast<const core::TextRun&>(shown));
    EXPECT_EQ(kept.font_name, core::SharedName(std::string("Helvetica")));
    EXPECT_EQ(kept.font_size, 10);
    // Two H of 722 thousandths at 10 points.
    const double width = 14.44;
    EXPECT_NEAR(kept.bbox.x_min, 20, 1e-9);
    EXPECT_NEAR(kept.bbox.y_min, 30, 1e-9);
    EXPECT_NEAR(kept.bbox.x_max, 20 + width, 1e-9);
    EXPECT_NEAR(kept.bbox.y_max, 40, 1e-9);
    // The subpaths hold the box widened by the size on every side.
    ASSERT_EQ(clip.subpaths.size(), 1u);
    ASSERT_EQ(clip.subpaths[0].size(), 4u);
    EXPECT_NEAR(clip.subpaths[0][0].x, 10, 1e-9);
    EXPECT_NEAR(clip.subpaths[0][0].y, 20, 1e-9);
    EXPECT_NEAR(clip.subpaths[0][2].x, 30 + width, 1e-9);
    EXPECT_NEAR(clip.subpaths[0][2].y, 50, 1e-9);
    EXPECT_EQ(clip.fill_rule, core::ClipFillRule::NonZero);
}

TEST(TextClip, RecordsPaintedAfterETCarryTheTextClip) {
    ClipRun t;
    t.run.collect.paint = true;
    interpret_content(t.run, "q BT /F1 10 Tf 4 Tr (A) Tj ET 0 0 50 50 re f Q 0 0 50 50 re f");
    // Text shown in mode 4 is drawn under the clip before it.
    ASSERT_EQ(t.run.output.spans.size(), 1u);
    EXPECT_FALSE(t.run.output.spans[0].is_invisible);
    EXPECT_TRUE(t.run.output.spans[0].clip.empty());
    ASSERT_EQ(t.run.output.path_items.size(), 2u);
    ASSERT_EQ(t.run.output.path_items[0].clip_paths.size(), 1u);
    EXPECT_EQ(clip_texts(t.run.output.path_items[0].clip_paths[0]), std::vector<std::string>{"A"});
    EXPECT_TRUE(t.run.output.path_items[1].clip_paths.empty());
}

TEST(TextClip, NoClipWhenClipsAreNotCollectedOrTheBudgetIsSpent) {
    {
        SCOPED_TRACE("clips not collected");
        TextRun t({object(helvetica_font)}, {{"F1", ref(1)}});
        interpret_content(t.run, "BT /F1 10 Tf 7 Tr (A) Tj ET");
        EXPECT_TRUE(t.run.graphics.state.clip_paths.empty());
    }
    {
        // A run of two bytes costs 6 points: the first fits, the second
        // does not, and a clip without it would hide its glyphs.
        SCOPED_TRACE("clip points spent");
        ClipRun t;
        PageBudget& budget = t.run.guards.page.clip_points;
        budget.used = budget.limit - 8;
        interpret_content(t.run, "BT /F1 10 Tf 7 Tr (AB) Tj (CD) Tj ET");
        EXPECT_TRUE(t.run.graphics.state.clip_paths.empty());
        EXPECT_TRUE(budget.spent());
        std::vector<std::string> limits_reported;
        for (const auto& record : t.sink().records)
            if (record.kind == PdfWarningKind::ResourceLimit)
                limits_reported.push_back(record.message);
        EXPECT_EQ(limits_reported,
                  std::vector<std::string>{"clip points exceeded page limit (1000000), dropping further clips"});
        // The text is still shown, for extraction.
        EXPECT_EQ(t.run.output.spans.size(), 2u);
    }
}

}  // namespace text_clip_test
}  // namespace zarn::pdf
