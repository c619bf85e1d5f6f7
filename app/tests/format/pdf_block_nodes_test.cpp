/*
 * Checks how the spans of a PDF text line become text inlines and how their page, box and styling
 * reach the optional presentation overlays. Each test sets up a document and a PageNodeContext by
 * hand, calls the overlay setters or collect_line_inlines, and reads the results back from the
 * inlines, the overlays and the document's next_node_id. A context works on the caller's document
 * and presentation, so contexts made in turn over one document go on from the identifiers already
 * taken. Identifiers tie the two sides together: an overlay entry is found under the id of its
 * inline.
 */
#include "app/src/format/pdf/block_nodes.h"

#include "core/src/limits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::app {
namespace pdf_block_nodes_test {

// NaN is unequal to itself, so a result that should be NaN has to be tested with std::isnan and
// not with EXPECT_EQ.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// Fields not passed here keep the defaults of TextSpan; tests that need a style, colour or font
// name set it on the returned span.
core::TextSpan span_at(std::string text, double x, double y, double width, double size) {
    core::TextSpan span;
    span.text = std::move(text);
    span.x = x;
    span.y = y;
    span.width = width;
    span.font_size = size;
    return span;
}

// std::get throws if the node holds another kind of inline, which fails the test. The reference
// points into the node, so the result that owns the node must outlive it.
const core::TextInline& text_of(const core::Inline& node) { return std::get<core::TextInline>(node.value); }

TEST(OverlaySetters, StoreUnderPresentationAndWarnWhenRefused) {
    core::Document document = core::new_document();
    core::Presentation presentation;
    core::DiagnosticsCollector sink;
    // The 4 is the page that set_page_assignment stores: the setter itself is given a node id and
    // no page.
    PageNodeContext context{document, &presentation, &sink, 4};

    // Nothing in the document has the id 7. The setters store under the id they are given without
    // needing such a node.
    set_page_assignment(context, 7);
    set_geometry(context, 7, core::BoundingBox{1, 2, 3, 4});
    set_text_styling(context, 7, core::TextStyling{"F1", 9.0, std::nullopt, std::nullopt, std::nullopt});
    ASSERT_NE(presentation.page_assignments.get(7), nullptr);
    EXPECT_EQ(*presentation.page_assignments.get(7), 4u);
    ASSERT_NE(presentation.geometry.get(7), nullptr);
    EXPECT_EQ(*presentation.geometry.get(7), (core::BoundingBox{1, 2, 3, 4}));
    ASSERT_NE(presentation.text_styling.get(7), nullptr);
    EXPECT_EQ(presentation.text_styling.get(7)->font_name, "F1");
    // The sink has to be empty before the refusals below, or the first of them would not count
    // exactly one warning.
    EXPECT_TRUE(sink.warnings_snapshot().empty());

    struct Case {
        const char* overlay;
        // The lambdas capture nothing, so they convert to plain function pointers; the context is
        // therefore an argument, which also lets one case run against three contexts.
        void (*set)(PageNodeContext&, core::NodeId);
    };
    const Case cases[] = {
        {"page_assignment", [](PageNodeContext& c, core::NodeId id) { set_page_assignment(c, id); }},
        {"geometry", [](PageNodeContext& c, core::NodeId id) { set_geometry(c, id, core::BoundingBox{}); }},
        {"text_styling", [](PageNodeContext& c, core::NodeId id) { set_text_styling(c, id, core::TextStyling{}); }},
    };
    // The first id past the range, 16000000 as the expected message spells it; the last one
    // accepted is 15999999.
    const core::NodeId refused = core::limits::max_node_id + 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.overlay);
        c.set(context, refused);
        // Taking the warnings also empties the sink, so each round counts its own warning alone
        // and the check at the end of the round can expect none.
        std::vector<core::Warning> warnings = sink.take_warnings();
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_EQ(warnings[0].message, std::string("overlay set failed for ") + c.overlay + " (NodeId 16000000)");
        EXPECT_EQ(warnings[0].kind, core::WarningKind::custom("OverlaySetFailed"));
        EXPECT_EQ(warnings[0].level, core::WarningLevel::Warning);
        EXPECT_EQ(warnings[0].location, core::WarningLocation{});
        EXPECT_EQ(warnings[0].offset, std::nullopt);

