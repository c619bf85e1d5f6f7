// The page budgets: one per page run, shared by every form run inside it, so
// that a form drawing a form ten times, and so on, cannot multiply what a
// page keeps. Each case makes one budget small and draws a leaf form 10,000
// times through four levels of forms.
#include "pdf/src/content/interpreter/content_interpreter.h"
#include "pdf/src/limits.h"

#include "pdf/tests/content/content_test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <variant>
#include <vector>

namespace zarn::pdf {
namespace page_budget_test {

using testing::ContentRun;
using testing::MiniPdf;
using testing::RunRecord;

const std::string helvetica = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>";

struct FanOut {
    std::string bytes;
    std::uint32_t font = 0;
    std::uint32_t top = 0;
};

// A leaf form drawn 10^levels times: each level's form draws the one below
// ten times. Every form has F1 among its fonts.
FanOut fan_out_file(int levels, std::string_view leaf_content) {
    MiniPdf pdf;
    FanOut file;
    file.font = pdf.object(helvetica);
    const std::string font = "/Font << /F1 " + std::to_string(file.font) + " 0 R >>";
    const std::string form = "/Type /XObject /Subtype /Form /BBox [0 0 100 100] ";
    file.top = pdf.stream(leaf_content, form + "/Resources << " + font + " >>");
    for (int level = 0; level < levels; ++level)
        file.top = pdf.stream("/N Do /N Do /N Do /N Do /N Do /N Do /N Do /N Do /N Do /N Do",
                              form + "/Resources << " + font + " /XObject << /N " + std::to_string(file.top) +
                                  " 0 R >> >>");
    pdf.xref_table();
    file.bytes = pdf.bytes();
    return file;
}

std::uint64_t glyphs_kept(const ContentInterpreter& run) {
    std::uint64_t count = 0;
    for (const PdfTextSpan& span : run.output.spans)
        count += span.text.size();
    return count;
}

std::uint64_t spans_kept(const ContentInterpreter& run) { return run.output.spans.size(); }

// Points of the distinct clips the path items were painted under.
std::uint64_t clip_points_kept(const ContentInterpreter& run) {
    std::unordered_set<const core::ClipPath*> seen;
    std::uint64_t count = 0;
    for (const PathItem& item : run.output.path_items)
        for (const ClipPaths::Entry& clip : item.clip_paths.entries())
            if (seen.insert(clip.get()).second)
                for (const core::Subpath& subpath : clip->subpaths)
                    count += subpath.size();
    return count;
}

std::uint64_t polygon_points_kept(const ContentInterpreter& run) {
    std::uint64_t count = 0;
    for (const PathItem& item : run.output.path_items)
        if (const auto* polygon = std::get_if<core::PolygonShape>(&item.shape.kind.value))
            for (const core::Subpath& subpath : polygon->subpaths)
                count += subpath.size();
    return count;
}

// Each paint path counts itself, its segments and its dash entries.
std::uint64_t paint_elements_kept(const ContentInterpreter& run) {
    std::uint64_t count = 0;
    for (const core::PaintPath& path : run.output.paint_paths)
        count += 1 + path.segments.size() + (path.stroke ? path.stroke->dash_pattern.size() : 0);
    return count;
}

TEST(PageBudget, NestedFormsShareOneBudgetPerKind) {
    struct Case {
        const char* name;
        std::string leaf;
        PageBudget PageBudgets::*budget;
        std::uint64_t limit;
        std::uint64_t (*kept)(const ContentInterpreter&);
        RunRecord warning;
    };
    const Case cases[] = {
        {"glyphs", "BT /F1 1 Tf (abcdefghij) Tj ET", &PageBudgets::glyphs, 1000, glyphs_kept,
         {core::WarningLevel::Warning, PdfWarningKind::ResourceLimit,
          "glyph count exceeded page limit (1000), dropping further text"}},
        {"spans", "BT /F1 1 Tf (a) Tj ET", &PageBudgets::spans, 50, spans_kept,
         {core::WarningLevel::Warning, PdfWarningKind::InvalidState,
          "span count exceeded limit (50), dropping further text"}},
        // A clip of four points (the closing point repeats the first), and
        // a rectangle painted under it.
        {"clip points", "q 0 0 m 10 0 l 10 10 l h W n 0 0 5 5 re f Q", &PageBudgets::clip_points, 100,
         clip_points_kept,
         {core::WarningLevel::Warning, PdfWarningKind::ResourceLimit,
          "clip points exceeded page limit (100), dropping further clips"}},
        // A filled polygon of five points.
        {"polygon points", "0 0 m 10 0 l 10 10 l 0 10 l h f", &PageBudgets::polygon_points, 100,
         polygon_points_kept,
         {core::WarningLevel::Warning, PdfWarningKind::ResourceLimit,
          "filled path points exceeded page limit (100), dropping further fills"}},
        // A stroked path of two segments with a dash pattern of two.
        {"paint elements", "[2 1] 0 d 0 0 m 10 0 l S", &PageBudgets::paint_elements, 50, paint_elements_kept,
         {core::WarningLevel::Warning, PdfWarningKind::ResourceLimit,
          "paint elements exceeded page limit (50), dropping further paint records"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FanOut file = fan_out_file(4, c.leaf);
        ContentRun content(file.bytes);
        content.font("F1", file.font).xobject("Top", file.top);
        content.run.collect.paths = true;
        content.run.collect.paint = true;
        (content.run.guards.page.*c.budget).limit = c.limit;
        content.interpret("/Top Do");

        // The leaf ran 10,000 times and filled the budget to its end, no
        // further.
        const std::uint64_t kept = c.kept(content.run);
        EXPECT_LE(kept, c.limit);
        EXPECT_GT(kept, c.limit - c.limit / 5);
        // Once, for the whole run.
        const std::vector<RunRecord> records = content.records();
        std::size_t count = 0;
        for (const RunRecord& record : records)
            count += record == c.warning;
        EXPECT_EQ(count, 1u);
        // A form whose output the budget dropped does draw: it is not
        // remembered as drawing nothing, on this page or another.
        EXPECT_TRUE(content.run.forms.empty_forms.empty());
    }
}

// Without a budget spent the same fan-out keeps all it draws: the budgets
// are what held the output back above.
TEST(PageBudget, DefaultBudgetsKeepASmallFanOutWhole) {
    const FanOut file = fan_out_file(3, "BT /F1 1 Tf (abcdefghij) Tj ET 0 0 m 10 0 l 10 10 l h W n 0 0 5 5 re f");
    ContentRun content(file.bytes);
    content.font("F1", file.font).xobject("Top", file.top);
    content.run.collect.paths = true;
    content.interpret("/Top Do");
    EXPECT_EQ(spans_kept(content.run), 1000u);
    EXPECT_EQ(glyphs_kept(content.run), 10'000u);
    EXPECT_EQ(clip_points_kept(content.run), 4'000u);
    for (const RunRecord& record : content.records())
        EXPECT_NE(record.kind, PdfWarningKind::ResourceLimit) << record.message;
}

// The document's budget: the runs of one document (one per page here) share
// it, so a fan-out that each page budget lets through cannot be repeated on
// page after page. The run that spends it stops with one ResourceLimit warning
// naming it, and every later run stops at its first operator.
TEST(DocumentBudget, RunsOfOneDocumentShareIt) {
    struct Case {
        const char* name;
        std::uint64_t ContentBudgetLimits::*limit;
        std::uint64_t value;
        std::string warning;
    };
    const Case cases[] = {
        {"operators", &ContentBudgetLimits::operators, 60'000,
         "the document's budget of 60000 content operators is spent; the rest of the document is not read"},
        {"glyphs", &ContentBudgetLimits::glyphs, 15'000,
         "the document's budget of 15000 glyphs is spent; the rest of the document is not read"},
        {"form runs", &ContentBudgetLimits::form_runs, 1'500,
         "the document's budget of 1500 Form XObject runs is spent; the rest of the document is not read"},
        {"text bytes", &ContentBudgetLimits::text_bytes, 15'000,
         "the document's budget of 15000 bytes of text is spent; the rest of the document is not read"},
    };
    const FanOut file = fan_out_file(3, "BT /F1 1 Tf (abcdefghij) Tj ET");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto budget = std::make_shared<ContentBudget>();
        budget->limits = content_budget_limits(0);
        budget->limits.*c.limit = c.value;
        budget->limits_set = true;
        // A page budget alone keeps each page whole: 1,000 spans of 10
        // glyphs from 1,111 forms.
        std::vector<std::uint64_t> spans;
        std::size_t warnings = 0;
        for (int page = 0; page < 3; ++page) {
            ContentRun content(file.bytes);
            content.font("F1", file.font).xobject("Top", file.top);
            content.run.guards.document = budget;
            content.interpret("/Top Do");
            spans.push_back(spans_kept(content.run));
            for (const RunRecord& record : content.records())
                warnings += record == RunRecord{core::WarningLevel::Warning, PdfWarningKind::ResourceLimit, c.warning};
        }
        EXPECT_EQ(spans[0], 1000u);
        EXPECT_GT(spans[1], 0u);
        EXPECT_LT(spans[1], 1000u);
        EXPECT_EQ(spans[2], 0u);
        EXPECT_EQ(warnings, 1u);
        EXPECT_TRUE(budget->spent);
    }
}

// The limits grow with the file past their floors, up to their caps.
TEST(DocumentBudget, LimitsScaleWithTheFile) {
    const ContentBudgetLimits tiny = content_budget_limits(4'096);
    EXPECT_EQ(tiny.operators, limits::document_operators_floor + 4'096 * limits::document_operators_per_file_byte);
    // A file of a few KB makes at most a few hundred times its size in text.
    EXPECT_LT(tiny.text_bytes, 4'096u * 1'000);
    const ContentBudgetLimits huge = content_budget_limits(UINT64_MAX / 2);
    EXPECT_EQ(huge.operators, limits::max_document_operators);
    EXPECT_EQ(huge.glyphs, limits::max_document_glyphs);
    EXPECT_EQ(huge.form_runs, limits::max_document_form_runs);
    EXPECT_EQ(huge.text_bytes, limits::max_document_text_bytes);
}

}  // namespace page_budget_test
}  // namespace zarn::pdf
