/*
 * Checks how a nested run borrows a caller's ContentInterpreter in place and gives it back. One
 * helper fills the caller with recognisable values, another overwrites named and shared state
 * alike, and the tests call the second inside a scope that holds a NestedRun. While that object
 * lives, the parts set in NestedRunParts stand in for the caller's; when it is destroyed at the
 * closing brace, the caller's values return. Parts left unset remain the caller's own, so changes
 * to them outlast the scope.
 */
#include "pdf/src/content/interpreter/nested_run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zarn::pdf {
namespace nested_run_test {

// A caller with something of its own in every part a nested run can name.
ContentInterpreter caller_run() {
    ContentInterpreter run;
    run.text.in_text_object = true;
    run.text.text_matrix = {2, 0, 0, 2, 10, 20};
    run.marked.depth = 1;
    run.marked.mcid_stack = {7};
    run.marked.actual_text_stack = {ActualTextEntry{"caller", false}};
    run.graphics.state.line_width = 3;
    // Two saved states here against one in the nested graphics part below, so the size alone tells
    // whose stack is in place.
    run.graphics.saved_states.resize(2);
    run.collect.paths = true;
    run.output.spans.emplace_back().text = "caller";
    run.resources.named.fonts = {{"F1", ObjRef{1, 0}}};
    run.resources.color_spaces.references = {{"CS1", ObjRef{2, 0}}};
    return run;
}

// What a nested run may leave behind, in the parts it names and in the
// ones it shares.
void scribble(ContentInterpreter& run) {
    // Flips rather than sets, so the value changes whatever it was: a shared text part goes from
    // the caller's true to false.
    run.text.in_text_object = !run.text.in_text_object;
    run.text.text_matrix.e = 99;
    run.marked.depth += 5;
    run.marked.mcid_stack.push_back(8);
    run.graphics.state.line_width = 9;
    run.graphics.saved_states.clear();
    run.collect.paths = !run.collect.paths;
    run.output.spans.emplace_back().text = "nested";
    run.output.path_items.emplace_back();
    run.output.z_counter += 1;
    run.resources.named.fonts["F9"] = ObjRef{9, 0};
    run.resources.color_spaces.references["CS9"] = ObjRef{9, 0};
    run.guards.form_depth += 1;
}

std::vector<std::string> span_texts(const ContentInterpreter& run) {
    std::vector<std::string> texts;
    for (const PdfTextSpan& span : run.output.spans)
        texts.push_back(span.text);
    return texts;
}

TEST(NestedRun, NamedPartsAreTheNestedRunsAndComeBackWhole) {
    ContentInterpreter run = caller_run();
    {
        NestedRunParts parts;
        // An emplace() without arguments engages the optional with default-made content, so this
        // part starts afresh instead of staying shared.
        parts.text.emplace();
        parts.marked.emplace();
        // Copied from the caller before the guard takes over, so line width 3 carries in while the
        // saved stack holds a single entry.
        parts.graphics = GraphicsStack{run.graphics.state, {run.graphics.state}};
        // A copy with one switch changed: paths stays on inside, images goes off, and the caller's
        // images must be on again afterwards.
        parts.collect = run.collect;
        parts.collect->images = false;
        parts.spans.emplace();
        parts.named_resources = NamedResourceRefs{{{"F2", ObjRef{3, 0}}}, {}, {}, {}, {}, {}};
        parts.color_spaces = ColorSpaceTables{{{"CS2", ObjRef{4, 0}}}, {"P2"}};
        // Must be a named local: a temporary would be destroyed at the end of this statement,
        // putting the caller's parts back before the checks.
        NestedRun nested(run, std::move(parts));

        EXPECT_FALSE(run.text.in_text_object);
        EXPECT_EQ(run.text.text_matrix, core::identity_transform);
        EXPECT_EQ(run.marked.depth, 0u);
        EXPECT_TRUE(run.marked.mcid_stack.empty() && run.marked.actual_text_stack.empty());
        EXPECT_EQ(run.graphics.state.line_width, 3);
        EXPECT_EQ(run.graphics.saved_states.size(), 1u);
        EXPECT_FALSE(run.collect.images);
        EXPECT_TRUE(run.collect.paths);
        EXPECT_TRUE(run.output.spans.empty());
        EXPECT_EQ(run.resources.named.fonts, (ResourceRefs{{"F2", ObjRef{3, 0}}}));
        EXPECT_EQ(run.resources.color_spaces.direct_patterns, (std::unordered_set<std::string>{"P2"}));
        scribble(run);
    }
    // The caller's own values, untouched by the scribbles.
    EXPECT_TRUE(run.text.in_text_object);
    EXPECT_EQ(run.text.text_matrix, (core::Transform{2, 0, 0, 2, 10, 20}));
    EXPECT_EQ(run.marked.depth, 1u);
    EXPECT_EQ(run.marked.mcid_stack, (std::vector<std::optional<std::uint32_t>>{7}));
    ASSERT_EQ(run.marked.actual_text_stack.size(), 1u);
    EXPECT_EQ(run.marked.actual_text_stack[0].text, "caller");
    EXPECT_EQ(run.graphics.state.line_width, 3);
    EXPECT_EQ(run.graphics.saved_states.size(), 2u);
    EXPECT_TRUE(run.collect.paths);
    EXPECT_TRUE(run.collect.images);
    EXPECT_EQ(span_texts(run), (std::vector<std::string>{"caller"}));
    EXPECT_EQ(run.resources.named.fonts, (ResourceRefs{{"F1", ObjRef{1, 0}}}));
    EXPECT_EQ(run.resources.color_spaces.references, (ResourceRefs{{"CS1", ObjRef{2, 0}}}));
    EXPECT_TRUE(run.resources.color_spaces.direct_patterns.empty());
    // What no nested run sets aside keeps what the nested run did.
    EXPECT_EQ(run.output.path_items.size(), 1u);
    EXPECT_EQ(run.output.z_counter, 1u);
    EXPECT_EQ(run.guards.form_depth, 1u);
}

TEST(NestedRun, PartsNotNamedAreShared) {
    ContentInterpreter run = caller_run();
    {
        NestedRun nested(run, NestedRunParts{});
        scribble(run);
    }
    EXPECT_FALSE(run.text.in_text_object);
    EXPECT_EQ(run.text.text_matrix.e, 99);
    // The caller's 1 plus the 5 from scribble; in the test above that 5 went onto the nested run's
    // own 0 and was discarded.
    EXPECT_EQ(run.marked.depth, 6u);
    EXPECT_EQ(run.graphics.state.line_width, 9);
    EXPECT_TRUE(run.graphics.saved_states.empty());
    EXPECT_FALSE(run.collect.paths);
    EXPECT_EQ(span_texts(run), (std::vector<std::string>{"caller", "nested"}));
    EXPECT_TRUE(run.resources.named.fonts.contains("F9"));
    EXPECT_TRUE(run.resources.color_spaces.references.contains("CS9"));
}

}  // namespace nested_run_test
}  // namespace zarn::pdf