        // Without a sink the refusal is silent; without presentation nothing
        // is even tried.
        PageNodeContext silent{document, &presentation, nullptr, 4};
        c.set(silent, refused);
        PageNodeContext off{document, nullptr, &sink, 4};
        c.set(off, refused);
        // An id that would be accepted goes the same way as the refused one: with no presentation
        // neither gives a warning.
        c.set(off, 9);
        EXPECT_TRUE(sink.warnings_snapshot().empty());
    }
    // The entry of node 7 is the only one in each overlay, so a refused set leaves nothing behind.
    EXPECT_EQ(presentation.page_assignments.count(), 1u);
    EXPECT_EQ(presentation.geometry.count(), 1u);
    EXPECT_EQ(presentation.text_styling.size(), 1u);
}

TEST(CollectLineInlines, OneStyledInlinePerSpanWithItsOverlays) {
    core::Document document = core::new_document();
    // Counting from 10 keeps the ids apart from the positions 0 and 1 in the result, so mixing up
    // the two would show.
    document.next_node_id = 10;
    core::Presentation presentation;
    PageNodeContext context{document, &presentation, nullptr, 2};

    core::TextSpan first = span_at("Hello", 72, 700, 30, 12);
    first.font_name = core::SharedName("Helvetica-Bold");
    first.color = core::Color{200, 0, 0};
    first.letter_spacing = 0.5;
    first.is_bold = true;
    first.is_superscript = true;
    core::TextSpan second = span_at(" world", 102, 700, 33, 12);
    second.is_italic = true;
    second.is_subscript = true;

    auto inlines = collect_line_inlines({first, second}, context);
    ASSERT_TRUE(inlines.ok());
    ASSERT_EQ(inlines.value().size(), 2u);
    const core::TextInline& hello = text_of(inlines.value()[0]);
    const core::TextInline& world = text_of(inlines.value()[1]);
    // The flags that matter are the first (bold), second (italic), fifth (superscript) and sixth
    // (subscript): bold and superscript set the first and fifth here, italic and subscript the
    // second and sixth below.
    EXPECT_EQ(hello, (core::TextInline{10, "Hello", core::TextStyle{true, false, false, false, true, false}}));
    EXPECT_EQ(world, (core::TextInline{11, " world", core::TextStyle{false, true, false, false, false, true}}));
    // Two spans move the counter from 10 to 12, so collecting a line takes no id for the block
    // that will hold it.
    EXPECT_EQ(document.next_node_id.load(), 12u);

    ASSERT_NE(presentation.text_styling.get(10), nullptr);
    EXPECT_EQ(*presentation.text_styling.get(10),
              (core::TextStyling{"Helvetica-Bold", 12.0, core::Color{200, 0, 0}, std::nullopt, 0.5}));
    // Black text carries no colour, and a span without a font name or letter
    // spacing leaves them absent.
    ASSERT_NE(presentation.text_styling.get(11), nullptr);
    EXPECT_EQ(*presentation.text_styling.get(11),
              (core::TextStyling{std::nullopt, 12.0, std::nullopt, std::nullopt, std::nullopt}));
    for (core::NodeId id : {10u, 11u}) {
        ASSERT_NE(presentation.page_assignments.get(id), nullptr);
        EXPECT_EQ(*presentation.page_assignments.get(id), 2u);
    }
    ASSERT_NE(presentation.geometry.get(10), nullptr);
    // The box spans x to x + width and y to y + font size: 72 + 30 = 102 and 700 + 12 = 712.
    EXPECT_EQ(*presentation.geometry.get(10), (core::BoundingBox{72, 700, 102, 712}));
}

TEST(CollectLineInlines, WithoutPresentationIdentifiersAreStillTaken) {
    core::Document document = core::new_document();
    PageNodeContext context{document, nullptr, nullptr, 0};
    auto inlines = collect_line_inlines({span_at("a", 0, 0, 5, 10), span_at("b", 5, 0, 5, 10)}, context);
    ASSERT_TRUE(inlines.ok());
    ASSERT_EQ(inlines.value().size(), 2u);
    // A new document numbers from 0. The ids advance with no overlay to store them in, so they do
    // not depend on whether presentation data is wanted.
    EXPECT_EQ(text_of(inlines.value()[0]).id, 0u);
    EXPECT_EQ(text_of(inlines.value()[1]).id, 1u);
    // Collecting inlines does not create a presentation layer when the context has none.
    EXPECT_FALSE(document.presentation.has_value());
}

