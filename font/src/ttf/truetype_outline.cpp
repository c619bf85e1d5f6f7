/*
 * Turns glyph ids into outlines and advances. truetype_glyph_offset finds the header, and
 * append_glyph sends it to the simple or composite reader by the sign of its contour count.
 * Composites call append_glyph again for their components, so the whole tree appends to one
 * contour list and spends one DecodeContext. A bad component is skipped, but an exhausted budget
 * unwinds the recursion and discards the outline.
 */
#include "font/src/ttf/truetype_outline.h"

#include "font/src/limits.h"
#include "font/src/ttf/sfnt_bytes.h"
#include "font/src/ttf/truetype_simple_glyph.h"

#include "core/src/byte_reader.h"

namespace zarn::font {
namespace {

// Composite component flags that are read; all others (rounding, metrics,
// overlap, scaled offsets) are ignored.
constexpr std::uint16_t component_args_are_words = 0x0001;
constexpr std::uint16_t component_args_are_xy = 0x0002;
constexpr std::uint16_t component_have_scale = 0x0008;
constexpr std::uint16_t component_more = 0x0020;
constexpr std::uint16_t component_have_xy_scale = 0x0040;
constexpr std::uint16_t component_have_2x2 = 0x0080;

// What one glyph tree may still spend, and a point buffer reused by every
// simple glyph in it.
struct DecodeContext {
    // The budgets are shared by the whole tree because the depth limit alone would still let a few
    // nested composites multiply into a huge number of components.
    const TrueTypeFont& font;
    std::size_t components_left = limits::max_composite_components;
    std::size_t points_left = limits::max_glyph_points;
    // Each simple glyph overwrites this, which is fine because append_simple copies its contours
    // out before another glyph is read.
    std::vector<OutlinePoint> scratch;
};

enum class Decoded : std::uint8_t {
    Glyph,       // contours were appended (possibly none, for a composite)
    NoGlyph,     // nothing appended; a component is skipped
    OverBudget,  // the whole tree gives no outline
};

// Signed fixed point with 14 fraction bits: 0x4000 gives 1, 0x6000 gives 1.5 and 0xC000 gives -1.
double f2dot14(std::span<const std::uint8_t> bytes, std::size_t offset) {
    return double(std::int16_t(u16_at(bytes, offset))) / 16384.0;
}

Decoded append_glyph(DecodeContext& context, std::size_t offset, unsigned depth,
                     std::vector<std::vector<OutlinePoint>>& contours);

Decoded append_simple(DecodeContext& context, std::size_t offset, std::uint16_t contour_count,
                      std::vector<std::vector<OutlinePoint>>& contours) {
    auto body = read_simple_glyph(context.font.glyf, offset, contour_count, context.scratch);
    if (!body)
        return Decoded::NoGlyph;
    const auto& points = context.scratch;
    // Contours run from one past the previous stored end to their own end;
    // damaged end lists can make them overlap, so every contour counts
    // against the point budget.
    std::size_t first = contours.size();
    std::size_t start = 0;
    for (std::size_t i = 0; i < contour_count; ++i) {
        std::size_t end = simple_glyph_end_point(*body, i);
        // The point count comes from the last stored end, so an earlier end can exceed it. Ends 3,
        // 9, 5 give 6 points: the contour 0 to 3 is kept and reading stops at 9.
        if (end >= points.size())
            break;
        if (end >= start) {
            std::size_t length = end - start + 1;
            if (length > context.points_left)
                return Decoded::OverBudget;
            context.points_left -= length;
            contours.emplace_back(points.begin() + std::ptrdiff_t(start), points.begin() + std::ptrdiff_t(end + 1));
        }
        // Moves even when the contour was skipped. Ends 5, 2, 7 give contours 0 to 5 and 3 to 7,
        // which charge 11 points to the budget although the glyph has 8.
        start = end + 1;
    }
    return contours.size() > first ? Decoded::Glyph : Decoded::NoGlyph;
}

Decoded append_composite(DecodeContext& context, std::size_t offset, unsigned depth,
                         std::vector<std::vector<OutlinePoint>>& contours) {
    std::span<const std::uint8_t> glyf = context.font.glyf;
    // Ten header bytes plus the flags and glyph id of a first component. The subtraction relies on
    // append_glyph having checked the offset.
    if (glyf.size() - offset < 14)
        return Decoded::NoGlyph;
    std::size_t position = offset + 10;
    // Position moves only over bytes known to exist, so it cannot pass the end and this difference
    // cannot wrap. A list cut short keeps the components read so far.
    while (glyf.size() - position >= 4) {
        if (context.components_left == 0)
            return Decoded::OverBudget;
        // Charged before the component is looked up, so missing and empty components cost as much
        // as drawn ones.
        --context.components_left;
        std::uint16_t flags = u16_at(glyf, position);
        std::uint16_t component_id = u16_at(glyf, position + 2);
        position += 4;

        // Arguments that do not fit take no bytes and place the component
        // at the origin.
        double dx = 0;
        double dy = 0;
        std::size_t argument_size = (flags & component_args_are_words) ? 4 : 2;
        if (glyf.size() - position >= argument_size) {
            if (flags & component_args_are_words) {
                dx = std::int16_t(u16_at(glyf, position));
                dy = std::int16_t(u16_at(glyf, position + 2));
            } else {
                dx = std::int8_t(glyf[position]);
                dy = std::int8_t(glyf[position + 1]);
            }
            position += argument_size;
        }
        // Point matching (arguments that are point numbers) is not done: the
        // component stays at the origin.
        if (!(flags & component_args_are_xy)) {
            dx = 0;
            dy = 0;
        }

        double x_scale = 1;
        double y_scale = 1;
        std::size_t remaining = glyf.size() - position;
        // At most one scale form is read, the single scale first if several flags are set. A form
        // that does not fit leaves both scales at 1.
        if (flags & component_have_scale) {
            if (remaining >= 2) {
                x_scale = y_scale = f2dot14(glyf, position);
                position += 2;
            }
        } else if (flags & component_have_xy_scale) {
            if (remaining >= 4) {
                x_scale = f2dot14(glyf, position);
                y_scale = f2dot14(glyf, position + 2);
                position += 4;
            }
        } else if (flags & component_have_2x2) {
            // Only the diagonal is used: the two shear terms are read past.
            if (remaining >= 8) {
                x_scale = f2dot14(glyf, position);
                // The four terms take two bytes each, the y scale being the last, hence the offset
                // of 6.
                y_scale = f2dot14(glyf, position + 6);
                position += 8;
            }
        }

        if (auto component = truetype_glyph_offset(context.font, component_id)) {
            // Marks where this component's contours begin, so that the transform below leaves its
            // siblings alone. Nested components have had their own transform by then, so the inner
            // one applies before the outer.
            std::size_t first = contours.size();
            Decoded decoded = append_glyph(context, *component, depth + 1, contours);
            // Contours already appended are left in the list; decode_glyf_glyph drops them with
            // the outline.
            if (decoded == Decoded::OverBudget)
                return decoded;
            for (std::size_t c = first; c < contours.size(); ++c) {
                for (OutlinePoint& point : contours[c]) {
                    // The offset is added after scaling and is not scaled itself: x 100 with scale
                    // 0.5 and dx 30 becomes 80.
                    point.x = point.x * x_scale + dx;
                    point.y = point.y * y_scale + dy;
                }
            }
        }
        if (!(flags & component_more))
            break;
    }
    // Reported even if no component drew anything; decode_glyf_glyph checks for an empty list at
    // the top of the tree.
    return Decoded::Glyph;
}

Decoded append_glyph(DecodeContext& context, std::size_t offset, unsigned depth,
                     std::vector<std::vector<OutlinePoint>>& contours) {
    std::span<const std::uint8_t> glyf = context.font.glyf;
    // Too deep a component is skipped like an unreadable one, which also ends a composite that
    // contains itself.
    if (depth > limits::max_composite_depth || offset > glyf.size() || glyf.size() - offset < 10)
        return Decoded::NoGlyph;
    std::int16_t contour_count = std::int16_t(u16_at(glyf, offset));
    if (contour_count == 0)
        return Decoded::NoGlyph;
    if (contour_count > 0)
        return append_simple(context, offset, std::uint16_t(contour_count), contours);
    return append_composite(context, offset, depth, contours);
}

}  // namespace

std::optional<std::size_t> truetype_glyph_offset(const TrueTypeFont& font, std::uint16_t glyph_id) {
    if (glyph_id >= font.num_glyphs)
        return std::nullopt;
    std::size_t id = glyph_id;
    std::size_t start = 0;
    std::size_t next = 0;
    if (font.long_loca) {
        // Both this glyph's entry and the next one are needed, since equal neighbours mark an
        // empty glyph.
        if (font.loca.size() < 4 * id + 8)
            return std::nullopt;
        core::ByteReader in(std::span<const std::uint8_t>(font.loca).subspan(4 * id));
        start = in.u32_be();
        next = in.u32_be();
    } else {
        if (font.loca.size() < 2 * id + 4)
            return std::nullopt;
        // Short entries store half the offset: 0x0123 (291) means byte 582.
        start = 2 * std::size_t(u16_at(font.loca, 2 * id));
        next = 2 * std::size_t(u16_at(font.loca, 2 * id + 2));
    }
    if (start == next || start >= font.glyf.size())
        return std::nullopt;
    return start;
}

std::optional<GlyphOutline> decode_glyf_glyph(const TrueTypeFont& font, std::size_t offset, unsigned depth) {
    // Budgets start afresh with this call, whatever depth is passed in; depth counts only towards
    // the nesting limit.
    DecodeContext context{font, limits::max_composite_components, limits::max_glyph_points, {}};
    GlyphOutline outline;
    if (append_glyph(context, offset, depth, outline.contours) != Decoded::Glyph || outline.contours.empty())
        return std::nullopt;
    // Reading here needs no check of its own: a Glyph result means append_glyph found ten header
    // bytes at the offset. The box is taken as stored and not computed from the points.
    core::ByteReader header(std::span<const std::uint8_t>(font.glyf).subspan(offset + 2, 8));
    outline.bbox.x_min = header.i16_be();
    outline.bbox.y_min = header.i16_be();
    outline.bbox.x_max = header.i16_be();
    outline.bbox.y_max = header.i16_be();
    outline.quadratic = true;
    return outline;
}

// Parameters go axis by axis, scale then offset, and all four are doubles, so a swapped pair would
// still compile.
std::vector<OutlinePoint> transform_component_points(std::span<const OutlinePoint> points, double x_scale,
                                                     double x_offset, double y_scale, double y_offset) {
    std::vector<OutlinePoint> moved;
    moved.reserve(points.size());
    for (const OutlinePoint& point : points)
        moved.push_back({point.x * x_scale + x_offset, point.y * y_scale + y_offset, point.on_curve});
    return moved;
}

std::optional<GlyphOutline> truetype_glyph_outline(const TrueTypeFont& font, std::uint16_t glyph_id) {
    auto offset = truetype_glyph_offset(font, glyph_id);
    if (!offset)
        return std::nullopt;
    return decode_glyf_glyph(font, *offset, 0);
}

std::uint16_t truetype_advance_width(const TrueTypeFont& font, std::uint16_t glyph_id) {
    std::size_t metrics = font.num_h_metrics;
    if (metrics == 0)
        return 0;
    // A long metric is four bytes with the advance first. With 3 metrics, glyph 10 uses entry 2
    // and reads at byte 8.
    std::size_t entry = glyph_id < metrics ? glyph_id : metrics - 1;
    if (font.hmtx.size() < 4 * entry + 2)
        return 0;
    return u16_at(font.hmtx, 4 * entry);
}

std::vector<std::int16_t> read_be_i16_values(std::span<const std::uint8_t> bytes) {
    std::vector<std::int16_t> values;
    values.reserve(bytes.size() / 2);
    // Comparing i + 1 avoids subtracting from a size of zero and leaves out an odd last byte.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        values.push_back(std::int16_t(u16_at(bytes, i)));
    return values;
}

}  // namespace zarn::font
