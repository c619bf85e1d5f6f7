// The image files make_codec_fixtures.py wrote into this directory, and the
// four quadrant colours it drew into each (top left, top right, bottom
// left, bottom right of a 16 x 16 image).
#pragma once

#include "core/tests/source_files.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::render::testing {

using Bytes = std::vector<std::uint8_t>;
using Quadrants = std::array<Bytes, 4>;

inline constexpr std::uint32_t fixture_size = 16;

inline const Quadrants gray_quadrants = {Bytes{0}, Bytes{85}, Bytes{170}, Bytes{255}};
inline const Quadrants rgb_quadrants = {Bytes{255, 0, 0}, Bytes{0, 255, 0}, Bytes{0, 0, 255}, Bytes{255, 255, 255}};
inline const Quadrants rgba_quadrants = {Bytes{255, 0, 0, 255}, Bytes{0, 255, 0, 128}, Bytes{0, 0, 255, 0},
                                         Bytes{255, 255, 255, 64}};

// The whole file, or nothing when it cannot be read.
inline Bytes read_fixture(std::string_view name) {
    return core::testing::read_source_bytes("render/tests/data/" + std::string(name));
}

// The samples of the pixel at the centre of each quadrant.
inline Quadrants quadrant_centres(const Bytes& samples, std::size_t components) {
    Quadrants out;
    const std::size_t centres[4][2] = {{4, 4}, {12, 4}, {4, 12}, {12, 12}};
    for (std::size_t q = 0; q < 4; ++q) {
        const std::size_t at = (centres[q][1] * fixture_size + centres[q][0]) * components;
        if (at + components <= samples.size())
            out[q].assign(samples.begin() + at, samples.begin() + at + components);
    }
    return out;
}

}  // namespace zarn::render::testing
