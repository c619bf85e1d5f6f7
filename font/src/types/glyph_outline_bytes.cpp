/*
 * Turns an outline into a flat byte string and back. The writer appends each field low byte first
 * through the put helpers, and the reader takes the same fields in the same order, so a change to
 * one side has to be mirrored in the other. The reader checks each announced count before
 * reserving memory for it and returns none, not a partial outline, when a check fails.
 */
#include "font/src/types/glyph_outline_bytes.h"

#include "core/src/byte_reader.h"

#include <bit>

namespace zarn::font {
namespace {

// Sizes the writer's buffer and the reader's bounds check, so it has to match the fields that both
// point loops handle.
constexpr std::size_t point_record_size = 17;

void put_u32(GlyphOutlineBytes& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(std::uint8_t(value >> shift));
}

void put_u64(GlyphOutlineBytes& out, std::uint64_t value) {
    for (int shift = 0; shift < 64; shift += 8)
        out.push_back(std::uint8_t(value >> shift));
}

void put_i16(GlyphOutlineBytes& out, std::int16_t value) {
    const auto bits = std::uint16_t(value);
    out.push_back(std::uint8_t(bits));
    out.push_back(std::uint8_t(bits >> 8));
}

}  // namespace

GlyphOutlineBytes serialize_glyph_outline(const GlyphOutline& outline) {
    // The contour count and the box; a single contour of 3 points makes it 12 + 4 + 51 = 67 bytes.
    std::size_t size = 4 + 8;
    for (const auto& contour : outline.contours)
        size += 4 + contour.size() * point_record_size;
    GlyphOutlineBytes out;
    out.reserve(size);
    put_u32(out, std::uint32_t(outline.contours.size()));
    for (const auto& contour : outline.contours) {
        put_u32(out, std::uint32_t(contour.size()));
        for (const OutlinePoint& point : contour) {
            // The bit pattern is stored rather than a rounded number, so even a negative zero
            // comes back unchanged.
            put_u64(out, std::bit_cast<std::uint64_t>(point.x));
            put_u64(out, std::bit_cast<std::uint64_t>(point.y));
            out.push_back(point.on_curve ? 1 : 0);
        }
    }
    put_i16(out, outline.bbox.x_min);
    put_i16(out, outline.bbox.y_min);
    put_i16(out, outline.bbox.x_max);
    put_i16(out, outline.bbox.y_max);
    return out;
}

std::optional<GlyphOutline> deserialize_glyph_outline(std::span<const std::uint8_t> bytes) {
    core::ByteReader in(bytes);
    const std::uint32_t contour_count = in.u32_le();
    if (in.failed() || contour_count > max_outline_bytes_contours)
        return std::nullopt;
    GlyphOutline outline;
    outline.contours.reserve(contour_count);
    for (std::uint32_t c = 0; c < contour_count; ++c) {
        const std::uint32_t point_count = in.u32_le();
        if (in.failed() || point_count > max_outline_bytes_points)
            return std::nullopt;
        // The whole contour must be there before anything is allocated for it.
        if (point_count * point_record_size > in.remaining())
            return std::nullopt;
        auto& contour = outline.contours.emplace_back();
        contour.reserve(point_count);
        // The size check above already covers these reads, so they are not tested one by one.
        for (std::uint32_t p = 0; p < point_count; ++p) {
            OutlinePoint point;
            point.x = std::bit_cast<double>(in.u64_le());
            point.y = std::bit_cast<double>(in.u64_le());
            point.on_curve = in.u8() != 0;
            contour.push_back(point);
        }
    }
    outline.bbox.x_min = in.i16_le();
    outline.bbox.y_min = in.i16_le();
    outline.bbox.x_max = in.i16_le();
    outline.bbox.y_max = in.i16_le();
    // Catches a box that is cut short.
    if (in.failed())
        return std::nullopt;
    return outline;
}

}  // namespace zarn::font
