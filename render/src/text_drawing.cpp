#include "render/src/text_drawing.h"

#include "core/src/format.h"
#include "core/src/unicode.h"
#include "render/src/auto_hinter/autohint.h"
#include "render/src/auto_hinter/metrics.h"
#include "render/src/convert.h"
#include "render/src/glyph_lookup.h"
#include "render/src/outline_fit.h"
#include "render/src/rasterizer.h"
#include "render/src/snap_setting.h"
#include "render/src/split_contours.h"
#include "render/src/truetype_hinting.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <utility>

namespace zarn::render {

namespace {

constexpr std::uint32_t glyph_key_base = 0xF0000u;
// The glyph key of a bitmap of a glyph fitted by its font's own hinting
// program (its glyph id is the key's source); beyond every character and
// every 0xF0000 + code or glyph id.
constexpr std::uint32_t bytecode_hinted_key = 0x110000u;
// Below this size glyphs are drawn without the auto-hinter: a pixel or two
// per stem leaves nothing to fit.
constexpr std::uint16_t min_autohint_ppem = 10;
constexpr core::Color placeholder_grey{180, 180, 180};

std::vector<char32_t> scalars_of(std::string_view text) {
    std::vector<char32_t> out;
    out.reserve(text.size());
    std::size_t position = 0;
    while (position < text.size())
        out.push_back(core::next_code_point(text, position));
    return out;
}

std::uint16_t clamp_u16(double v) {
    if (!(v > 0))
        return 0;
    return v >= 65535.0 ? 65535 : std::uint16_t(v);
}

// Half away from zero, into 32 bits.
std::int32_t round_i32(double v) { return trunc_i32(std::round(v)); }

std::uint8_t phase_of(double pen_x) {
    const double phase = std::floor((pen_x - std::floor(pen_x)) * 24);
    if (!(phase > 0))
        return 0;
    return phase >= 23 ? 23 : std::uint8_t(phase);
}

// An outline found by one lookup or another: shared from the cache's memo,
// or made for this glyph alone. `blank` is a glyph of the document's font
// without an outline (a zero-width mark, a space under another code), which
// draws nothing rather than a fallback glyph or a placeholder.
struct FoundOutline {
    SharedOutline shared;
    std::optional<font::GlyphOutline> owned;
    bool blank = false;

