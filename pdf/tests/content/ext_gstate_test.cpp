/*
 * Tests the gs operator, which applies a graphics-state dictionary to the current state. GsRun
 * builds a small file around the dictionary under test, registers it as /GS and runs content text
 * over it; the tests then read the state, the reported records and the text spans. One group
 * covers the number entries and the failures, the other the /Font entry, which has to select a
 * font just as Tf does. The helpers compare the state with its initial values, so an entry that
 * should have been ignored shows up as a difference.
 */
#include "pdf/src/content/interpreter/ext_gstate.h"

#include "pdf/src/content/new_content_interpreter.h"
#include "pdf/tests/content/content_test_support.h"
#include "pdf/tests/support/dictionary_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::pdf {
namespace ext_gstate_test {

using testing::ContentRun;
using testing::MiniPdf;
using testing::run_warning_record;
using testing::RunRecord;

// Objects: 2 Helvetica (the page's F1), 3 Times (in no font resource), 4
// the graphics-state object under test (/GS), 5 an extra object it may
// refer to. Object 90 does not exist.
constexpr std::uint32_t helvetica = 2;
constexpr std::uint32_t times = 3;
constexpr std::uint32_t ext_gstate = 4;

// Objects are numbered in the order of these calls, starting with the catalog as 1, so the order
// must agree with the constants above. The xref table is written after the last object and before
// the bytes are taken.
std::string gs_file(std::string_view gs_object, std::string_view extra_object) {
    MiniPdf pdf;
    pdf.object("<< /Type /Catalog >>");
    pdf.object("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    pdf.object("<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman /Encoding /WinAnsiEncoding >>");
    pdf.object(gs_object);
    pdf.object(extra_object);
    pdf.xref_table();
    return pdf.bytes();
}

// The file is declared before the content because members are built in that order: the ContentRun
// reads the string while it is being constructed.
struct GsRun {
    // By default object 5 is the plain integer 3, for dictionaries that refer to 5 0 R where a
    // number is expected.
    explicit GsRun(std::string_view gs_object, std::string_view extra_object = "3")
        : file(gs_file(gs_object, extra_object)) {
        content.font("F1", helvetica);
        content.run.resources.named.ext_gstates["GS"] = ObjRef{ext_gstate, 0};
    }
    // Calls add up: the state, the saved states and the registered fonts carry over from one call
    // to the next on the same GsRun.
    GsRun& interpret(std::string_view text) {
        content.interpret(text);
        return *this;
    }
    const GraphicsState& state() const { return content.run.graphics.state; }

    std::string file;
    ContentRun content{file};
};

// The number entries a graphics-state dictionary may set, at their initial
// values.
struct Numbers {
    // The order of the fields matters, since some cases fill them by position: {1, 2, 50, 14, -3,
    // 4.5, 0.25, 0.75} is Tc, Tw, Tz, TL, Ts, LW, ca, CA. The cases that name fields must follow
    // the same order.
    double char_spacing = 0;
    double word_spacing = 0;
    double horizontal_scaling = 100;
    double leading = 0;
    double rise = 0;
    double line_width = 1;
    double fill_alpha = 1;
    double stroke_alpha = 1;
};

void expect_numbers(const GraphicsState& state, const Numbers& numbers) {
    EXPECT_EQ(state.char_spacing, numbers.char_spacing);
    EXPECT_EQ(state.word_spacing, numbers.word_spacing);
    EXPECT_EQ(state.horizontal_scaling, numbers.horizontal_scaling);
    EXPECT_EQ(state.leading, numbers.leading);
    EXPECT_EQ(state.rise, numbers.rise);
    EXPECT_EQ(state.line_width, numbers.line_width);
    EXPECT_EQ(state.fill_alpha, numbers.fill_alpha);
    EXPECT_EQ(state.stroke_alpha, numbers.stroke_alpha);
}

// Everything gs must not touch, at its initial value.
void expect_untouched(const GraphicsState& state) {
    // Compares with a default-constructed state, so this check follows the initial values if they
    // change; the defaults in Numbers are written out and would have to be changed by hand.
    const GraphicsState initial;
    EXPECT_EQ(state.line_cap, initial.line_cap);
    EXPECT_EQ(state.line_join, initial.line_join);
    EXPECT_EQ(state.miter_limit, initial.miter_limit);
    EXPECT_EQ(state.dash_array, initial.dash_array);
    EXPECT_EQ(state.dash_phase, initial.dash_phase);
    EXPECT_EQ(state.render_mode, initial.render_mode);
    EXPECT_EQ(state.ctm, initial.ctm);
    EXPECT_EQ(state.fill_rgb, initial.fill_rgb);
    EXPECT_EQ(state.stroke_rgb, initial.stroke_rgb);
    EXPECT_EQ(state.fill_components, initial.fill_components);
    EXPECT_EQ(state.stroke_components, initial.stroke_components);
}

// Checks the name, the reference and the size together, so that a rejected /Font entry cannot
// leave a font half selected.
void expect_no_font(const GraphicsState& state) {
    EXPECT_EQ(state.font_name, "");
    EXPECT_EQ(state.font_ref, std::nullopt);
    EXPECT_EQ(state.font_size, 0);
}

TEST(ExtGState, AppliesTheNumberEntries) {
    struct Case {
        std::string_view object;
        Numbers numbers;
    };
    // Alpha values are clamped to 0..1: 1.5 becomes 1 and -0.2 becomes 0. A negative line width is
    // ignored and leaves the initial 1, while 0 is accepted, and -0.0 compares equal to it. A
    // /Font entry that refers to a number selects nothing.
    const Case cases[] = {
        {"<< /Type /ExtGState /LW 2 /ca 0.5 >>", {.line_width = 2, .fill_alpha = 0.5}},
        {"<< /Tc 1 /Tw 2 /Tz 50 /TL 14 /Ts -3 /LW 4.5 /ca 0.25 /CA 0.75 >>",
         {1, 2, 50, 14, -3, 4.5, 0.25, 0.75}},
        // The text-state entries take any number, as written.
        {"<< /Tz 0 /Tc -1.5 /TL -2 /Tw 1000 >>",
         {.char_spacing = -1.5, .word_spacing = 1000, .horizontal_scaling = 0, .leading = -2}},
        {"<< /ca 1.5 /CA -0.2 >>", {.fill_alpha = 1, .stroke_alpha = 0}},
        {"<< /ca 0 /CA 1 >>", {.fill_alpha = 0, .stroke_alpha = 1}},
        {"<< /LW -1 >>", {}},
        {"<< /LW 0 >>", {.line_width = 0}},
        {"<< /LW -0.0 >>", {.line_width = 0}},
        // Only direct integers and reals count.
        {"<< /Tc /x /Tw (2) /Tz [50] /TL true /Ts null /LW << >> /ca 5 0 R /CA 5 0 R >>", {}},
        // A stream's dictionary serves as well.
        {"<< /Length 0 /LW 5 >>\nstream\n\nendstream", {.line_width = 5}},
        // Nothing else is read from the dictionary.
        {"<< /BM /Multiply /SMask /None /LC 1 /LJ 2 /ML 5 /D [[3] 0] /RI /Perceptual /OP true /op true "
         "/OPM 1 /SA true /TK false /Font 5 0 R >>",
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.object);
        GsRun t(c.object);
        t.interpret("/GS gs");
        expect_numbers(t.state(), c.numbers);
        expect_untouched(t.state());
        expect_no_font(t.state());
        // Clamped and ignored entries are not reported either.
        EXPECT_TRUE(t.content.records().empty());
    }
}

TEST(ExtGState, ReportsWhatCannotBeApplied) {
    struct Case {
        std::string_view object;
        std::string_view content;
        std::vector<std::string> messages;
        // Defaults to the initial width, so a case that leaves it out expects /LW not to be
        // applied, or has none.
        double line_width = 1;
    };
    // A bad /Font entry does not stop the rest of the dictionary: /LW 3 still takes effect beside
    // it. When the dictionary itself is not found or is no dictionary, the state stays as it was.
    // Names are case-sensitive, so /gs does not find /GS.
    const Case cases[] = {
        {"<< /LW 2 >>", "/Nope gs", {"gs: ExtGState /Nope not found in /Resources"}},
        {"<< /LW 2 >>", "/gs gs", {"gs: ExtGState /gs not found in /Resources"}},
        {"42",
         "/GS gs",
         {"gs: failed to resolve ExtGState /GS: invalid structure: expected dictionary, got integer\n  while "
          "resolving 4 0 R as dictionary"}},
        {"<< /Font [2 0 R] /LW 3 >>",
         "/GS gs",
         {"gs: ExtGState /GS /Font array has 1 elements, expected 2"},
         3},
        {"<< /Font [] >>", "/GS gs", {"gs: ExtGState /GS /Font array has 0 elements, expected 2"}},
        {"<< /Font [2 0 R /nine] /LW 3 >>", "/GS gs", {"gs: ExtGState /GS /Font size is not a number"}, 3},
        {"<< /Font [2 0 R (9)] >>", "/GS gs", {"gs: ExtGState /GS /Font size is not a number"}},
        {"<< /Font [/F1 9] /LW 3 >>", "/GS gs", {"gs: ExtGState /GS /Font[0] is not a reference"}, 3},
        {"<< /Font [<< >> 9] >>", "/GS gs", {"gs: ExtGState /GS /Font[0] is not a reference"}},
        // The size is checked before the font.
        {"<< /Font [/F1 /x] >>", "/GS gs", {"gs: ExtGState /GS /Font size is not a number"}},
        // Operands other than names are ignored without a word.
        {"<< /LW 2 >>", "5 gs (GS) gs [/GS] gs gs", {}},
    };
    for (const auto& c : cases) {
        // Many cases share the content /GS gs, so the object is traced as well to tell them apart.
        SCOPED_TRACE(c.content);
        SCOPED_TRACE(c.object);
        GsRun t(c.object);
        t.interpret(c.content);
        // Besides the texts, messages() checks that each record carries the page index and no
        // offset.
        EXPECT_EQ(t.content.messages(), c.messages);
        for (const auto& record : t.content.records()) {
            EXPECT_EQ(record.level, core::WarningLevel::Warning);
            EXPECT_EQ(record.kind, PdfWarningKind::InvalidState);
        }
        EXPECT_EQ(t.state().line_width, c.line_width);
        expect_no_font(t.state());
    }
}

TEST(ExtGState, MissingObjectIsAResolutionFailure) {
    GsRun t("<< >>");
    // Replaces the entry that the GsRun constructor made, so /GS now leads to an object that the
    // file does not have.
    t.content.run.resources.named.ext_gstates["GS"] = ObjRef{90, 0};
    t.interpret("/GS gs");
    ASSERT_EQ(t.content.messages().size(), 1u);
    // Just the start of the message is compared; what follows it is the reason for the failure.
    EXPECT_TRUE(t.content.messages()[0].starts_with("gs: failed to resolve ExtGState /GS: "))
        << t.content.messages()[0];
}

// A dictionary written inline in /Resources /ExtGState is used by name.
TEST(ExtGState, DirectResourceDictionaryIsUsed) {
    GsRun t("<< >>");
    // Collects the warnings of loading the tables apart from those of running the content, so that
    // both can be checked to be empty.
    testing::RecordingSink tables;
    // Replaces all resources of the run, including the /GS reference from the constructor, so the
    // width can come only from the dictionary written in place.
    t.content.run.resources =
        load_resource_tables(testing::dictionary_from_text("<< /ExtGState << /GS << /LW 2 >> >> >>"),
                             t.content.resolver, tables, *t.content.run.fonts.direct);
    t.interpret("/GS gs");
    EXPECT_EQ(t.content.messages(), std::vector<std::string>{});
    EXPECT_TRUE(tables.records.empty());
    EXPECT_EQ(t.state().line_width, 2);
}

// Packs each span into one string so that two runs compare with a single check. std::to_string
// writes six decimals, so smaller differences in size or width do not show.
std::vector<std::string> span_texts_and_fonts(const ContentRun& content) {
    std::vector<std::string> out;
    for (const auto& span : content.run.output.spans)
        out.push_back(span.text + " " + (span.font_name ? *span.font_name : "?") + " " +
                      std::to_string(span.font_size) + " " + std::to_string(span.width));
    return out;
}

// Object 2 is already known as F1, so gs takes that name instead of adding one. The same text is
// then shown after a plain Tf, and text, font, size and width must agree.
TEST(ExtGStateFont, SelectsThePagesFontAsTfWould) {
    GsRun by_gs("<< /Font [2 0 R 9] >>");
    by_gs.interpret("BT /GS gs (ab) Tj ET");
    EXPECT_EQ(by_gs.state().font_name, "F1");
    EXPECT_EQ(by_gs.state().font_ref, (ObjRef{helvetica, 0}));
    EXPECT_EQ(by_gs.state().font_size, 9);
    EXPECT_TRUE(by_gs.content.records().empty());
    EXPECT_EQ(by_gs.content.run.resources.named.fonts.size(), 1u);  // nothing registered

    GsRun by_tf("<< >>");
    by_tf.interpret("BT /F1 9 Tf (ab) Tj ET");
    // Makes sure there is a span to compare; two empty lists would be equal as well.
    ASSERT_EQ(by_gs.content.run.output.spans.size(), 1u);
    EXPECT_EQ(span_texts_and_fonts(by_gs.content), span_texts_and_fonts(by_tf.content));
}

TEST(ExtGStateFont, FontOutsideTheResourcesGetsAName) {
    // Elements after the font and the size are ignored; a shorter array is what gets reported.
    GsRun t("<< /Font [3 0 R 9.5 /extra] >>");
    t.interpret("BT /GS gs (a) Tj ET");
    // The made-up name is _gs_ followed by the reference as text, and it is entered in the font
    // resources like any other.
    EXPECT_EQ(t.state().font_name, "_gs_3 0 R");
    EXPECT_EQ(t.state().font_ref, (ObjRef{times, 0}));
    EXPECT_EQ(t.state().font_size, 9.5);
    EXPECT_EQ(t.content.run.resources.named.fonts.at("_gs_3 0 R"), (ObjRef{times, 0}));
    ASSERT_EQ(t.content.run.output.spans.size(), 1u);
    EXPECT_EQ(*t.content.run.output.spans[0].font_name, "Times-Roman");

    // Later look-ups by name find it, as a resource of the page.
    t.interpret("/F1 5 Tf /_gs_3#200#20R 7 Tf");
    // In a PDF name #20 is a space, so the name above reads _gs_3 0 R. F1 was selected in between,
    // so the Times reference comes from looking that name up, not from what gs left behind.
    EXPECT_EQ(t.state().font_ref, (ObjRef{times, 0}));
    EXPECT_EQ(t.state().font_size, 7);
    EXPECT_TRUE(t.content.records().empty());
}

TEST(ExtGStateFont, ReusesAnyNameTheResourcesGiveTheFont) {
    GsRun t("<< /Font [2 0 R 9] >>");
    t.content.font("Other", helvetica);
    t.interpret("/GS gs");
    // Both names lead to object 2 and either one is acceptable; the count below shows that no
    // third name was added.
    EXPECT_TRUE(t.state().font_name == "F1" || t.state().font_name == "Other") << t.state().font_name;
    EXPECT_EQ(t.content.run.resources.named.fonts.size(), 2u);
}

// A size of zero or less is reported but still stored, and the font is selected all the same,
// unlike a size that is not a number, which rejects the entry.
TEST(ExtGStateFont, ZeroOrNegativeSizeWarnsAndIsKept) {
    struct Case {
        std::string_view object;
        double size;
        std::string message;
    };
    const Case cases[] = {
        {"<< /Font [2 0 R 0] >>", 0, "gs: ExtGState /GS /Font size is 0 (zero or negative)"},
        {"<< /Font [2 0 R -2.5] >>", -2.5, "gs: ExtGState /GS /Font size is -2.5 (zero or negative)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.object);
        GsRun t(c.object);
        t.interpret("/GS gs");
        EXPECT_EQ(t.content.messages(), std::vector<std::string>{c.message});
        EXPECT_EQ(t.state().font_name, "F1");
        EXPECT_EQ(t.state().font_size, c.size);
        // No text is shown here, so the font was loaded by the selection itself.
        EXPECT_TRUE(t.content.run.fonts.loaded.contains(ObjRef{helvetica, 0}));
    }
}

TEST(ExtGStateFont, FontThatCannotBeReadStandsInThroughFontSelection) {
    // The entry is well formed, a reference and a number, so gs accepts it, makes up a name and
    // goes on to /LW; that object 90 is absent matters only when the font is loaded.
    GsRun t("<< /Font [90 0 R 9] /LW 2 >>");
    t.interpret("/GS gs");
    EXPECT_EQ(t.state().font_name, "_gs_90 0 R");
    EXPECT_EQ(t.state().line_width, 2);
    // The loader warns through the document's diagnostics; the run selects
    // the stand-in font without a failure of its own.
    EXPECT_TRUE(t.content.records().empty());
    EXPECT_TRUE(t.content.run.fonts.loaded.contains(ObjRef{90, 0}));
}

TEST(ExtGState, RestoreUndoesEverything) {
    // Sets every entry that Numbers covers, and a font, to values other than the initial ones, so
    // that anything Q fails to restore is noticed.
    GsRun t("<< /Font [3 0 R 9] /Tc 1 /Tw 2 /Tz 50 /TL 14 /Ts -3 /LW 4 /ca 0.25 /CA 0.75 >>");
    t.interpret("q /GS gs");
    expect_numbers(t.state(), {1, 2, 50, 14, -3, 4, 0.25, 0.75});
    t.interpret("Q");
    // Empty braces mean the defaults of Numbers, which are the initial values.
    expect_numbers(t.state(), {});
    expect_no_font(t.state());
    // The name given to the font is a resource of the run, not state.
    EXPECT_TRUE(t.content.run.resources.named.fonts.contains("_gs_3 0 R"));
}

}  // namespace ext_gstate_test
}  // namespace zarn::pdf