// Joined runs: a span joins the inline before it when both have one style
// and it starts with an ASCII character; one that starts with a combining
// mark stays apart, so normalising each inline gives the text it gave before
// joining; an empty span starts an inline that the next one fills. With a
// presentation layer every span keeps its own inline.
TEST(CollectLineInlines, JoinedRunsKeepTextAndEmphasis) {
    // Seven spans give four inlines. " world" joins "Hello"; "Bold" differs in style; the accent
    // U+0301 is not ASCII and starts its own inline, which "er" then joins; the empty span is not
    // bold, so it starts another, and "." fills it.
    std::vector<core::TextSpan> spans = {span_at("Hello", 0, 0, 10, 10), span_at(" world", 10, 0, 10, 10),
                                         span_at("Bold", 20, 0, 10, 10),  span_at("\u0301", 30, 0, 2, 10),
                                         span_at("er", 32, 0, 4, 10),     span_at("", 36, 0, 0, 10),
                                         span_at(".", 36, 0, 2, 10)};
    // Spans 2 to 4, "Bold", the accent and "er", are bold, so the accent stays apart for its
    // character and not for its style.
    for (std::size_t i = 2; i < 5; ++i)
        spans[i].is_bold = true;
    struct Expected {
        std::string text;
        bool bold;
    };
    const std::vector<Expected> expected = {
        {"Hello world", false}, {"Bold", true}, {"\u0301er", true}, {".", false}};

    core::Document document = core::new_document();
    PageNodeContext joining{document, nullptr, nullptr, 0, true};
    auto joined = collect_line_inlines(spans, joining);
    ASSERT_TRUE(joined.ok());
    ASSERT_EQ(joined.value().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(text_of(joined.value()[i]).text, expected[i].text);
        EXPECT_EQ(text_of(joined.value()[i]).style.bold, expected[i].bold);
        // The ids are 0 to 3 without gaps: in this mode a span that joins takes no id, unlike in
        // the seam mode tested next.
        EXPECT_EQ(text_of(joined.value()[i]).id, core::NodeId(i));
    }

    core::Presentation presentation;
    // Joining is still asked for here; the presentation overrides it, since each overlay entry
    // needs an inline of its own to belong to.
    PageNodeContext presented{document, &presentation, nullptr, 0, true};
    auto separate = collect_line_inlines(spans, presented);
    ASSERT_TRUE(separate.ok());
    EXPECT_EQ(separate.value().size(), spans.size());
}