    const font::GlyphOutline* get() const { return owned ? &*owned : shared.get(); }
};

FoundOutline by_gid_or_char(FontCache& fonts, std::string_view key, std::uint16_t gid, char32_t ch) {
    if (auto outline = glyph_outline_by_gid(fonts, key, gid))
        return FoundOutline{nullptr, std::move(outline)};
    // Glyph 0 is .notdef: the document had no glyph, so the character is
    // looked for elsewhere.
    if (gid != 0 && font_has_glyph_id(fonts, key, gid))
        return FoundOutline{nullptr, std::nullopt, true};
    return FoundOutline{glyph_outline_for_char(fonts, key, ch), std::nullopt};
}

// What one run's glyphs share.
struct RunSetup {
    std::string_view font_key;
    // The font as warnings name it: the producer's name, not the key.
    std::string_view font_shown;
    std::uint32_t signature = 0;
    core::Color color;
    std::uint8_t alpha = 255;
    TextOrientation orientation = TextOrientation::Horizontal;
    double unit_scale = 0;
    std::uint16_t quarter_size = 0;
    std::uint16_t ppem = 0;
    std::optional<font::PsHintParams> hint_params;
    // The direction of a turned run, counter-clockwise from the page's x
    // axis: its glyphs are turned by it.
    double turn_cos = 1;
    double turn_sin = 0;
    // Glyphs hang mirrored below the baseline (core::TextRun::is_mirrored).
    bool mirrored = false;
    // A Type 3 font: glyphs are found by code only (is_type3_font).
    bool type3 = false;
    // Whether glyphs are fitted to the pixel grid by their stem hints: only
    // on pages drawn snapped to the grid. Elsewhere outlines are drawn as
    // they are, which puts every glyph's ink where the page puts it; the
    // fitting moved stems by up to half a pixel, and at 72 to 150 dpi the
    // mean grey error of 155 pages of documentation against the usual
    // viewers grew by a fifth.
    bool fit_stems = false;
    // Whether glyphs are tried through the font's own TrueType hinting
    // programs first. Only in horizontal runs on snapped pages: those
    // glyphs are drawn upright, and a turned run draws its glyphs turned.
    bool bytecode_hinting = false;
    // The font's measure for the auto-hinter; null where glyphs are not
    // auto-hinted (small sizes, superscripts and subscripts, fonts with
    // nothing to measure).
    const GlobalMetrics* metrics = nullptr;
};

void composite_at(TextTarget& target, const CoverageBitmap& bitmap, const RunSetup& run, double x, double pen_y) {
    composite_coverage(target.page, bitmap, run.color, floor_i32(x), round_i32(pen_y), run.alpha, target.clip);
}

// An outline's contours turned over about the baseline, for mirrored runs.
void mirror_contours(Contours& contours) {
    for (auto& contour : contours)
        for (font::OutlinePoint& point : contour)
            point.y = -point.y;
}

// The glyph's contours as they are rasterised: mirrored for mirrored runs,
// turned for vertical runs, and, when stems are fitted, fitted on the x
// axis to the glyph's vertical stems.
Contours placed_contours(const font::GlyphOutline& outline, TextOrientation turn, double unit_scale, bool mirrored,
                         bool fit_stems) {
    Contours contours = outline.contours;
    if (mirrored)
        mirror_contours(contours);
    if (turn != TextOrientation::Horizontal) {
        for (auto& contour : contours) {
            for (font::OutlinePoint& point : contour) {
                const double x = point.x;
                const double y = point.y;
                if (turn == TextOrientation::VerticalUp) {
                    point.x = -y;
                    point.y = x;
                } else {
                    point.x = y;
                    point.y = -x;
                }
            }
        }
    }
    if (fit_stems && !outline.vstems.empty()) {
        const StemHints x_stems{{}, outline.vstems};
        contours = prepare_path(contours, &x_stems, nullptr, unit_scale);
    }
    return contours;
}

// The bitmap of an outline at the phase. The auto-hinter fits it where the
// run allows; its x adjustments, in pixels, go with the bitmap. Otherwise,
// when the run fits stems, the glyph's horizontal stems and the font's hint
// values fit it, but only when it has no vertical stems (those have fitted
// it already).
std::optional<CoverageBitmap> rasterized(const font::GlyphOutline& outline, const Contours& contours,
                                         const RunSetup& run, std::uint8_t phase, XAxisHinting x_axis) {
    const OutlineCurves curves = outline.quadratic ? OutlineCurves::Quadratic : OutlineCurves::Cubic;
    const double x_offset = (phase + 0.5) / 24;
    if (run.metrics) {
        const AutoHintResult hinted = autohint_with_scratch(contours, *run.metrics, x_axis, run.unit_scale);
        std::optional<CoverageBitmap> bitmap =
            rasterize_fill(hinted.contours, nullptr, nullptr, curves, run.unit_scale, x_offset, 0);
        if (bitmap) {
            bitmap->dx_min = hinted.dx_min * run.unit_scale;
            bitmap->dx_max = hinted.dx_max * run.unit_scale;
        }
        return bitmap;
    }
    const bool fit_y = run.fit_stems && outline.vstems.empty();
    const StemHints y_stems{outline.hstems, {}};
    // A mirrored glyph's horizontal stems lie where the outline was before.
    const StemHints* hints = fit_y && !run.mirrored && !outline.hstems.empty() ? &y_stems : nullptr;
    const font::PsHintParams* params = fit_y && run.hint_params ? &*run.hint_params : nullptr;
    return rasterize_fill(contours, hints, params, curves, run.unit_scale, x_offset, 0);
}

// The phase of a glyph placed on whole pixels, beyond the 24 sub-pixel ones.
constexpr std::uint8_t whole_pixel_phase = 24;

// Draws glyph `gid` as the font's own hinting program fits it, its origin
// at floor(x) plus the phase (none for whole_pixel_phase), its baseline at
// pen_y rounded.
// The bitmap is kept on the page like any other glyph's. False when the
// program gives no glyph or the glyph draws nothing: the caller then draws
// the outline.
bool drew_bytecode_hinted(TextTarget& target, const RunSetup& run, std::uint16_t gid, std::uint8_t phase, double x,
                          double pen_y) {
    const GlyphBitmapKey key{run.signature, bytecode_hinted_key, gid, run.quarter_size, phase};
    const CoverageBitmap* bitmap = target.bitmaps.find(key);
    if (!bitmap) {
        const font::HintedGlyph* hinted = hint_truetype_glyph_cached(target.fonts, run.font_key, gid, run.ppem);
        if (!hinted)
            return false;
        const Contours contours = split_contours(hinted->points, hinted->contour_ends);
        if (contours.empty())
            return false;
        std::optional<CoverageBitmap> made =
            rasterize_fill(contours, nullptr, nullptr, OutlineCurves::Quadratic, 1.0,
                           phase == whole_pixel_phase ? 0.0 : (phase + 0.5) / 24, 0);
        if (!made)
            return false;
        bitmap = &target.bitmaps.store(key, std::move(*made));
    }
    composite_at(target, *bitmap, run, x, pen_y);
    return true;
}

// The key of a glyph of the code and glyph-id paths. Its outline is found
// by the code or glyph id, else by the character, so the key holds both.
GlyphBitmapKey recorded_glyph_key(const RunSetup& run, std::uint32_t recorded, char32_t ch, double pen_x) {
    return GlyphBitmapKey{run.signature, glyph_key_base + recorded, std::uint32_t(ch), run.quarter_size,
                          phase_of(pen_x)};
}

// Composites the bitmap kept under the key, if there is one. Checked
// before the glyph's outline is looked up: a kept bitmap needs none, and
// an outline by glyph id is read from the font program afresh each time.
bool drew_kept(TextTarget& target, const RunSetup& run, const GlyphBitmapKey& key, double x, double pen_y) {
    const CoverageBitmap* kept = target.bitmaps.find(key);
    if (kept)
        composite_at(target, *kept, run, x, pen_y);
    return kept != nullptr;
}

// A glyph of the code and glyph-id paths not kept yet: drawn upright in
// vertical-down runs, composited without an x carry.
void draw_glyph(TextTarget& target, const RunSetup& run, const font::GlyphOutline& outline, const GlyphBitmapKey& key,
                double pen_x, double pen_y) {
    const std::uint8_t phase = key.phase;
    const TextOrientation turn =
        run.orientation == TextOrientation::VerticalUp ? TextOrientation::VerticalUp : TextOrientation::Horizontal;
    const Contours contours = placed_contours(outline, turn, run.unit_scale, run.mirrored, run.fit_stems);
    std::optional<CoverageBitmap> bitmap = rasterized(outline, contours, run, phase, XAxisHinting::Off);
    if (!bitmap)
        return;
    const CoverageBitmap& kept = target.bitmaps.store(key, std::move(*bitmap));
    composite_at(target, kept, run, std::floor(pen_x), pen_y);
}

// The grey box of a character no font can draw, standing on the baseline
// where the glyph would stand, set only where it meets the page (a huge
// size must not walk a huge box).
void draw_placeholder(PageBuffer& page, const PageMask* clip, double pen_x, double pen_y, double advance,
                      double size_px) {
    const std::int64_t width = trunc_i32(std::max(advance, 1.0));
    const std::int64_t height = trunc_i32(size_px);
    if (width <= 0 || height <= 0)
        return;
    const std::int64_t left = trunc_i32(pen_x);
    const std::int64_t top = std::int64_t(trunc_i32(pen_y)) - height;
    const std::int64_t x0 = std::max<std::int64_t>(left, 0);
    const std::int64_t x1 = std::min<std::int64_t>(left + width, page.width);
    const std::int64_t y0 = std::max<std::int64_t>(top, 0);
    const std::int64_t y1 = std::min<std::int64_t>(top + height, page.height);
    for (std::int64_t y = y0; y < y1; ++y) {
        for (std::int64_t x = x0; x < x1; ++x) {
            if (clip_hides(clip, x, y))
                continue;
            std::uint8_t* pixel = pixel_at(page, x, y);
            pixel[0] = placeholder_grey.r;
            pixel[1] = placeholder_grey.g;
            pixel[2] = placeholder_grey.b;
        }
    }
}

// A glyph of a turned run: its outline turned with the run and placed at
// the pen to the sub-pixel in both axes. It is not fitted (the pixel grid
// does not run along its stems) and not kept, since a phase in two axes
// seldom comes again.
void draw_turned_glyph(TextTarget& target, const RunSetup& run, const font::GlyphOutline& outline, double pen_x,
                       double pen_y) {
    if (!std::isfinite(pen_x) || !std::isfinite(pen_y))
        return;
    Contours contours = outline.contours;
    if (run.mirrored)
        mirror_contours(contours);
    for (auto& contour : contours) {
        for (font::OutlinePoint& point : contour) {
            const double x = point.x;
            const double y = point.y;
            point.x = x * run.turn_cos - y * run.turn_sin;
            point.y = x * run.turn_sin + y * run.turn_cos;
        }
    }
    const OutlineCurves curves = outline.quadratic ? OutlineCurves::Quadratic : OutlineCurves::Cubic;
    const double left = std::floor(pen_x);
    const double top = std::floor(pen_y);
    const std::optional<CoverageBitmap> bitmap =
        rasterize_fill(contours, nullptr, nullptr, curves, run.unit_scale, pen_x - left, pen_y - top);
    if (bitmap)
        composite_coverage(target.page, *bitmap, run.color, floor_i32(left), floor_i32(top), run.alpha,
                           target.clip);
}

// The grey box of a character no font can draw, in a turned run: one
// advance along the baseline and the size across it, on the side above the
// baseline as in an upright run, with its edges anti-aliased.
void draw_turned_placeholder(TextTarget& target, const RunSetup& run, double pen_x, double pen_y, double advance,
                             double size_px) {
    if (!std::isfinite(pen_x) || !std::isfinite(pen_y))
        return;
    // In pixels, y up: along the baseline, then up across it, on the side
    // the glyphs stand.
    const double along = std::max(advance, 1.0);
    const double ax = along * run.turn_cos;
    const double ay = along * run.turn_sin;
    const double dx = -size_px * run.turn_sin;
    const double dy = size_px * run.turn_cos;
    const Contours box = {{{0, 0, true}, {ax, ay, true}, {ax + dx, ay + dy, true}, {dx, dy, true}}};
    const double left = std::floor(pen_x);
    const double top = std::floor(pen_y);
    const std::optional<CoverageBitmap> bitmap =
        rasterize_fill(box, nullptr, nullptr, OutlineCurves::Quadratic, 1.0, pen_x - left, pen_y - top);
    if (bitmap)
        composite_coverage(target.page, *bitmap, placeholder_grey, floor_i32(left), floor_i32(top), 255,
                           target.clip);
}

struct Pen {
    double x = 0;
    double y = 0;
    // Pixels moved per pixel of advance along a turned run (y down).
    double turn_x = 1;
    double turn_y = 0;

