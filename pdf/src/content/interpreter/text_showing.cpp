#include "pdf/src/content/interpreter/text_showing.h"

#include "pdf/src/content/color/color_conversion.h"
#include "pdf/src/content/interpreter/font_selection.h"
#include "pdf/src/content/interpreter/marked_content.h"
#include "pdf/src/content/interpreter/text_clip.h"
#include "pdf/src/content/interpreter/type3_probe.h"
#include "pdf/src/limits.h"

#include "core/src/format.h"
#include "core/src/unicode.h"
#include "font/src/font_decode.h"
#include "font/src/font_widths.h"
#include "font/src/predefined_cmaps.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <variant>

namespace zarn::pdf {
namespace {

constexpr double degrees_per_radian = 57.29577951308232;
constexpr double smallest_font_size = 2.220446049250313e-16;  // below it rise says nothing
constexpr double missing_font_glyph_width = 600;                // glyphs of a font not loaded

// Unicode scalar values in well-formed UTF-8: every byte that does not
// continue a sequence starts one.
std::size_t scalar_count(std::string_view text) {
    std::size_t count = 0;
    for (unsigned char c : text)
        count += (c & 0xC0) != 0x80;
    return count;
}

bool has_visible_character(std::string_view text) {
    for (std::size_t position = 0; position < text.size();) {
        if (!is_invisible_character(core::next_code_point(text, position)))
            return true;
    }
    return false;
}

enum class TextSource : std::uint8_t {
    Glyphs,      // decode the shown string
    ActualText,  // the text is already in place
    Nothing,     // the string only advances
};

// The ActualText of the innermost marked-content sequence that has one
// stands for the glyphs inside it: the first string shown there takes all of
// it, later strings show nothing. An empty one hides the glyphs; one made of
// invisible characters only is ignored.
TextSource actual_text_source(ContentInterpreter& run, std::string& text) {
    ActualTextEntry* entry = current_actual_text(run);
    if (!entry)
        return TextSource::Glyphs;
    const std::string& actual = *entry->text;
    if (actual.empty())
        return TextSource::Nothing;
    if (!has_visible_character(actual))
        return TextSource::Glyphs;
    if (entry->used)
        return TextSource::Nothing;
    text = actual;
    entry->used = true;
    return TextSource::ActualText;
}

// The per-glyph lists go to the span only when they line up with its text:
// one entry per character, or one per code when a code decoded to several
// characters (a ligature). They are packed into the span's one block, and the
// scratch lists keep their storage for the next string.
void hand_glyph_lists(ContentInterpreter& run, PdfTextSpan& span) {
    if (run.collect.glyphs) {
        std::size_t n = scalar_count(span.text);
        std::size_t advances = run.showing.glyph_advances.size();
        std::size_t codes = run.showing.glyph_codes.size();
        std::size_t ids = run.showing.glyph_ids.size();
        core::GlyphListViews lists;
        if (advances > 0 && (advances == n || (codes > 0 && advances == codes && codes < n)))
            lists.char_advances = run.showing.glyph_advances;
        if (codes > 0 && (codes == n || (advances == codes && codes < n)))
            lists.char_codes = run.showing.glyph_codes;
        if (ids > 0 && (ids == n || (ids < n && advances == ids)))
            lists.char_gids = run.showing.glyph_ids;
        if (!run.showing.glyph_boxes.empty())
            lists.glyph_bboxes = run.showing.glyph_boxes;
        span.glyphs = core::GlyphLists(lists);
    }
    run.showing.glyph_advances.clear();
    run.showing.glyph_codes.clear();
    run.showing.glyph_ids.clear();
    run.showing.glyph_boxes.clear();
}

// Whether a composite font's codes all have one length, so that a shorter
// code at the end of a string is a fragment rather than a code.
bool fixed_code_length(const font::CompositeFont& font) {
    return !font.cmap && !font::predefined_mixed_length_cmap(font.encoding_name);
}

// Measures the string, charging its glyphs to the page's budget.
void measure_glyphs(ContentInterpreter& run, std::string_view bytes) {
    glyph_metrics(run, bytes);
    run.guards.page.glyphs.used += run.showing.glyph_advances.size();
    // A spent document budget stops the run; the span is then dropped below.
    spend_document(run, ContentBudgetKind::Glyphs, run.showing.glyph_advances.size());
}

// Whether the page's glyph budget is past; the first time, the warning.
bool glyph_budget_exceeded(ContentInterpreter& run) {
    const PageBudget& glyphs = run.guards.page.glyphs;
    if (glyphs.used <= glyphs.limit)
        return false;
    if (!run.warned.glyph_budget) {
        run.warned.glyph_budget = true;
        run_warning(run, core::format("glyph count exceeded page limit ({}), dropping further text", glyphs.limit),
                    PdfWarningKind::ResourceLimit);
    }
    return true;
}

}  // namespace

bool is_invisible_character(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0xAD || (c >= 0x200B && c <= 0x200F) ||
           (c >= 0x2060 && c <= 0x2064) || c == 0xFEFF;
}

void append_decoded_glyphs(ContentInterpreter& run, std::string_view bytes, std::string& out) {
    // No codes, no text: not even the replacement character of a font that
    // failed to load.
    if (bytes.empty())
        return;
    const LoadedFont* loaded = current_loaded_font(run);
    if (!loaded) {
        out += core::replacement_character_utf8;
        return;
    }
    ObjRef ref = *run.graphics.state.font_ref;
    if (std::holds_alternative<font::Type3Font>(loaded->font.value) && loaded->type3_procedures &&
        !loaded->type3_procedures->char_procs.empty()) {
        append_type3_text(run, ref, bytes, out);
        return;
    }
    font::FontDecodeContext context{run.showing.glyph_text_cache, std::int32_t(ref.num), std::int16_t(ref.gen),
                                    loaded->font};
    font::append_font_string_cached(context, bytes, out);
}

std::string decode_glyphs(ContentInterpreter& run, std::string_view bytes) {
    std::string text;
    append_decoded_glyphs(run, bytes, text);
    return text;
}

GlyphBoxParameters glyph_box_parameters(const ContentInterpreter& run) {
    double size = std::fabs(run.graphics.state.font_size);
    return {0.85 * size, -0.2 * size, run.graphics.state.rise,
            core::multiply(run.text.text_matrix, run.graphics.state.ctm)};
}

namespace {

// The page-space box of the text-space rectangle from (x, y) spanning w
// along the baseline and h up it; when the box is not finite, the point
// (anchor_x, anchor_y) stands for it.
core::BoundingBox text_rect_box(const core::Transform& m, double x, double y, double w, double h, double anchor_x,
                                double anchor_y) {
    // The rectangle maps to a parallelogram: one corner plus the images of
    // its two sides, whose extent each side widens on one end.
    core::Point corner = core::transform_point(m, x, y);
    double wx = w * m.a, wy = w * m.b;
    double hx = h * m.c, hy = h * m.d;
    core::BoundingBox box{corner.x + std::min(0.0, wx) + std::min(0.0, hx),
                          corner.y + std::min(0.0, wy) + std::min(0.0, hy),
                          corner.x + std::max(0.0, wx) + std::max(0.0, hx),
                          corner.y + std::max(0.0, wy) + std::max(0.0, hy)};
    // min and max pass over a NaN, so the parts are tested besides the sums.
    bool finite = std::isfinite(corner.x) && std::isfinite(corner.y) && std::isfinite(wx) && std::isfinite(wy) &&
                  std::isfinite(hx) && std::isfinite(hy) && std::isfinite(box.x_min) && std::isfinite(box.y_min) &&
                  std::isfinite(box.x_max) && std::isfinite(box.y_max);
    if (!finite) {
        core::Point anchor = core::transform_point(m, anchor_x, anchor_y);
        double px = std::isfinite(anchor.x) ? anchor.x : 0;
        double py = std::isfinite(anchor.y) ? anchor.y : 0;
        box = {px, py, px, py};
    }
    return box;
}

// A glyph of vertical writing hangs below its origin, centred on the
// column: it spans its horizontal width across and one advance down.
void vertical_glyph_box(const GlyphBoxParameters& parameters, std::vector<core::BoundingBox>& boxes, double y,
                        double width, double advance) {
    boxes.push_back(text_rect_box(parameters.text_to_page, -width / 2, y + advance, width, -advance, 0, y));
}

}  // namespace

void glyph_box(const GlyphBoxParameters& parameters, std::vector<core::BoundingBox>& boxes, double x, double w) {
    boxes.push_back(text_rect_box(parameters.text_to_page, x, parameters.rise + parameters.descent, w,
                                  parameters.ascent - parameters.descent, x, parameters.rise));
}

bool writes_vertically(const ContentInterpreter& run) {
    const LoadedFont* loaded = current_loaded_font(run);
    const auto* composite = loaded ? std::get_if<font::CompositeFont>(&loaded->font.value) : nullptr;
    return composite && composite->vertical;
}

void glyph_metrics(ContentInterpreter& run, std::string_view bytes) {
    const GraphicsState& state = run.graphics.state;
    const LoadedFont* loaded = current_loaded_font(run);
    const font::PdfFont* font = loaded ? &loaded->font : nullptr;
    const auto* composite = font ? std::get_if<font::CompositeFont>(&font->value) : nullptr;
    const double size = state.font_size;
    const double tc = state.char_spacing;
    const double tw = state.word_spacing;
    const double th = state.horizontal_scaling / 100;
    // The glyphs' boxes go only into the glyph lists of the spans: a run
    // that keeps none measures advances alone.
    const bool want_boxes = run.collect.glyphs;
    const GlyphBoxParameters box = want_boxes ? glyph_box_parameters(run) : GlyphBoxParameters{};

    std::vector<double>& advances = run.showing.glyph_advances;
    std::vector<core::BoundingBox>& boxes = run.showing.glyph_boxes;
    advances.clear();
    boxes.clear();
    run.showing.glyph_codes.clear();
    run.showing.glyph_ids.clear();
    double x = 0;  // the offset of the next glyph, and in the end the advance

    if (!composite) {
        advances.reserve(bytes.size());
        if (want_boxes)
            boxes.reserve(bytes.size());
        for (unsigned char v : bytes) {
            double u = font ? font::glyph_width(*font, v) : missing_font_glyph_width;
            double tx = u / 1000 * size;
            if (want_boxes)
                glyph_box(box, boxes, x, th * tx);
            double advance = (tx + tc + (v == 32 ? tw : 0)) * th;
            advances.push_back(advance);
            x += advance;
        }
        run.showing.glyph_codes.assign(bytes.begin(), bytes.end());
    } else {
        // Vertical writing moves the pen one em down a glyph (the default
        // vertical metrics), spacing added along the column; each glyph hangs
        // below its origin, centred on the column.
        const bool vertical = composite->vertical;
        font::CodeSplitter splitter(*font);
        bool fixed = fixed_code_length(*composite);
        std::size_t most_codes = fixed ? bytes.size() / std::max<std::size_t>(composite->code_length, 1) : bytes.size();
        advances.reserve(most_codes);
        if (want_boxes)
            boxes.reserve(most_codes);
        run.showing.glyph_ids.reserve(most_codes);
        for (std::size_t position = 0; position < bytes.size();) {
            std::size_t length = splitter.length_at(bytes, position);
            if (fixed && length < composite->code_length)
                break;  // a fragment of a code at the end
            std::string_view code = bytes.substr(position, length);
            position += length;
            double width = font::code_width(*font, code) / 1000 * size;
            // Word spacing belongs to the single-byte code 32 only.
            double word = code.size() == 1 && code[0] == ' ' ? tw : 0;
            double advance = 0;
            if (vertical) {
                double drop = -size + tc + word;
                if (want_boxes)
                    vertical_glyph_box(box, boxes, x, width, drop);
                advance = drop;
                advances.push_back(-drop);
            } else {
                if (want_boxes)
                    glyph_box(box, boxes, x, th * width);
                advance = (width + tc + word) * th;
                advances.push_back(advance);
            }
            x += advance;
            std::uint16_t low = std::uint8_t(code.back());
            if (code.size() >= 2)
                low |= std::uint16_t(std::uint8_t(code[code.size() - 2]) << 8);
            run.showing.glyph_ids.push_back(low);
        }
        if (vertical) {
            // x is the column's drop: the pen moves along the text's y axis.
            run.text.text_matrix.e += x * run.text.text_matrix.c;
            run.text.text_matrix.f += x * run.text.text_matrix.d;
            return;
        }
    }

    run.text.text_matrix.e += x * run.text.text_matrix.a;
    run.text.text_matrix.f += x * run.text.text_matrix.b;
}

std::optional<double> span_space_width(const font::PdfFont& font, double font_size, double horizontal_scaling) {
    auto width = font::font_space_width(font);
    if (!width)
        return std::nullopt;
    double v = *width / 1000 * font_size * horizontal_scaling / 100;
    if (v > 0 && v <= font_size / 3)
        return v;
    return std::nullopt;
}

namespace {

// Whether the character spacing is a word space of its own after each
// glyph of a simple font: at least 0.8 of the font's space (justified lines
// narrow spaces a little). Ghostscript writes "show ctime" as the string
// "wc" with the space folded into the spacing, so each glyph then goes out
// as a span of its own. Letter-spaced text stays whole below that.
bool spacing_separates_glyphs(const ContentInterpreter& run) {
    const GraphicsState& state = run.graphics.state;
    if (state.char_spacing <= 0)
        return false;
    const LoadedFont* loaded = current_loaded_font(run);
    if (!loaded || std::holds_alternative<font::CompositeFont>(loaded->font.value))
        return false;
    const double size = std::fabs(state.font_size);
    const double scaling = state.horizontal_scaling / 100;
    const double gap = state.char_spacing * std::fabs(scaling);
    if (auto space = span_space_width(loaded->font, size, state.horizontal_scaling))
        return gap >= 0.8 * std::fabs(*space);
    return gap >= 0.2 * size;
}

// `spaced`: the glyph was split off by its character spacing, which is then
// a gap after it rather than part of its width.
void show_string(ContentInterpreter& run, std::string_view bytes, bool spaced);

// A space character inside a simple font's string whose advance, after
// character and word spacing, is under a third of the font's space is no
// word break: Ghostscript kerns "PATTERN" as the string "PA T" with the
// space squeezed almost to nothing. Such a space leaves the text, and its
// advance goes to the glyph before it. Only strings of one character per
// code are looked at. The glyphs' boxes, kept when the run collects glyph
// lists, go with their glyphs.
void drop_squeezed_spaces(ContentInterpreter& run, std::string& text, double space_width) {
    std::vector<std::uint8_t>& codes = run.showing.glyph_codes;
    std::vector<double>& advances = run.showing.glyph_advances;
    std::vector<core::BoundingBox>& boxes = run.showing.glyph_boxes;
    const bool with_boxes = run.collect.glyphs;
    const std::size_t n = codes.size();
    if (n < 3 || advances.size() != n || (with_boxes && boxes.size() != n) || !run.showing.glyph_ids.empty())
        return;
    bool any = false;
    for (std::size_t i = 1; i + 1 < n && !any; ++i)
        any = codes[i] == ' ' && advances[i] < space_width / 3;
    if (!any)
        return;
    std::vector<char32_t> characters;
    for (std::size_t position = 0; position < text.size();)
        characters.push_back(core::next_code_point(text, position));
    if (characters.size() != n)
        return;
    std::string kept;
    std::size_t out = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const bool squeezed = i > 0 && i + 1 < n && codes[i] == ' ' && characters[i] == U' ' &&
                              advances[i] < space_width / 3;
        if (squeezed) {
            advances[out - 1] += advances[i];
            continue;
        }
        core::append_utf8(kept, characters[i]);
        codes[out] = codes[i];
        advances[out] = advances[i];
        if (with_boxes)
            boxes[out] = boxes[i];
        ++out;
    }
    codes.resize(out);
    advances.resize(out);
    if (with_boxes)
        boxes.resize(out);
    text = std::move(kept);
}

}  // namespace

