// The TrueType hinting machine on programs of any bytes. The input is
//   [limits 4] [ppem 1] [points 1] [fpgm length 1] [prep length 1] [cvt 8] rest
// where the limits are the four 'maxp' sizes (one byte each, scaled up so
// that zero, small and large sizes all occur), the glyph has `points` points
// in one or two contours, and the rest is cut into the font program, the
// control value program and the glyph's instructions. Creation may fail
// with an error; sizing and hinting never fail, and a hinted glyph always
// holds its points and the four phantom points with finite coordinates.
#include "font/src/hinting/vm/hint_vm.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zarn::font;
    constexpr std::size_t header = 16;
    if (size < header)
        return 0;
    MaxpLimits limits{std::uint16_t(data[0] * 80), std::uint16_t(data[1]), std::uint16_t(data[2]),
                      std::uint16_t(data[3] * 4)};
    const std::uint16_t ppem = data[4];
    const std::size_t point_count = data[5] % 32;
    std::span<const std::uint8_t> rest(data + header, size - header);
    const std::size_t fpgm_length = std::min<std::size_t>(data[6], rest.size());
    std::span<const std::uint8_t> fpgm = rest.first(fpgm_length);
    rest = rest.subspan(fpgm_length);
    const std::size_t prep_length = std::min<std::size_t>(data[7], rest.size());
    std::span<const std::uint8_t> prep = rest.first(prep_length);
    std::span<const std::uint8_t> instructions = rest.subspan(prep_length);
    std::vector<std::int16_t> cvt;
    for (std::size_t i = 8; i + 1 < header; i += 2)
        cvt.push_back(std::int16_t(std::uint16_t(data[i] << 8 | data[i + 1])));

    auto created = hint_vm_new(fpgm, prep, cvt, limits);
    if (!created.ok())
        return 0;
    HintVm vm = std::move(created).value();
    if (hint_vm_set_size(vm, ppem, 1000) != hint_vm_size_set)
        std::abort();

    HintGlyph glyph;
    for (std::size_t i = 0; i < point_count; ++i)
        glyph.points.push_back(OutlinePoint{double(i * 97 % 1000), double(i * 61 % 700), i % 3 != 0});
    if (point_count > 0) {
        if (point_count > 3)
            glyph.contour_ends.push_back(point_count / 2);
        glyph.contour_ends.push_back(point_count - 1);
    }
    glyph.instructions.assign(instructions.begin(), instructions.end());
    glyph.advance_width = 600;
    // Twice, so that the second glyph starts from what the first left in the
    // twilight zone, storage and control values.
    for (int round = 0; round < 2; ++round) {
        HintedGlyph hinted = hint_vm_hint_glyph(vm, glyph);
        if (hinted.points.size() != point_count + 4 || hinted.contour_ends != glyph.contour_ends)
            std::abort();
        for (const OutlinePoint& p : hinted.points)
            if (!std::isfinite(p.x) || !std::isfinite(p.y))
                std::abort();
    }
    return 0;
}
