#include "pdf/src/content/interpreter/text_showing.h"
#include "pdf/src/content/interpreter/text_operators.h"
#include "pdf/src/limits.h"

#include "pdf/tests/content/text_run_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <future>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace zarn::pdf {
namespace text_showing_test {

using testing::helvetica_font;
using testing::object;
using testing::ref;
using testing::stream;
using testing::TextRun;

const std::string replacement = "\xEF\xBF\xBD";

// Objects 1 to 5: Helvetica; a two-byte Identity-H font (its descendant and
// ToUnicode follow) whose code 0002 reads "ff"; a simple font whose code 1
// is the fi ligature.
std::vector<testing::Part> font_file() {
    return {
        object(helvetica_font),
        object("<< /Type /Font /Subtype /Type0 /BaseFont /ABCDEF+Gothic /Encoding /Identity-H "
               "/DescendantFonts [3 0 R] /ToUnicode 4 0 R >>"),
        object("<< /Type /Font /Subtype /CIDFontType2 /BaseFont /ABCDEF+Gothic /DW 1000 /W [1 [500 700] 32 [250]] "
               ">>"),
        stream("1 begincodespacerange <0000> <FFFF> endcodespacerange "
               "2 beginbfchar <0001> <0041> <0002> <00660066> endbfchar"),
        object("<< /Type /Font /Subtype /Type1 /BaseFont /Custom /FirstChar 1 /LastChar 1 /Widths [550] "
               "/Encoding << /Differences [1 /fi] >> >>"),
    };
}

ResourceRefs font_names() {
    return {{"F1", ref(1)}, {"CID", ref(2)}, {"Lig", ref(5)}, {"Broken", ref(99)}};
}

void expect_box(const core::BoundingBox& box, double x_min, double y_min, double x_max, double y_max) {
    EXPECT_NEAR(box.x_min, x_min, 1e-9);
    EXPECT_NEAR(box.y_min, y_min, 1e-9);
    EXPECT_NEAR(box.x_max, x_max, 1e-9);
    EXPECT_NEAR(box.y_max, y_max, 1e-9);
}

void expect_near(std::span<const double> values, const std::vector<double>& expected) {
    ASSERT_EQ(values.size(), expected.size());
    for (std::size_t i = 0; i < values.size(); ++i)
        EXPECT_NEAR(values[i], expected[i], 1e-9) << "at " << i;
}

// Helvetica at 10 under a CTM that turns a quarter and doubles
// ([0 2 -2 0 300 100]: (p, q) goes to (300 - 2q, 100 + 2p)), text at (10, 20),
// Tc 2, Tw 3, Tz 50. "Hi " then, after a TJ kerning of -500, "i".
TEST(ShowText, HelveticaSpanGeometry) {
    TextRun t(font_file(), font_names());
    t.run.graphics.state.ctm = {0, 2, -2, 0, 300, 100};
    t.run.text.text_matrix = t.run.text.line_matrix = {1, 0, 0, 1, 10, 20};
    t.run.graphics.state.char_spacing = 2;
    t.run.graphics.state.word_spacing = 3;
    t.run.graphics.state.horizontal_scaling = 50;
    t.select_font("F1", 10);

    show_text(t.run, "Hi ");
    // Advances (w / 1000 · 10 + Tc (+ Tw after the space)) · 0.5: H 722,
    // i 222, space 278.
    ASSERT_EQ(t.run.output.spans.size(), 1u);
    const PdfTextSpan& first = t.run.output.spans[0];
    EXPECT_EQ(first.text, "Hi ");
    ASSERT_TRUE(first.font_name);
    EXPECT_EQ(*first.font_name, "Helvetica");
    EXPECT_EQ(first.font_id, first.font_name);  // nothing stripped: one string
    const core::SubstitutedFont standard{"Helvetica", "standard-14 Helvetica", {core::NameRouted{}}};
    EXPECT_EQ(first.font_resolution, font::FontResolution{standard});
    EXPECT_NEAR(first.x, 260, 1e-9);
    EXPECT_NEAR(first.y, 120, 1e-9);
    EXPECT_NEAR(first.width, 2 * 10.61, 1e-9);
    EXPECT_NEAR(first.font_size, 20, 1e-9);
    EXPECT_NEAR(first.advance_scale, 2, 1e-9);
    EXPECT_NEAR(first.rotation, 90, 1e-9);
    ASSERT_TRUE(first.space_width);
    EXPECT_NEAR(*first.space_width, 0.278 * 20 * 0.5, 1e-9);
    EXPECT_EQ(first.letter_spacing, 2.0);
    EXPECT_EQ(first.color, std::nullopt);
    EXPECT_EQ(first.z_index, 1u);
    EXPECT_EQ(first.mcid, std::nullopt);
    EXPECT_FALSE(first.is_vertical || first.is_invisible || first.is_superscript || first.is_subscript);
    ASSERT_TRUE(first.glyphs.char_advances());
    expect_near(*first.glyphs.char_advances(), {4.61, 2.11, 3.89});
    EXPECT_EQ(first.glyphs.unpacked().char_codes, (std::vector<std::uint8_t>{'H', 'i', ' '}));
    EXPECT_EQ(first.glyphs.char_gids(), std::nullopt);
    // Each box spans descent -2 to ascent 8.5 across the baseline (page x
    // 264 down to 243) and its glyph width Th · tx along it (page y).
    ASSERT_TRUE(first.glyphs.glyph_bboxes());
    ASSERT_EQ(first.glyphs.glyph_bboxes()->size(), 3u);
    expect_box((*first.glyphs.glyph_bboxes())[0], 243, 120, 264, 120 + 2 * 3.61);
    expect_box((*first.glyphs.glyph_bboxes())[1], 243, 120 + 2 * 4.61, 264, 120 + 2 * 5.72);
    expect_box((*first.glyphs.glyph_bboxes())[2], 243, 120 + 2 * 6.72, 264, 120 + 2 * 8.11);
    // Only the text matrix moves.
    EXPECT_NEAR(t.run.text.text_matrix.e, 20.61, 1e-9);
    EXPECT_EQ(t.run.text.text_matrix.f, 20);
    EXPECT_EQ(t.run.text.line_matrix, (core::Transform{1, 0, 0, 1, 10, 20}));

    // TJ's -500: 500 / 1000 · 10 · 0.5 further along. (`first` goes stale.)
    t.run.text.text_matrix = core::translate(2.5, 0, t.run.text.text_matrix);
    show_text(t.run, "i");
    ASSERT_EQ(t.run.output.spans.size(), 2u);
    const PdfTextSpan& second = t.run.output.spans[1];
    EXPECT_NEAR(second.x, 260, 1e-9);
    EXPECT_NEAR(second.y, 100 + 2 * 23.11, 1e-9);
    EXPECT_NEAR(second.width, 2 * 2.11, 1e-9);
    EXPECT_EQ(second.z_index, 2u);
    EXPECT_EQ(second.font_name, t.run.output.spans[0].font_name);  // the same shared string
    // Spans of one font share its resolution rather than holding a copy each.
    EXPECT_EQ(&*second.font_resolution, &*t.run.output.spans[0].font_resolution);
}

// The same text shown by content: the operators around show_text set up
// the state that the span is measured in.
TEST(ShowText, SpansOfContent) {
    TextRun t(font_file(), font_names());
    interpret_content(t.run, "q 0 2 -2 0 300 100 cm BT /F1 10 Tf 2 Tc 3 Tw 50 Tz 10 20 Td [(Hi ) -500 (i)] TJ ET Q "
                             "BT /F1 12 Tf 1 0 0 1 72 700 Tm 4 Ts (x) Tj ET");
    ASSERT_EQ(t.run.output.spans.size(), 3u);
    const PdfTextSpan& first = t.run.output.spans[0];
    EXPECT_EQ(first.text, "Hi ");
    EXPECT_NEAR(first.x, 260, 1e-9);
    EXPECT_NEAR(first.y, 120, 1e-9);
    EXPECT_NEAR(first.width, 21.22, 1e-9);
    EXPECT_NEAR(first.rotation, 90, 1e-9);
    const PdfTextSpan& second = t.run.output.spans[1];
    EXPECT_NEAR(second.x, 260, 1e-9);
    EXPECT_NEAR(second.y, 146.22, 1e-9);
    EXPECT_NEAR(second.width, 4.22, 1e-9);
    const PdfTextSpan& third = t.run.output.spans[2];
    EXPECT_EQ(third.x, 72);
    EXPECT_EQ(third.y, 704);
    EXPECT_TRUE(third.is_superscript);
    EXPECT_EQ(third.font_size, 12);
    EXPECT_EQ(third.z_index, 3u);
    EXPECT_EQ(third.letter_spacing, std::nullopt);  // Tc went with Q
}

// Character spacing of 0.8 of a space or more is a word space after each
// glyph (Ghostscript folds spaces so): each glyph becomes a span whose width
// leaves the spacing out. Less stays one span, as letter-spaced text.
// Helvetica at 10: space 2.78, w 7.22, c 5.
TEST(ShowText, CharacterSpacingOfAWordSpaceSplitsTheString) {
    struct Case {
        const char* name;
        std::string content;
        std::vector<std::string> texts;
        std::vector<double> xs;
        std::vector<double> widths;
    };
    const Case cases[] = {
        {"a space's worth", "BT /F1 10 Tf 2.78 Tc 0 0 Td (wc) Tj ET", {"w", "c"}, {0, 10}, {7.22, 5}},
        {"0.8 of a space", "BT /F1 10 Tf 2.224 Tc 0 0 Td (wc) Tj ET", {"w", "c"}, {0, 9.444}, {7.22, 5}},
        {"half a space", "BT /F1 10 Tf 1.39 Tc 0 0 Td (wc) Tj ET", {"wc"}, {0}, {7.22 + 5 + 2 * 1.39}},
        {"negative spacing", "BT /F1 10 Tf -1 Tc 0 0 Td (wc) Tj ET", {"wc"}, {0}, {10.22}},
        {"horizontal scaling halves the spacing and the space alike",
         "BT /F1 10 Tf 2.78 Tc 50 Tz 0 0 Td (wc) Tj ET", {"w", "c"}, {0, 5}, {3.61, 2.5}},
        {"a two-byte font stays whole", "BT /CID 10 Tf 5 Tc 0 0 Td <00010001> Tj ET", {"AA"}, {0}, {20}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TextRun t(font_file(), font_names());
        interpret_content(t.run, c.content);
        ASSERT_EQ(t.run.output.spans.size(), c.texts.size());
        for (std::size_t i = 0; i < c.texts.size(); ++i) {
            const PdfTextSpan& span = t.run.output.spans[i];
            EXPECT_EQ(span.text, c.texts[i]);
            EXPECT_NEAR(span.x, c.xs[i], 1e-9) << i;
            EXPECT_NEAR(span.width, c.widths[i], 1e-9) << i;
            // The advances add up to the width: a renderer that joins the
            // spans again places the glyphs where they were shown.
            const auto list = span.glyphs.char_advances();
            ASSERT_TRUE(list);
            double advances = 0;
            for (double advance : *list)
                advances += advance;
            EXPECT_NEAR(advances, span.width, 1e-9) << i;
        }
    }
}

// A space squeezed under a third of the font's space by negative character
// and word spacing is kerning, not a word break (Ghostscript's "PA T"); its
// advance goes to the glyph before it. Helvetica at 10: space 2.78.
TEST(ShowText, SqueezedSpacesLeaveTheText) {
    struct Case {
        const char* name;
        std::string content;
        std::string text;
    };
    const Case cases[] = {
        {"squeezed to 0.81", "BT /F1 10 Tf -0.9 Tc -1.07 Tw (PA T) Tj ET", "PAT"},
        {"a third of a space stays", "BT /F1 10 Tf -0.9 Tc -0.953 Tw (PA T) Tj ET", "PA T"},
        {"a plain space stays", "BT /F1 10 Tf (PA T) Tj ET", "PA T"},
        {"at either end it stays", "BT /F1 10 Tf -0.9 Tc -1.07 Tw ( PAT ) Tj ET", " PAT "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TextRun t(font_file(), font_names());
        interpret_content(t.run, c.content);
        ASSERT_EQ(t.run.output.spans.size(), 1u);
        const PdfTextSpan& span = t.run.output.spans[0];
        EXPECT_EQ(span.text, c.text);
        const auto advances = span.glyphs.char_advances();
        ASSERT_TRUE(advances);
        ASSERT_EQ(advances->size(), c.text.size());
        EXPECT_EQ(span.glyphs.unpacked().char_codes->size(), c.text.size());
        double sum = 0;
        for (double advance : *advances)
            sum += advance;
        EXPECT_NEAR(sum, span.width, 1e-9);

        // A run that keeps no glyph lists (and so makes no glyph boxes)
        // drops the same spaces.
        TextRun bare(font_file(), font_names());
        bare.run.collect.glyphs = false;
        interpret_content(bare.run, c.content);
        ASSERT_EQ(bare.run.output.spans.size(), 1u);
        EXPECT_EQ(bare.run.output.spans[0].text, c.text);
        EXPECT_EQ(bare.run.output.spans[0].width, span.width);
        EXPECT_FALSE(bare.run.output.spans[0].glyphs.char_advances());
    }
}

// Marked content with ActualText and an identifier, as BDC sets it up.
TEST(ShowText, ActualTextAndIdentifierOfMarkedContent) {
    TextRun t(font_file(), font_names());
    interpret_content(t.run, "BT /F1 10 Tf /Span << /MCID 3 /ActualText (fi) >> BDC (f) Tj (i) Tj EMC "
                             "/Span << /ActualText () >> BDC (gone) Tj EMC (k) Tj ET");
    ASSERT_EQ(t.run.output.spans.size(), 2u);
    EXPECT_EQ(t.run.output.spans[0].text, "fi");
    EXPECT_EQ(t.run.output.spans[0].mcid, 3);
    EXPECT_EQ(t.run.output.spans[1].text, "k");
    EXPECT_EQ(t.run.output.spans[1].mcid, std::nullopt);
    // "f", "i" and "gone" advanced all the same: "k" starts after them.
    EXPECT_NEAR(t.run.output.spans[1].x, 2.78 + 2.22 + 4 * 5.56, 1e-9);  // f, i, then g o n e
}

TEST(ShowText, QuarterTurnTextMatrix) {
    TextRun t(font_file(), font_names());
    t.run.text.text_matrix = {0, 1, -1, 0, 50, 60};
    t.select_font("F1", 12);
    show_text(t.run, "H");
    ASSERT_EQ(t.run.output.spans.size(), 1u);
    const PdfTextSpan& span = t.run.output.spans[0];
    EXPECT_NEAR(span.rotation, 90, 1e-9);
    EXPECT_NEAR(span.advance_scale, 1, 1e-12);
    EXPECT_NEAR(span.font_size, 12, 1e-12);
    EXPECT_EQ(span.x, 50);
    EXPECT_EQ(span.y, 60);
    EXPECT_NEAR(span.width, 0.722 * 12, 1e-9);
    // The advance runs along the text's own x axis, upwards on the page.
    EXPECT_NEAR(t.run.text.text_matrix.f, 60 + 0.722 * 12, 1e-9);
}

TEST(ShowText, RiseOffsetsTheOriginAndMarksScripts) {
    struct Case {
        const char* name;
        double size;
        double rise;
        bool superscript;
        bool subscript;
    };
    const Case cases[] = {
        {"rise above a tenth", 12, 2, true, false},
        {"rise below minus a tenth", 12, -2, false, true},
        {"rise within a tenth", 12, 1, false, false},
        {"negative size counts by its magnitude", -12, 2, true, false},
        {"size 0 marks nothing", 0, 2, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextRun t(font_file(), font_names());
        t.run.graphics.state.ctm = {2, 0, 0, 2, 0, 0};
        t.run.graphics.state.rise = c.rise;
        t.select_font("F1", c.size);
        show_text(t.run, "H");
        ASSERT_EQ(t.run.output.spans.size(), 1u);
        EXPECT_EQ(t.run.output.spans[0].is_superscript, c.superscript);
        EXPECT_EQ(t.run.output.spans[0].is_subscript, c.subscript);
        EXPECT_EQ(t.run.output.spans[0].y, 2 * c.rise);  // the origin is (0, rise)
        EXPECT_EQ(t.run.output.spans[0].font_size, 2 * std::fabs(c.size));
    }
}

TEST(ShowText, RenderModeAndColour) {
    // The opacity is the fill's, or the stroke's for text that is only
    // stroked (fill 0.25, stroke 0.5 in every case).
    struct Case {
        std::uint64_t render_mode;
        core::Color fill;
        bool invisible;
        std::optional<core::Color> color;
        std::uint8_t alpha;
    };
    const Case cases[] = {
        {0, {0, 0, 0}, false, std::nullopt, 64},
        {3, {0, 0, 0}, true, std::nullopt, 64},
        {7, {255, 0, 0}, true, core::Color{255, 0, 0}, 64},
        {2, {0, 0, 1}, false, core::Color{0, 0, 1}, 64},
        {1, {0, 0, 0}, false, std::nullopt, 128},
        {5, {0, 0, 0}, false, std::nullopt, 128},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.render_mode);
        TextRun t(font_file(), font_names());
        t.select_font("F1", 10);
        t.run.graphics.state.render_mode = c.render_mode;
        t.run.graphics.state.fill_rgb = c.fill;
        t.run.graphics.state.fill_alpha = 0.25;
        t.run.graphics.state.stroke_alpha = 0.5;
        show_text(t.run, "H");
        ASSERT_EQ(t.run.output.spans.size(), 1u);
        EXPECT_EQ(t.run.output.spans[0].is_invisible, c.invisible);
        EXPECT_EQ(t.run.output.spans[0].color, c.color);
        EXPECT_EQ(t.run.output.spans[0].alpha, c.alpha);
    }
}

TEST(ShowText, EmptyStringMovesNothingAndMakesNoSpan) {
    for (const char* name : {"F1", "CID", "Broken"}) {
        SCOPED_TRACE(name);
        TextRun t(font_file(), font_names());
        t.run.text.text_matrix = {1, 0, 0, 1, 5, 5};
        t.select_font(name, 10);
        show_text(t.run, "");
        EXPECT_TRUE(t.run.output.spans.empty());
        EXPECT_EQ(t.run.text.text_matrix, (core::Transform{1, 0, 0, 1, 5, 5}));
        EXPECT_TRUE(t.run.showing.glyph_advances.empty());
        EXPECT_TRUE(t.run.showing.glyph_boxes.empty());
    }
}

// Strings shown with no usable font still advance, by 600-unit glyphs.
TEST(ShowText, WithoutFont) {
    struct Case {
        const char* name;
        std::string font_name;
        std::optional<ObjRef> font_ref;
        bool span;
    };
    const Case cases[] = {
        {"no font selected", "", std::nullopt, false},
        {"name not among the page's fonts", "F7", std::nullopt, false},
        {"reference never loaded", "Broken", ref(99), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextRun t(font_file(), font_names());
        t.run.graphics.state.font_name = c.font_name;
        t.run.graphics.state.font_ref = c.font_ref;
        t.run.graphics.state.font_size = 10;
        show_text(t.run, "abc");
        EXPECT_DOUBLE_EQ(t.run.text.text_matrix.e, 18);
        ASSERT_EQ(t.run.output.spans.size(), c.span ? 1u : 0u);
        if (!c.span)
            continue;
        // One replacement character for three codes: the lists that must
        // match the text are left out, the boxes are kept.
        const PdfTextSpan& span = t.run.output.spans[0];
        EXPECT_EQ(span.text, replacement);
        ASSERT_TRUE(span.font_name);
        EXPECT_EQ(*span.font_name, "Broken");
        EXPECT_EQ(span.font_id, nullptr);
        EXPECT_EQ(span.font_resolution, font::FontResolution{});
        EXPECT_EQ(span.space_width, std::nullopt);
        EXPECT_EQ(span.glyphs.char_advances(), std::nullopt);
        EXPECT_EQ(span.glyphs.char_codes(), std::nullopt);
        ASSERT_TRUE(span.glyphs.glyph_bboxes());
        EXPECT_EQ(span.glyphs.glyph_bboxes()->size(), 3u);
        EXPECT_DOUBLE_EQ(span.width, 18);
    }
}

// Which per-glyph lists a span keeps depends on how its codes line up with
// its characters.
TEST(ShowText, GlyphListsFollowTheText) {
    struct Case {
        const char* name;
        const char* font;
        std::string bytes;
        std::string text;
        bool advances;
        bool codes;
        bool gids;
    };
    const Case cases[] = {
        {"one byte per character", "F1", "Ab", "Ab", true, true, false},
        {"a ligature code reads two characters", "Lig", "\x01", "fi", true, true, false},
        {"two-byte codes, one character each", "CID", std::string("\x00\x01\x00\x01", 4), "AA", true, false, true},
        {"a two-byte code reads two characters", "CID", std::string("\x00\x02", 2), "ff", false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextRun t(font_file(), font_names());
        t.select_font(c.font, 10);
        show_text(t.run, c.bytes);
        ASSERT_EQ(t.run.output.spans.size(), 1u);
        const PdfTextSpan& span = t.run.output.spans[0];
        EXPECT_EQ(span.text, c.text);
        EXPECT_EQ(span.glyphs.char_advances().has_value(), c.advances);
        EXPECT_EQ(span.glyphs.char_codes().has_value(), c.codes);
        EXPECT_EQ(span.glyphs.char_gids().has_value(), c.gids);
        EXPECT_TRUE(span.glyphs.glyph_bboxes().has_value());
        // The scratch lists are emptied after every string, whatever the span took.
        const TextShowingScratch& scratch = t.run.showing;
        EXPECT_TRUE(scratch.glyph_advances.empty() && scratch.glyph_codes.empty() && scratch.glyph_ids.empty() &&
                    scratch.glyph_boxes.empty());
    }
}

TEST(GlyphMetrics, TwoByteCodes) {
    TextRun t(font_file(), font_names());
    t.select_font("CID", 10);
    t.run.graphics.state.word_spacing = 100;  // never applies to two-byte codes, 0020 included
    glyph_metrics(t.run, std::string("\x00\x01\x00\x20\x00\x02\x00", 7));
    // Widths 500, 250 and 700 by CID; the odd last byte is no code.
    expect_near(t.run.showing.glyph_advances, {5, 2.5, 7});
    EXPECT_EQ(t.run.showing.glyph_ids, (std::vector<std::uint16_t>{1, 0x20, 2}));
    EXPECT_TRUE(t.run.showing.glyph_codes.empty());
    EXPECT_EQ(t.run.showing.glyph_boxes.size(), 3u);
    EXPECT_DOUBLE_EQ(t.run.text.text_matrix.e, 14.5);
}

// Boxes are made for glyph lists only; the advances and the pen's move are
// the same without them, for simple and composite fonts.
TEST(GlyphMetrics, NoBoxesWithoutGlyphLists) {
    struct Case {
        const char* font;
        std::string bytes;
    };
    const Case cases[] = {{"F1", "i i"}, {"CID", std::string("\x00\x01\x00\x20\x00\x02", 6)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.font);
        TextRun with(font_file(), font_names());
        with.select_font(c.font, 10);
        glyph_metrics(with.run, c.bytes);
        TextRun without(font_file(), font_names());
        without.run.collect.glyphs = false;
        without.select_font(c.font, 10);
        glyph_metrics(without.run, c.bytes);
        EXPECT_EQ(with.run.showing.glyph_boxes.size(), 3u);
        EXPECT_TRUE(without.run.showing.glyph_boxes.empty());
        EXPECT_EQ(without.run.showing.glyph_advances, with.run.showing.glyph_advances);
        EXPECT_EQ(without.run.text.text_matrix.e, with.run.text.text_matrix.e);
    }
}

TEST(GlyphMetrics, WordSpacingFollowsByte32Only) {
    TextRun t(font_file(), font_names());
    t.select_font("F1", 10);
    t.run.graphics.state.word_spacing = 4;
    t.run.graphics.state.char_spacing = 1;
    glyph_metrics(t.run, "i i");
    expect_near(t.run.showing.glyph_advances, {2.22 + 1, 2.78 + 1 + 4, 2.22 + 1});
    EXPECT_EQ(t.run.showing.glyph_codes, (std::vector<std::uint8_t>{'i', ' ', 'i'}));
    EXPECT_TRUE(t.run.showing.glyph_ids.empty());
}

// A composite font whose embedded CMap has one-byte codes beside two-byte
// ones: codes are measured as they are decoded, by CID, and a one-byte space
// takes the word spacing.
TEST(GlyphMetrics, CodesCutByTheEmbeddedCMap) {
    TextRun t({object("<< /Type /Font /Subtype /Type0 /BaseFont /Mixed /Encoding 2 0 R /DescendantFonts [3 0 R] >>"),
               stream("2 begincodespacerange <00> <7F> <8000> <FFFF> endcodespacerange "
                      "2 begincidrange <20> <7E> 1 <8000> <80FF> 200 endcidrange"),
               object("<< /Type /Font /Subtype /CIDFontType0 /DW 1000 /W [1 [300] 34 [600] 200 [900]] >>")},
              {{"M", ref(1)}});
    t.select_font("M", 10);
    t.run.graphics.state.word_spacing = 2;
    glyph_metrics(t.run, std::string("A \x80\x00", 4));
    expect_near(t.run.showing.glyph_advances, {6, 3 + 2, 9});
    EXPECT_EQ(t.run.showing.glyph_ids, (std::vector<std::uint16_t>{'A', ' ', 0x8000}));
}

// A font of vertical writing (Identity-V) moves the pen down one em a glyph,
// character spacing added along the column; each glyph's box is centred on
// the column and hangs below its origin. The span starts at the pen and its
// width is the drop.
TEST(ShowText, VerticalWritingMovesDownTheColumn) {
    TextRun t({object("<< /Type /Font /Subtype /Type0 /BaseFont /Mincho /Encoding /Identity-V "
                      "/DescendantFonts [2 0 R] /ToUnicode 3 0 R >>"),
               object("<< /Type /Font /Subtype /CIDFontType0 /DW 1000 /W [1 [500]] >>"),
               stream("1 begincodespacerange <0000> <FFFF> endcodespacerange "
                      "2 beginbfchar <0001> <0041> <0002> <0042> endbfchar")},
              {{"V", ref(1)}});
    t.run.text.text_matrix = t.run.text.line_matrix = {1, 0, 0, 1, 100, 700};
    t.run.graphics.state.char_spacing = 1;
    t.select_font("V", 10);

    show_text(t.run, std::string("\x00\x01\x00\x02", 4));
    ASSERT_EQ(t.run.output.spans.size(), 1u);
    const PdfTextSpan& span = t.run.output.spans[0];
    EXPECT_EQ(span.text, "AB");
    EXPECT_TRUE(span.is_vertical);
    EXPECT_NEAR(span.x, 100, 1e-9);
    EXPECT_NEAR(span.y, 700, 1e-9);
    EXPECT_NEAR(span.width, 18, 1e-9);
    ASSERT_TRUE(span.glyphs.char_advances());
    expect_near(*span.glyphs.char_advances(), {9, 9});
    ASSERT_TRUE(span.glyphs.glyph_bboxes());
    ASSERT_EQ(span.glyphs.glyph_bboxes()->size(), 2u);
    expect_box((*span.glyphs.glyph_bboxes())[0], 97.5, 691, 102.5, 700);
    expect_box((*span.glyphs.glyph_bboxes())[1], 95, 682, 105, 691);
    EXPECT_NEAR(t.run.text.text_matrix.e, 100, 1e-9);
    EXPECT_NEAR(t.run.text.text_matrix.f, 682, 1e-9);

    // A position adjustment in TJ moves the pen along the column too.
    t.run.operands.clear();
    t.run.operands.push_back(Operand{OperandArray{{Operand{500.0}}}});
    show_positioned_strings(t.run);
    EXPECT_NEAR(t.run.text.text_matrix.e, 100, 1e-9);
    EXPECT_NEAR(t.run.text.text_matrix.f, 677, 1e-9);
}

TEST(GlyphBox, NonFiniteBoxesDegenerateToTheOrigin) {
    struct Case {
        const char* name;
        core::Transform text_to_page;
        double x;
        core::BoundingBox box;
    };
    const double inf = INFINITY;
    const Case cases[] = {
        {"finite", {1, 0, 0, 1, 10, 20}, 2, {12, 18, 15, 28.5}},
        {"infinite scale", {inf, 0, 0, 1, 10, 20}, 0, {0, 20, 0, 20}},
        {"NaN origin", {1, 0, 0, 1, NAN, 20}, 2, {0, 20, 0, 20}},
        {"infinite everywhere", {inf, inf, inf, inf, 0, 0}, 1, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GlyphBoxParameters parameters{8.5, -2, 0, c.text_to_page};
        std::vector<core::BoundingBox> boxes;
        glyph_box(parameters, boxes, c.x, 3);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], c.box);
    }
}

TEST(SpanSpaceWidth, PlausibleWidthsOnly) {
    auto simple = [](std::optional<font::SimpleWidths> widths, std::optional<std::string> name) {
        font::SimpleFont font;
        font.widths = std::move(widths);
        font.base_font = std::move(name);
        return font::PdfFont{font};
    };
    struct Case {
        const char* name;
        font::PdfFont font;
        double size;
        double scaling;
        std::optional<double> width;
    };
    const Case cases[] = {
        {"a quarter em", simple(font::SimpleWidths{32, {250}}, std::nullopt), 12, 100, 3},
        {"a third of the size is still plausible", simple(font::SimpleWidths{32, {333}}, "X"), 3, 100, 0.999},
        {"half an em is wider than a third", simple(font::SimpleWidths{32, {500}}, std::nullopt), 12, 100,
         std::nullopt},
        {"horizontal scaling narrows it", simple(font::SimpleWidths{32, {500}}, std::nullopt), 12, 50, 3},
        {"standard-14 width", simple(std::nullopt, "Helvetica"), 10, 100, 2.78},
        {"no space width", simple(std::nullopt, "Unknown"), 10, 100, std::nullopt},
        {"negative scaling", simple(font::SimpleWidths{32, {250}}, std::nullopt), 12, -100, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto width = span_space_width(c.font, c.size, c.scaling);
        ASSERT_EQ(width.has_value(), c.width.has_value());
        if (width) {
            EXPECT_NEAR(*width, *c.width, 1e-12);
        }
    }
}

TEST(ShowText, ActualTextReplacesTheGlyphs) {
    struct Case {
        const char* name;
        std::vector<ActualTextEntry> stack;  // outermost first
        std::vector<std::string> texts;      // of the spans of two strings "H" and "i"
    };
    const Case cases[] = {
        {"the first string takes the text, the second only advances", {{"X", false}}, {"X"}},
        {"an empty text hides both strings", {{"", false}}, {}},
        {"zero-width spaces only are ignored", {{"\xE2\x80\x8B\xE2\x80\x8B", false}}, {"H", "i"}},
        {"an entry without text defers to the one outside", {{"Yz", false}, {std::nullopt, false}}, {"Yz"}},
        {"the innermost text counts", {{"outer", false}, {"inner", false}}, {"inner"}},
        {"an entry already used shows nothing", {{"X", true}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextRun t(font_file(), font_names());
        t.select_font("F1", 10);
        t.run.marked.actual_text_stack = c.stack;
        t.run.marked.mcid_stack.assign(c.stack.size(), std::nullopt);
        show_text(t.run, "H");
        show_text(t.run, "i");
        std::vector<std::string> texts;
        for (const PdfTextSpan& span : t.run.output.spans)
            texts.push_back(span.text);
        EXPECT_EQ(texts, c.texts);
        EXPECT_NEAR(t.run.text.text_matrix.e, 7.22 + 2.22, 1e-9);  // both strings advanced
    }
}

TEST(ShowText, InvisibleCharacters) {
    for (char32_t c : {0x00, 0x1F, 0x7F, 0x9F, 0xAD, 0x200B, 0x200F, 0x2060, 0x2064, 0xFEFF})
        EXPECT_TRUE(is_invisible_character(c)) << std::hex << std::uint32_t(c);
    for (char32_t c : {0x20, 0x41, 0xA0, 0x200A, 0x2010, 0x2065, 0xFFFD})
        EXPECT_FALSE(is_invisible_character(c)) << std::hex << std::uint32_t(c);
}

TEST(ShowText, MarkedContentIdentifierOfTheInnermostSequenceWithOne) {
    TextRun t(font_file(), font_names());
    t.select_font("F1", 10);
    t.run.marked.mcid_stack = {3, 7, std::nullopt};
    t.run.marked.actual_text_stack.resize(3);
    show_text(t.run, "H");
    ASSERT_EQ(t.run.output.spans.size(), 1u);
    EXPECT_EQ(t.run.output.spans[0].mcid, 7);
}

// The strings of one font share its two strings without taking the
// document's lock again.
TEST(ShowText, ConsecutiveSpansOfOneFontSkipTheNameCache) {
    TextRun t(font_file(), font_names());
    t.select_font("F1", 10);
    show_text(t.run, "H");
    std::unique_lock held(t.run.fonts.name_cache->mutex);
    auto shown = std::async(std::launch::async, [&] { show_text(t.run, "i"); });
    EXPECT_EQ(shown.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    held.unlock();
    shown.get();
    ASSERT_EQ(t.run.output.spans.size(), 2u);
    EXPECT_EQ(t.run.output.spans[0].font_name, t.run.output.spans[1].font_name);

    t.select_font("CID", 10);
    show_text(t.run, std::string("\x00\x01", 2));
    ASSERT_EQ(t.run.output.spans.size(), 3u);
    EXPECT_EQ(*t.run.output.spans[2].font_name, "Gothic");
    EXPECT_EQ(*t.run.output.spans[2].font_id, "ABCDEF+Gothic");
    EXPECT_EQ(t.run.fonts.last_strings->font, ref(2));
}

// 1,000,000 spans is the most a run keeps, counted over the run and every
// nested run; further strings still move the text and take no paint order.
TEST(ShowText, SpanLimit) {
    TextRun t(font_file(), font_names());
    t.select_font("F1", 10);
    ASSERT_EQ(t.run.guards.page.spans.limit, limits::max_spans_per_run);
    t.run.guards.page.spans.used = limits::max_spans_per_run - 1;
    show_text(t.run, "H");
    EXPECT_EQ(t.run.output.spans.size(), 1u);
    EXPECT_EQ(t.run.output.z_counter, 1u);
    std::size_t records = t.sink().records.size();
    show_text(t.run, "i");
    show_text(t.run, "i");
    EXPECT_EQ(t.run.output.spans.size(), 1u);
    EXPECT_EQ(t.run.output.z_counter, 1u);
    EXPECT_NEAR(t.run.text.text_matrix.e, 7.22 + 2 * 2.22, 1e-9);
    ASSERT_EQ(t.sink().records.size(), records + 1);
    EXPECT_EQ(t.sink().records.back(), testing::run_record(PdfWarningKind::InvalidState,
                                                           "span count exceeded limit (1000000), dropping further "
                                                           "text"));
}

// The page's glyph budget counts every measured glyph, shown in a span or
// not. The string that passes it makes no span; after it strings are
// dropped whole: no span, no advance, no further warning.
TEST(ShowText, GlyphBudget) {
    TextRun t(font_file(), font_names());
    ASSERT_EQ(t.run.guards.page.glyphs.limit, limits::max_page_glyphs);
    t.run.guards.page.glyphs.limit = 5;
    t.select_font("F1", 10);
    show_text(t.run, "Hi");
    show_text(t.run, "Hi");
    EXPECT_EQ(t.run.output.spans.size(), 2u);
    for (const auto& record : t.sink().records)
        EXPECT_NE(record.kind, PdfWarningKind::ResourceLimit) << record.message;
    std::size_t records = t.sink().records.size();
    show_text(t.run, "Hi");
    const double moved = t.run.text.text_matrix.e;
    show_text(t.run, "Hi");
    EXPECT_EQ(t.run.output.spans.size(), 2u);
    EXPECT_EQ(t.run.output.z_counter, 2u);
    EXPECT_EQ(t.run.text.text_matrix.e, moved);
    ASSERT_EQ(t.sink().records.size(), records + 1);
    EXPECT_EQ(t.sink().records.back(),
              testing::run_record(PdfWarningKind::ResourceLimit,
                                  "glyph count exceeded page limit (5), dropping further text"));
}

}  // namespace text_showing_test
}  // namespace zarn::pdf