void show_text(ContentInterpreter& run, std::string_view bytes) {
    if (bytes.size() > 1 && spacing_separates_glyphs(run)) {
        for (std::size_t i = 0; i < bytes.size(); ++i)
            show_string(run, bytes.substr(i, 1), true);
        return;
    }
    show_string(run, bytes, false);
}

namespace {

void show_string(ContentInterpreter& run, std::string_view bytes, bool spaced) {
    // Text of a clipping mode that a budget leaves out would be missing
    // from the text object's clip, so then none is made.
    const bool clipping = run.graphics.state.render_mode >= 4;
    // Past the page's glyph budget text is neither decoded nor measured:
    // no span of the run could take it.
    if (run.warned.glyph_budget) {
        run.text.clip_runs_dropped = run.text.clip_runs_dropped || clipping;
        return;
    }
    if (run.graphics.state.font_name.empty() || !run.graphics.state.font_ref) {
        measure_glyphs(run, bytes);
        glyph_budget_exceeded(run);
        return;
    }

    // Geometry before anything moves: the direction of the text and its up
    // vector in page space, and the origin raised by the rise.
    const core::Transform tm = run.text.text_matrix;
    const core::Transform ctm = run.graphics.state.ctm;
    const double rise = run.graphics.state.rise;
    const double dx = tm.a * ctm.a + tm.b * ctm.c;
    const double dy = tm.a * ctm.b + tm.b * ctm.d;
    const double ux = tm.c * ctm.a + tm.d * ctm.c;
    const double uy = tm.c * ctm.b + tm.d * ctm.d;
    const double x0 = rise * ux + (tm.e * ctm.a + tm.f * ctm.c + ctm.e);
    const double y0 = rise * uy + (tm.e * ctm.b + tm.f * ctm.d + ctm.f);

    PdfTextSpan span;
    TextSource source = actual_text_source(run, span.text);
    if (source == TextSource::Glyphs) {
        // A Type 3 glyph procedure may run here; it restores the state.
        append_decoded_glyphs(run, bytes, span.text);
        if (span.text.empty())
            source = TextSource::Nothing;
    }
    if (source == TextSource::Nothing) {
        measure_glyphs(run, bytes);
        glyph_budget_exceeded(run);
        return;
    }

    const GraphicsState& state = run.graphics.state;
    const double scale_squared = dx * dx + dy * dy;
    span.advance_scale = std::sqrt(scale_squared);
    span.font_size = scale_squared > 0 ? std::fabs(state.font_size) * span.advance_scale : std::fabs(state.font_size);

    if (const LoadedFont* loaded = current_loaded_font(run)) {
        ObjRef ref = *state.font_ref;
        if (!run.fonts.last_strings || run.fonts.last_strings->font != ref)
            run.fonts.last_strings =
                LastFontStrings{ref, intern_font_strings(*run.fonts.name_cache, ref, loaded->font)};
        span.font_name = run.fonts.last_strings->strings.name;
        span.font_id = run.fonts.last_strings->strings.id;
        span.font_key = run.fonts.last_strings->strings.key;
        if (const auto* composite = std::get_if<font::CompositeFont>(&loaded->font.value))
            span.is_vertical = composite->vertical;
        span.space_width = span_space_width(loaded->font, span.font_size, state.horizontal_scaling);
        span.font_resolution = loaded->resolution;
    } else {
        span.font_name = std::make_shared<const std::string>(state.font_name);
    }

    measure_glyphs(run, bytes);
    // The space width is in page units, the advances in text space.
    if (source == TextSource::Glyphs && span.space_width && span.advance_scale > 0)
        drop_squeezed_spaces(run, span.text, *span.space_width / span.advance_scale);
    const double e1 = run.text.text_matrix.e;
    const double f1 = run.text.text_matrix.f;
    const double x1 = rise * ux + (e1 * ctm.a + f1 * ctm.c + ctm.e);
    const double y1 = rise * uy + (e1 * ctm.b + f1 * ctm.d + ctm.f);
    span.width = std::sqrt((x1 - x0) * (x1 - x0) + (y1 - y0) * (y1 - y0));
    if (spaced) {
        // The glyph's advance and the span's width stop at the glyph; the
        // text matrix has still moved past the spacing.
        const double spacing = state.char_spacing * state.horizontal_scaling / 100;
        span.width = std::max(0.0, span.width - spacing * span.advance_scale);
        if (!run.showing.glyph_advances.empty())
            run.showing.glyph_advances.back() = std::max(0.0, run.showing.glyph_advances.back() - spacing);
    }
    span.rotation = std::atan2(dy, dx) * degrees_per_radian;
    // The up vector lies clockwise of the direction: y is turned over.
    span.is_mirrored = dx * uy - dy * ux < 0;
    if (state.fill_rgb != core::Color{0, 0, 0})
        span.color = state.fill_rgb;
    const double size = std::fabs(state.font_size);
    if (size >= smallest_font_size) {
        span.is_superscript = rise > 0.1 * size;
        span.is_subscript = rise < -0.1 * size;
    }

    if (glyph_budget_exceeded(run) || !spend_document(run, ContentBudgetKind::TextBytes, span.text.size())) {
        run.text.clip_runs_dropped = run.text.clip_runs_dropped || clipping;
        return;
    }
    PageBudget& spans = run.guards.page.spans;
    if (spans.spent()) {
        run.text.clip_runs_dropped = run.text.clip_runs_dropped || clipping;
        if (!run.warned.span_limit) {
            run.warned.span_limit = true;
            run_warning(run, core::format("span count exceeded limit ({}), dropping further text", spans.limit));
        }
        return;
    }
    ++spans.used;

    hand_glyph_lists(run, span);
    span.z_index = ++run.output.z_counter;
    if (auto mcid = current_mcid(run))
        span.mcid = std::int32_t(*mcid);
    if (state.char_spacing != 0)
        span.letter_spacing = state.char_spacing;
    span.is_invisible = state.render_mode == 3 || state.render_mode == 7;
    // Text shown by stroking only takes the stroke's opacity.
    const bool stroked_only = state.render_mode == 1 || state.render_mode == 5;
    span.alpha = unit_to_byte(stroked_only ? state.stroke_alpha : state.fill_alpha);
    span.blend_mode = state.blend_mode;
    span.clip = state.clip_paths;
    span.mask_group = state.soft_mask;
    span.x = x0;
    span.y = y0;
    if (clipping)
        keep_clip_run(run, span);
    run.output.spans.push_back(std::move(span));
}

}  // namespace

}  // namespace zarn::pdf