    void advance(TextOrientation orientation, double a) {
        switch (orientation) {
        case TextOrientation::VerticalUp: y -= a; break;
        case TextOrientation::VerticalDown: y += a; break;
        case TextOrientation::Horizontal: x += a; break;
        case TextOrientation::Turned:
            x += a * turn_x;
            y += a * turn_y;
            break;
        }
    }
};

// The outline of a glyph shown by a single-byte code: the glyph the code
// names, else, when the font names none for it, the character's. A Type 3
// font's code without a glyph is blank.
FoundOutline outline_by_code(FontCache& fonts, const RunSetup& run, std::uint8_t code, char32_t ch) {
    FoundOutline outline;
    outline.shared = glyph_outline_by_name(fonts, run.font_key, code);
    if (!outline.shared && run.type3)
        outline.blank = true;
    else if (!outline.shared && !font_has_named_glyph_for_code(fonts, run.font_key, code))
        outline.shared = glyph_outline_for_char(fonts, run.font_key, ch);
    return outline;
}

// Whether nothing is drawn for a character: a space, unless a Type 3 font
// draws a glyph for its code (dvips gives codes to glyphs in the order they
// are used, so a Greek sigma may be code 32).
bool draws_nothing(FontCache& fonts, const RunSetup& run, char32_t ch, std::optional<std::uint8_t> code) {
    if (!core::is_white_space(ch))
        return false;
    return !(run.type3 && code && font_has_named_glyph_for_code(fonts, run.font_key, *code));
}

// The outline of a character of the character path, by its recorded glyph
// id or code when the run gives one per character.
FoundOutline character_outline(FontCache& fonts, const RunSetup& run, char32_t ch,
                               std::optional<std::uint16_t> recorded_gid, std::optional<std::uint8_t> recorded_code) {
    const std::string_view key = run.font_key;
    FoundOutline outline;
    if (recorded_gid) {
        outline = by_gid_or_char(fonts, key, *recorded_gid, ch);
    } else if (recorded_code) {
        outline.shared = glyph_outline_by_name(fonts, key, *recorded_code);
        if (!outline.shared && (run.type3 || font_has_named_glyph_for_code(fonts, key, *recorded_code))) {
            outline.blank = true;
        } else if (!outline.shared) {
            // A hinted TrueType font whose cmap lacks the character is
            // drawn by the glyph its code names.
            const std::optional<std::uint16_t> by_code = truetype_gid_for_byte_code(fonts, key, *recorded_code);
            const bool mapped = font_cache_gid_for_char(fonts, key, ch).has_value();
            if (by_code && !mapped && truetype_has_hinting(fonts, key))
                outline = by_gid_or_char(fonts, key, *by_code, ch);
            else
                outline.shared = glyph_outline_for_char(fonts, key, ch);
        }
    } else {
        outline.shared = glyph_outline_for_char(fonts, key, ch);
    }
    return outline;
}

// Counts a glyph that nothing could draw against the run's font.
void count_undrawn(TextTarget& target, std::string_view font_key, bool boxed) {
    auto found = target.undrawn.find(font_key);
    if (found == target.undrawn.end())
        found = target.undrawn.emplace(std::string(font_key), UndrawnGlyphs{}).first;
    ++(boxed ? found->second.boxes : found->second.gaps);
}

double advance_at(const std::vector<double>& advances, std::size_t i) {
    return i < advances.size() ? advances[i] : 0.0;
}

}  // namespace

std::string_view run_font_name(const core::RawSpan& run) {
    if (const auto& id = run.font_id.get())
        return *id;
    if (const auto& name = run.font_name.get())
        return *name;
    return "default";
}

std::string_view run_font_key(const core::RawSpan& run) {
    if (const auto& key = run.font_key.get())
        return *key;
    return run_font_name(run);
}

std::vector<double> glyph_advances(FontCache& fonts, const AdvanceInput& input) {
    const std::size_t n = input.characters.size();
    const std::size_t glyphs =
        input.char_codes && !input.char_codes->empty() ? std::min(input.char_codes->size(), n) : n;
    if (input.char_advances && !input.char_advances->empty() && input.char_advances->size() == glyphs) {
        // The advances the document gives place its glyphs, even when they
        // are all alike (a monospaced font, or a Type 3 font whose widths are
        // one value while its glyph names tell no character to measure).
        const std::span<const double> recorded = *input.char_advances;
        double sum = 0;
        for (double a : recorded)
            sum += a;
        if (sum > 0) {
            std::vector<double> out;
            out.reserve(glyphs);
            for (double a : recorded)
                out.push_back(a * input.extent / sum);
            return out;
        }
    }
    if (n == 0)
        return {};
    std::vector<double> raw(n, 0.0);
    bool by_gid = input.char_gids && input.char_gids->size() == n;
    if (by_gid) {
        for (std::size_t i = 0; i < n && by_gid; ++i) {
            const auto advance = glyph_advance_by_gid(fonts, input.advance_name, (*input.char_gids)[i]);
            if (advance)
                raw[i] = *advance * input.unit_scale;
            else
                by_gid = false;
        }
    }
    if (!by_gid) {
        for (std::size_t i = 0; i < n; ++i)
            raw[i] = glyph_advance_with_fallback(fonts, input.advance_name, input.characters[i]) * input.unit_scale;
    }
    double total = 0;
    for (double r : raw)
        total += r;
    std::vector<double> out(n);
    for (std::size_t i = 0; i < n; ++i)
        out[i] = total > 0 ? raw[i] * input.extent / total : input.extent / double(n);
    return out;
}

void draw_text_run(const core::RawSpan& run, TextTarget& target) {
    const double size = run.font_size.value_or(12.0);
    if (!(size > 0))
        return;
    FontCache& fonts = target.fonts;
    const double s = target.geometry.scale;
    RunSetup setup;
    setup.font_key = run_font_key(run);
    setup.font_shown = run_font_name(run);
    const std::uint16_t units_per_em = font_units_per_em(fonts, setup.font_key);
    if (units_per_em == 0) {
        // A font that says it has no units per em has no size to draw at.
        for (char32_t ch : scalars_of(run.text))
            if (!core::is_white_space(ch))
                count_undrawn(target, setup.font_shown, false);
        return;
    }
    setup.color = run.color.value_or(core::Color{0, 0, 0});
    setup.alpha = run.alpha;
    if (setup.alpha == 0)
        return;
    setup.orientation = text_orientation(run.rotation);
    const bool turned = setup.orientation == TextOrientation::Turned;
    const double size_px = size * s;
    setup.unit_scale = size_px / units_per_em;
    setup.quarter_size = clamp_u16(std::round(4 * size_px));
    setup.ppem = clamp_u16(std::round(size_px));
    setup.hint_params = font_hint_params(fonts, setup.font_key);
    setup.mirrored = run.is_mirrored;
    setup.type3 = is_type3_font(fonts, setup.font_key);
    // The hinting programs and the auto-hinter fit upright glyphs.
    setup.fit_stems = snap_enabled();
    setup.bytecode_hinting = setup.fit_stems && setup.orientation == TextOrientation::Horizontal && !setup.mirrored &&
                             setup.ppem > 0 &&
                             truetype_has_hinting(fonts, setup.font_key);
    // The auto-hinter fits stems to the pixel grid, which a turned run's
    // stems do not follow. It runs only on pages drawn snapped to the
    // grid: on the others its fitting moved small glyphs by up to a pixel
    // (a "c" at capital height, a squashed "a" at 100 dpi) and took the
    // page further from how the outlines lie, on 140 of 170 pages tried;
    // the font's own stem hints fit those glyphs instead.
    if (!turned && !setup.mirrored && snap_enabled() && setup.ppem >= min_autohint_ppem && !run.is_superscript &&
        !run.is_subscript) {
        const std::optional<GlobalMetrics>& metrics = font_global_metrics(fonts, setup.font_key);
        setup.metrics = metrics ? &*metrics : nullptr;
    }

    const std::vector<char32_t> characters = scalars_of(run.text);
    const std::size_t n = characters.size();
    const auto codes = run.glyphs.char_codes();
    const auto gids = run.glyphs.char_gids();
    const bool codes_usable = codes && codes->size() == n;
    const bool gids_usable = gids && gids->size() == n;
    const bool code_path = codes && codes->size() < n;
    const bool gid_path = !code_path && gids && gids->size() < n;
    // The glyph keys of the code and glyph-id paths share one range, so
    // the path is part of the signature as well.
    const auto path = std::uint8_t(code_path ? 1 : gid_path ? 2 : 0);
    setup.signature = target.bitmaps.signature(RunSignature{setup.font_key, setup.unit_scale,
                                                            std::uint8_t(std::uint8_t(setup.orientation) | path << 2 |
                                                                         std::uint8_t(setup.mirrored) << 4),
                                                            gids_usable, codes_usable, run.is_superscript,
                                                            run.is_subscript});
    const bool vertical = setup.orientation == TextOrientation::VerticalUp ||
                          setup.orientation == TextOrientation::VerticalDown;
    const core::BoundingBox& box = run.bbox;
    const RunBaseline baseline = run_baseline(box, run.rotation);
    double extent = vertical ? (box.y_max - box.y_min) * s : (box.x_max - box.x_min) * s;
    if (turned)
        extent = baseline.length * s;

    const auto& font_name = run.font_name.get();
    const AdvanceInput advance_input{characters,
                                     run.glyphs.char_advances(),
                                     codes,
                                     gids,
                                     font_name ? std::string_view(*font_name) : std::string_view("default"),
                                     extent,
                                     setup.unit_scale};
    const std::vector<double> advances = glyph_advances(fonts, advance_input);

    const PageGeometry& geometry = target.geometry;
    Pen pen{((setup.orientation == TextOrientation::VerticalUp ? box.x_max : box.x_min) - geometry.origin_x) * s,
            (geometry.page_top - box.y_min) * s};
    if (turned) {
        const double radians = run.rotation * (std::numbers::pi / 180);
        setup.turn_cos = std::cos(radians);
        setup.turn_sin = std::sin(radians);
        pen = Pen{pixel_x(geometry, baseline.x), pixel_y(geometry, baseline.y), setup.turn_cos, -setup.turn_sin};
    }

    // The code path: codes for fewer characters than the text holds.
    if (code_path) {
        for (std::size_t i = 0; i < codes->size(); ++i) {
            const char32_t ch = characters[i];
            const std::uint8_t code = (*codes)[i];
            if (draws_nothing(fonts, setup, ch, code)) {
                // Nothing to draw.
            } else if (turned) {
                const FoundOutline outline = outline_by_code(fonts, setup, code, ch);
                if (const font::GlyphOutline* found = outline.get())
                    draw_turned_glyph(target, setup, *found, pen.x, pen.y);
                else if (!outline.blank)
                    count_undrawn(target, setup.font_shown, false);
            } else {
                const GlyphBitmapKey key = recorded_glyph_key(setup, code, ch, pen.x);
                if (!drew_kept(target, setup, key, std::floor(pen.x), pen.y)) {
                    const FoundOutline outline = outline_by_code(fonts, setup, code, ch);
                    if (const font::GlyphOutline* found = outline.get())
                        draw_glyph(target, setup, *found, key, pen.x, pen.y);
                    else if (!outline.blank)
                        count_undrawn(target, setup.font_shown, false);
                }
            }
            pen.advance(setup.orientation, advance_at(advances, i));
        }
        return;
    }
    // The glyph-id path: glyph ids for fewer characters than the text holds.
    if (gid_path) {
        for (std::size_t i = 0; i < gids->size(); ++i) {
            const char32_t ch = characters[i];
            const std::uint16_t gid = (*gids)[i];
            const bool hinted = setup.bytecode_hinting && !core::is_white_space(ch) &&
                                drew_bytecode_hinted(target, setup, gid, whole_pixel_phase, std::round(pen.x), pen.y);
            const GlyphBitmapKey key = recorded_glyph_key(setup, gid, ch, pen.x);
            if (!hinted && !core::is_white_space(ch) &&
                (turned || !drew_kept(target, setup, key, std::floor(pen.x), pen.y))) {
                const FoundOutline outline = by_gid_or_char(fonts, setup.font_key, gid, ch);
                const font::GlyphOutline* found = outline.get();
                if (found && turned)
                    draw_turned_glyph(target, setup, *found, pen.x, pen.y);
                else if (found)
                    draw_glyph(target, setup, *found, key, pen.x, pen.y);
                else if (!outline.blank)
                    count_undrawn(target, setup.font_shown, false);
            }
            pen.advance(setup.orientation, advance_at(advances, i));
        }
        return;
    }

    // The character path.
    double carry = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const char32_t ch = characters[i];
        const double advance = advance_at(advances, i);
        const std::optional<std::uint16_t> recorded_gid = gids_usable ? std::optional((*gids)[i]) : std::nullopt;
        const std::optional<std::uint8_t> recorded_code = codes_usable ? std::optional((*codes)[i]) : std::nullopt;
        if (draws_nothing(fonts, setup, ch, recorded_code)) {
            carry = 0;
            pen.advance(setup.orientation, advance);
            continue;
        }
        if (turned) {
            const FoundOutline outline = character_outline(fonts, setup, ch, recorded_gid, recorded_code);
            if (const font::GlyphOutline* found = outline.get()) {
                draw_turned_glyph(target, setup, *found, pen.x, pen.y);
            } else if (!outline.blank) {
                draw_turned_placeholder(target, setup, pen.x, pen.y, advance, size_px);
                count_undrawn(target, setup.font_shown, true);
            }
            pen.advance(setup.orientation, advance);
            continue;
        }
        const std::uint8_t phase = phase_of(pen.x);
        if (setup.bytecode_hinting) {
            std::optional<std::uint16_t> gid = recorded_gid;
            if (!gid)
                gid = font_cache_gid_for_char(fonts, setup.font_key, ch);
            if (!gid && recorded_code)
                gid = truetype_gid_for_byte_code(fonts, setup.font_key, *recorded_code);
            if (gid && drew_bytecode_hinted(target, setup, *gid, phase, carry + pen.x, pen.y)) {
                carry = 0;
                pen.advance(setup.orientation, advance);
                continue;
            }
        }
        // A kept bitmap needs no outline: its key determines the outline it
        // was made from.
        const std::uint32_t source = recorded_gid ? *recorded_gid : recorded_code ? *recorded_code : 0;
        const GlyphBitmapKey key{setup.signature, std::uint32_t(ch), source, setup.quarter_size, phase};
        const CoverageBitmap* bitmap = target.bitmaps.find(key);
        if (bitmap) {
            composite_at(target, *bitmap, setup, std::floor(carry + pen.x - bitmap->dx_min), pen.y);
            carry = bitmap->dx_max;
            pen.advance(setup.orientation, advance);
            continue;
        }
        const FoundOutline outline = character_outline(fonts, setup, ch, recorded_gid, recorded_code);
        const font::GlyphOutline* found = outline.get();
        if (!found) {
            if (!outline.blank) {
                draw_placeholder(target.page, target.clip, pen.x, pen.y, advance, size_px);
                count_undrawn(target, setup.font_shown, true);
            }
            carry = 0;
            pen.advance(setup.orientation, advance);
            continue;
        }
        const Contours contours =
            placed_contours(*found, setup.orientation, setup.unit_scale, setup.mirrored, setup.fit_stems);
        const XAxisHinting x_axis = x_axis_autohint_setting(!found->vstems.empty());
        if (std::optional<CoverageBitmap> made = rasterized(*found, contours, setup, phase, x_axis))
            bitmap = &target.bitmaps.store(key, std::move(*made));
        if (bitmap) {
            composite_at(target, *bitmap, setup, std::floor(carry + pen.x - bitmap->dx_min), pen.y);
            carry = bitmap->dx_max;
        }
        pen.advance(setup.orientation, advance);
    }
}

std::vector<std::string> undrawn_glyph_warnings(const UndrawnGlyphsByFont& undrawn) {
    std::vector<std::string> warnings;
    for (const auto& [font, glyphs] : undrawn) {
        const std::uint64_t total = glyphs.boxes + glyphs.gaps;
        if (total == 0)
            continue;
        std::string what;
        if (glyphs.gaps == 0)
            what = glyphs.boxes == 1 ? "it is drawn as a grey box" : "they are drawn as grey boxes";
        else if (glyphs.boxes == 0)
            what = glyphs.gaps == 1 ? "it is left blank" : "they are left blank";
        else
            what = core::format("{} are drawn as grey boxes and {} left blank", glyphs.boxes, glyphs.gaps);
        warnings.push_back(
            core::format("font '{}' has no outline for {} {}; {}", font, total, total == 1 ? "glyph" : "glyphs", what));
    }
    return warnings;
}

}  // namespace zarn::render