// Runs joined at accepted seams: each span still takes its identifier, so
// the line's block gets the one it gets with no run joined; the seam is
// judged on the last span's text alone; a span that does not join by style
// or at its seam starts an inline of its own. With inline overlays every
// span keeps its inline.
TEST(CollectLineInlines, SeamJoinedRunsKeepEverySpansIdentifier) {
    const std::vector<core::TextSpan> spans = {span_at("alpha", 0, 0, 10, 10), span_at(" beta", 10, 0, 10, 10),
                                               span_at("gamma", 20, 0, 10, 10), span_at(" delta", 30, 0, 10, 10),
                                               span_at(" bold", 40, 0, 10, 10)};
    std::vector<core::TextSpan> styled = spans;
    styled[4].is_bold = true;
    std::vector<std::string> seen_before;
    // The context is given the address of this function, so it must outlive the calls. It reads
    // after.front(), which needs a text that is not empty; all the spans here have one.
    const std::function<bool(std::string_view, std::string_view)> at_blank_after =
        [&](std::string_view before, std::string_view after) {
            seen_before.emplace_back(before);
            return after.front() == ' ';
        };
    struct Expected {
        std::string text;
        core::NodeId id;
    };
    // "alpha" takes 0 and " beta" 1, "gamma" 2 and " delta" 3, " bold" 4. A joined inline keeps
    // the id of its first span, which leaves 0, 2 and 4.
    const std::vector<Expected> expected = {{"alpha beta", 0}, {"gamma delta", 2}, {" bold", 4}};

    core::Document document = core::new_document();
    core::Presentation presentation;
    // A presentation is present and the spans still join, because the sixth value, the one for
    // inline overlays, is false.
    PageNodeContext context{document, &presentation, nullptr, 0, false, false, &at_blank_after};
    auto joined = collect_line_inlines(styled, context);
    ASSERT_TRUE(joined.ok());
    ASSERT_EQ(joined.value().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(text_of(joined.value()[i]).text, expected[i].text);
        EXPECT_EQ(text_of(joined.value()[i]).id, expected[i].id);
    }
    EXPECT_EQ(document.next_node_id.load(), spans.size());
    // Before "gamma" the function is asked about " beta", not "alpha beta". It is not asked about
    // " bold", whose style already rules out joining.
    EXPECT_EQ(seen_before, (std::vector<std::string>{"alpha", " beta", "gamma"}));

    PageNodeContext overlays{document, &presentation, nullptr, 0, false, true, &at_blank_after};
    // The spans without the bold one are used, so style parts none of them: only the overlay flag
    // keeps all five separate.
    auto separate = collect_line_inlines(spans, overlays);
    ASSERT_TRUE(separate.ok());
    EXPECT_EQ(separate.value().size(), spans.size());
}

TEST(CollectLineInlines, GeometryIsOrderedAndIgnoresOneNaN) {
    struct Case {
        const char* name;
        core::TextSpan span;
        core::BoundingBox box;
    };
    // The edges are sorted after the sum: 100 + -20 gives 80, so the box runs from 80 to 100. A
    // NaN width makes one edge NaN; the other stands in for it and the box shrinks to the line x =
    // 100.
    const Case cases[] = {
        {"negative width", span_at("x", 100, 50, -20, 10), {80, 50, 100, 60}},
        {"negative size", span_at("x", 100, 50, 20, -10), {100, 40, 120, 50}},
        {"NaN width", span_at("x", 100, 50, nan, 10), {100, 50, 100, 60}},
        {"NaN size", span_at("x", 100, 50, 20, nan), {100, 50, 120, 50}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new document for each case, so its one span has the id 0 that is looked up below.
        core::Document document = core::new_document();
        core::Presentation presentation;
        PageNodeContext context{document, &presentation, nullptr, 0};
        ASSERT_TRUE(collect_line_inlines({c.span}, context).ok());
        ASSERT_NE(presentation.geometry.get(0), nullptr);
        EXPECT_EQ(*presentation.geometry.get(0), c.box);
    }

    core::Document document = core::new_document();
    core::Presentation presentation;
    PageNodeContext context{document, &presentation, nullptr, 0};
    // NaN + 20 is NaN as well, so both x edges are NaN and no number is left to fall back on.
    ASSERT_TRUE(collect_line_inlines({span_at("x", nan, 50, 20, 10)}, context).ok());
    ASSERT_NE(presentation.geometry.get(0), nullptr);
    EXPECT_TRUE(std::isnan(presentation.geometry.get(0)->x_min));
    EXPECT_TRUE(std::isnan(presentation.geometry.get(0)->x_max));
}

TEST(CollectLineInlines, StopsWhenIdentifiersRunOut) {
    core::Document document = core::new_document();
    document.next_node_id = core::limits::max_node_id;
    // Without presentation: a dense overlay reaching the last identifier
    // would hold sixteen million slots.
    PageNodeContext context{document, nullptr, nullptr, 0};
    auto inlines = collect_line_inlines({span_at("last", 0, 0, 5, 10), span_at("none", 5, 0, 5, 10)}, context);
    // The call fails as a whole: the inline already made for "last" is not returned.
    ASSERT_FALSE(inlines.ok());
    EXPECT_EQ(inlines.error().text(), "NodeId allocation limit exceeded");
    // The first span took the last identifier before the second failed.
    EXPECT_EQ(document.next_node_id.load(), core::limits::max_node_ids);
}

}  // namespace pdf_block_nodes_test
}  // namespace zarn::app
