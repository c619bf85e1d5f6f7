#include "pdf/src/content/interpreter/type3_probe.h"
#include "pdf/src/limits.h"

#include "pdf/src/content/interpreter/text_showing.h"
#include "pdf/tests/content/text_run_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zarn::pdf {
namespace type3_probe_test {

using testing::helvetica_font;
using testing::object;
using testing::ref;
using testing::stream;
using testing::TextRun;

const std::string replacement = "\xEF\xBF\xBD";

// Objects: 1 Helvetica; 2 the Type 3 font T3, whose glyphs g1 to g3 and A
// are drawn by 3 to 6 and whose own /Resources (7) name Helvetica FH and
// T3 itself; 8 T4, a chain of glyphs c1 to c5 each showing the next (9 to
// 13), the last showing "Z"; 14 T5, with /Resources that do not resolve and
// one glyph showing "Hi" with FH; 16 T6 without /CharProcs.
std::vector<testing::Part> type3_file() {
    auto chain = [](int next) { return stream("BT /T4 1 Tf <0" + std::to_string(next) + "> Tj ET"); };
    return {
        object(helvetica_font),
        object("<< /Type /Font /Subtype /Type3 /BaseFont /Probe /FontMatrix [0.001 0 0 0.001 0 0] "
               "/CharProcs << /g1 3 0 R /g2 4 0 R /g3 5 0 R /A 6 0 R /g4 99 0 R >> "
               "/Encoding << /Differences [1 /g1 /g2 /g3 /g4 /nochar 65 /A] >> /Resources 7 0 R "
               "/FirstChar 1 /LastChar 3 /Widths [500 600 700] >>"),
        stream("BT /FH 10 Tf (Hi) Tj ET"),
        stream("0 0 m 100 100 l S"),
        stream("BT /T3 10 Tf <03> Tj ET"),
        stream("BT /FH 10 Tf (Z) Tj ET"),
        object("<< /Font << /FH 1 0 R /T3 2 0 R /T4 8 0 R >> >>"),
        object("<< /Type /Font /Subtype /Type3 /FontMatrix [0.001 0 0 0.001 0 0] "
               "/CharProcs << /c1 9 0 R /c2 10 0 R /c3 11 0 R /c4 12 0 R /c5 13 0 R >> "
               "/Encoding << /Differences [1 /c1 /c2 /c3 /c4 /c5] >> /Resources 7 0 R >>"),
        chain(2),
        chain(3),
        chain(4),
        chain(5),
        stream("BT /FH 10 Tf (Z) Tj ET"),
        object("<< /Type /Font /Subtype /Type3 /FontMatrix [0.001 0 0 0.001 0 0] /CharProcs << /h1 15 0 R >> "
               "/Encoding << /Differences [1 /h1] >> /Resources 98 0 R >>"),
        stream("BT /FH 10 Tf (Hi) Tj ET"),
        object("<< /Type /Font /Subtype /Type3 /FontMatrix [0.001 0 0 0.001 0 0] "
               "/Encoding << /Differences [1 /g1] >> >>"),
    };
}

// The page knows the Type 3 fonts; Helvetica only under its page name F1.
ResourceRefs page_fonts() {
    return {{"T3", ref(2)}, {"T4", ref(8)}, {"T5", ref(14)}, {"T6", ref(16)}, {"F1", ref(1)}};
}

TEST(Type3GlyphItems, ClassifiesEachCode) {
    TextRun t(type3_file(), page_fonts());
    t.select_font("T3", 10);
    const LoadedFont& loaded = *t.run.fonts.loaded.at(ref(2));
    ASSERT_TRUE(loaded.type3_procedures);
    auto items = type3_glyph_items(loaded.font, *loaded.type3_procedures, "\x01" "A\x05\x09");
    EXPECT_EQ(items, (std::vector<Type3GlyphItem>{
                         {Type3GlyphProcedure{"g1", ref(3), ref(7)}},
                         {Type3GlyphText{"A"}},    // the encoding maps it: no procedure runs
                         {Type3GlyphUnmapped{}},  // a name without a procedure
                         {Type3GlyphUnmapped{}},  // no name
                     }));
    EXPECT_TRUE(type3_glyph_items(loaded.font, *loaded.type3_procedures, "").empty());
}

// What a string shown with a Type 3 font reads, and how many glyph
// procedures ran for it in a fresh run.
TEST(Type3Probe, TextOfGlyphProcedures) {
    struct Case {
        const char* name;
        const char* font;
        std::string bytes;
        std::optional<std::string> text;  // of the one span, or no span
        std::uint32_t runs;
    };
    const Case cases[] = {
        {"a procedure showing text with its own font", "T3", "\x01", "Hi", 1},
        {"a procedure drawing no text", "T3", "\x02", replacement, 1},
        {"a procedure showing its own glyph is refused inside", "T3", "\x03", replacement, 1},
        {"a mapped code runs nothing", "T3", "A", "A", 0},
        {"each glyph is probed once", "T3", "\x01\x02\x01\x02", "Hi" + replacement + "Hi" + replacement, 2},
        {"an unreadable procedure", "T3", "\x04", replacement, 0},
        {"empty string", "T3", "", std::nullopt, 0},
        {"four procedures nested", "T4", "\x02", "Z", 4},
        {"the fifth nested procedure is refused", "T4", "\x01", replacement, 4},
        {"unresolvable font resources leave the page's in force", "T5", "\x01", replacement, 1},
        {"a font without procedures decodes its codes", "T6", "\x01", replacement, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextRun t(type3_file(), page_fonts());
        t.select_font(c.font, 10);
        show_text(t.run, c.bytes);
        EXPECT_EQ(t.run.guards.type3_runs, c.runs);
        EXPECT_EQ(t.run.guards.type3_depth, 0u);
        EXPECT_TRUE(t.run.guards.running_glyph_procedures.empty());
        ASSERT_EQ(t.run.output.spans.size(), c.text ? 1u : 0u);
        if (c.text) {
            EXPECT_EQ(t.run.output.spans[0].text, *c.text);
        }
    }
}

// The page's tables serve a procedure whose font's /Resources do not
// resolve: Helvetica under the page's name.
TEST(Type3Probe, ProcedureWithoutItsOwnResourcesUsesThePagesFonts) {
    ResourceRefs fonts = page_fonts();
    fonts["FH"] = ref(1);
    TextRun t(type3_file(), fonts);
    t.select_font("T5", 10);
    show_text(t.run, "\x01");
    ASSERT_EQ(t.run.output.spans.size(), 1u);
    EXPECT_EQ(t.run.output.spans[0].text, "Hi");
}

TEST(Type3Probe, RefusalsAndFailuresAreSilentAndRemembered) {
    TextRun t(type3_file(), page_fonts());
    t.select_font("T3", 10);
    std::size_t records = t.sink().records.size();
    show_text(t.run, "\x04");  // its procedure does not resolve
    EXPECT_EQ(t.sink().records.size(), records);
    EXPECT_EQ(t.run.showing.type3_glyph_texts.at({ref(2), "g4"}), std::nullopt);

    t.run.guards.type3_runs = limits::max_type3_runs;
    show_text(t.run, "\x01");
    EXPECT_EQ(t.run.guards.type3_runs, limits::max_type3_runs);
    EXPECT_EQ(t.run.showing.type3_glyph_texts.at({ref(2), "g1"}), std::nullopt);
    ASSERT_EQ(t.run.output.spans.size(), 2u);
    EXPECT_EQ(t.run.output.spans[1].text, replacement);

    // The last run allowed still happens.
    TextRun last(type3_file(), page_fonts());
    last.select_font("T3", 10);
    last.run.guards.type3_runs = limits::max_type3_runs - 1;
    show_text(last.run, "\x01");
    EXPECT_EQ(last.run.guards.type3_runs, limits::max_type3_runs);
    EXPECT_EQ(last.run.showing.type3_glyph_texts.at({ref(2), "g1"}), "Hi");
}

// The procedure runs set apart: whatever it does to the state, the text
// object, the marked-content stacks, the tables and the outputs, the run
// goes on where it was. Only the paint order moves on.
TEST(Type3Probe, RunContinuesWhereItWas) {
    std::vector<testing::Part> parts = type3_file();
    // g2 now does its worst: unbalanced Q and q, a new text matrix, marked
    // content left open, a changed graphics state, and text.
    parts[3] = stream("Q Q q 5 w 2 0 0 2 0 0 cm BT /FH 3 Tf 9 9 Td /Tag BMC (x) Tj");
    TextRun t(parts, page_fonts());
    t.select_font("T3", 10);
    GraphicsState outer_saved;
    outer_saved.line_width = 7;
    t.run.graphics.saved_states = {outer_saved};
    t.run.text.in_text_object = true;
    t.run.text.text_matrix = {1, 0, 0, 1, 30, 40};
    t.run.text.line_matrix = {1, 0, 0, 1, 30, 0};
    t.run.marked.depth = 1;
    t.run.marked.mcid_stack = {std::optional<std::uint32_t>(4)};
    t.run.marked.actual_text_stack = {ActualTextEntry{}};
    const GraphicsState state = t.run.graphics.state;
    const ResourceTables tables = t.run.resources;

    show_text(t.run, "\x02");

    ASSERT_EQ(t.run.output.spans.size(), 1u);
    EXPECT_EQ(t.run.output.spans[0].text, "x");
    EXPECT_EQ(t.run.output.spans[0].z_index, 2u);  // the procedure's span took 1
    EXPECT_EQ(t.run.output.spans[0].mcid, 4);
    EXPECT_EQ(t.run.output.spans[0].x, 30);
    ASSERT_EQ(t.run.graphics.saved_states.size(), 1u);
    EXPECT_EQ(t.run.graphics.saved_states[0].line_width, 7);
    EXPECT_EQ(t.run.graphics.state.line_width, state.line_width);
    EXPECT_EQ(t.run.graphics.state.ctm, state.ctm);
    EXPECT_EQ(t.run.graphics.state.font_ref, state.font_ref);
    EXPECT_EQ(t.run.graphics.state.font_size, 10);
    EXPECT_TRUE(t.run.text.in_text_object);
    EXPECT_EQ(t.run.text.text_matrix, (core::Transform{1, 0, 0, 1, 30 + 6, 40}));  // moved by the glyph's advance only
    EXPECT_EQ(t.run.text.line_matrix, (core::Transform{1, 0, 0, 1, 30, 0}));
    EXPECT_EQ(t.run.marked.depth, 1u);
    EXPECT_EQ(t.run.marked.mcid_stack.size(), 1u);
    EXPECT_EQ(t.run.marked.actual_text_stack.size(), 1u);
    EXPECT_EQ(t.run.resources.named.fonts, tables.named.fonts);
    EXPECT_TRUE(t.run.collect.images);
    EXPECT_EQ(t.run.guards.type3_depth, 0u);
}

TEST(Type3Probe, GlyphWidthsComeFromTheFontMatrix) {
    TextRun t(type3_file(), page_fonts());
    t.select_font("T3", 10);
    show_text(t.run, "\x01\x02\x03");
    // Widths 500, 600 and 700 thousandths of the 0.001 font matrix at 10.
    ASSERT_EQ(t.run.output.spans.size(), 1u);
    ASSERT_TRUE(t.run.output.spans[0].glyphs.char_codes());
    EXPECT_DOUBLE_EQ(t.run.text.text_matrix.e, 18);
}

}  // namespace type3_probe_test
}  // namespace zarn::pdf
