/*
 * Decodes the body of a simple glyph in two passes. The first walks the run-length coded flags to
 * find where they end and how many bytes the x and y lists take; the second reads flags, x and y
 * side by side through three pointers. The second does no bounds checks, so both passes must
 * expand repeats and size coordinates in the same way.
 */
#include "font/src/ttf/truetype_simple_glyph.h"

namespace zarn::font {
namespace {

constexpr std::uint8_t flag_on_curve = 0x01;
constexpr std::uint8_t flag_x_short = 0x02;
constexpr std::uint8_t flag_y_short = 0x04;
constexpr std::uint8_t flag_repeat = 0x08;
constexpr std::uint8_t flag_x_same_or_positive = 0x10;
constexpr std::uint8_t flag_y_same_or_positive = 0x20;

// Bytes one coordinate takes under a flag: a short (one byte) value, the
// same value as before (none), or a 16-bit delta.
std::size_t coordinate_size(std::uint8_t flag, std::uint8_t short_bit, std::uint8_t same_bit) {
    if (flag & short_bit)
        return 1;
    // For a value that is not short, the same bit means no bytes are stored; for a short one it
    // gives the sign, as read_delta shows.
    return (flag & same_bit) ? 0 : 2;
}

// The next delta of one coordinate list; `p` has been checked to hold it.
std::uint16_t read_delta(const std::uint8_t*& p, std::uint8_t flag, std::uint8_t short_bit, std::uint8_t same_bit) {
    if (flag & short_bit) {
        std::uint16_t value = *p++;
        // Negative values wrap in 16 bits: 5 becomes 0xFFFB, and adding that to the running
        // coordinate subtracts 5.
        return (flag & same_bit) ? value : std::uint16_t(-value);
    }
    if (flag & same_bit)
        return 0;
    std::uint16_t value = std::uint16_t(p[0] << 8 | p[1]);
    p += 2;
    return value;
}

}  // namespace

// On failure the caller's points are untouched, as they are cleared only after the last check. The
// returned body views `glyf` and must not outlive it.
std::optional<SimpleGlyphBody> read_simple_glyph(std::span<const std::uint8_t> glyf, std::size_t offset,
                                                 std::uint16_t contour_count, std::vector<OutlinePoint>& points) {
    const std::size_t size = glyf.size();
    if (contour_count == 0 || offset > size || size - offset < 10)
        return std::nullopt;
    std::size_t position = offset + 10;
    SimpleGlyphBody body;
    std::size_t ends_size = 2 * std::size_t(contour_count);
    if (ends_size > size - position)
        return std::nullopt;
    body.end_points = glyf.subspan(position, ends_size);
    position += ends_size;
    // The last end point sets the count, so ends 3 and 7 mean 8 points. end_points has to be
    // assigned before this call.
    const std::size_t point_count = std::size_t(simple_glyph_end_point(body, contour_count - 1u)) + 1;

    if (size - position < 2)
        return std::nullopt;
    std::size_t instruction_length = std::size_t(glyf[position] << 8 | glyf[position + 1]);
    position += 2;
    if (instruction_length > size - position)
        return std::nullopt;
    body.instructions = glyf.subspan(position, instruction_length);
    position += instruction_length;

    // First pass over the flags: where they end and how long the two
    // coordinate lists are, so the second pass reads without checks.
    const std::size_t flags_start = position;
    std::size_t x_size = 0;
    std::size_t y_size = 0;
    for (std::size_t count = 0; count < point_count;) {
        if (position >= size)
            return std::nullopt;
        std::uint8_t flag = glyf[position++];
        std::size_t times = 1;
        if (flag & flag_repeat) {
            if (position >= size)
                return std::nullopt;
            // The extra byte counts further uses of the flag: a value of 3 covers 4 points.
            times += glyf[position++];
        }
        // A run going past the last point is cut, or the sizes would include coordinates of points
        // that do not exist.
        if (times > point_count - count)
            times = point_count - count;
        count += times;
        x_size += times * coordinate_size(flag, flag_x_short, flag_x_same_or_positive);
        y_size += times * coordinate_size(flag, flag_y_short, flag_y_same_or_positive);
    }
    const std::size_t x_start = position;
    // The second subtraction is reached only when the x list fits, so it cannot wrap.
    if (x_size > size - x_start || y_size > size - x_start - x_size)
        return std::nullopt;

    points.clear();
    points.reserve(point_count);
    const std::uint8_t* flag_p = glyf.data() + flags_start;
    const std::uint8_t* x_p = glyf.data() + x_start;
    // The y list starts right after the x list, so its position depends on the size found in the
    // first pass.
    const std::uint8_t* y_p = x_p + x_size;
    // Coordinates are running sums of deltas across the whole glyph, kept unsigned so that
    // overflow wraps in a defined way.
    std::uint16_t x = 0;
    std::uint16_t y = 0;
    while (points.size() < point_count) {
        std::uint8_t flag = *flag_p++;
        std::size_t times = 1;
        if (flag & flag_repeat)
            times += *flag_p++;
        if (times > point_count - points.size())
            times = point_count - points.size();
        for (std::size_t k = 0; k < times; ++k) {
            x = std::uint16_t(x + read_delta(x_p, flag, flag_x_short, flag_x_same_or_positive));
            y = std::uint16_t(y + read_delta(y_p, flag, flag_y_short, flag_y_same_or_positive));
            // The sum is read back as signed: 0xFFFB becomes -5.
            points.push_back({double(std::int16_t(x)), double(std::int16_t(y)), (flag & flag_on_curve) != 0});
        }
    }
    return body;
}

}  // namespace zarn::font
