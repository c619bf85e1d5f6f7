// Facsimile-coded bi-level images: two-dimensional Group 4 (T.6) when K is
// negative, one-dimensional Modified Huffman (T.4) for every other K.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace zarn::image {

// One byte per pixel, rows from the top, `columns` bytes per row. With
// black_is_1 false black is 0x00 and white 0xFF; with it true the reverse.
// At most `rows` rows; fewer when a Group 4 stream ends with an
// end-of-facsimile-block code first. None when the data cannot be decoded
// (or columns or rows is 0). The output grows row by row, so a tiny stream
// never reserves what its declared size asks for.
std::optional<std::vector<std::uint8_t>> decode_ccitt(std::span<const std::uint8_t> data, std::uint32_t columns,
                                                      std::uint32_t rows, std::int64_t k, bool black_is_1);

}  // namespace zarn::image
