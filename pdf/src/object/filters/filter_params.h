// FilterParams and FilterStep: one filter of a stream's chain with the
// parameters its /DecodeParms entry gave. Values are kept as read, unchecked;
// each filter clamps or rejects what it uses.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zarn::pdf {

struct FilterParams {
    // The decoded /JBIG2Globals stream, handed in by the caller.
    std::optional<std::vector<std::uint8_t>> jbig2_globals;
    std::int64_t predictor = 1;
    std::int64_t colors = 1;
    std::int64_t bits_per_component = 8;
    std::int64_t columns = 1;
    // Whether /Columns was written: CCITT data without it takes the image's
    // width instead of the one-column default.
    bool columns_given = false;
    std::int64_t early_change = 1;
    std::int64_t ccitt_k = 0;
    std::int64_t rows = 0;
    bool black_is_1 = false;
    // The image's /Width and /Height from the stream dictionary, 0 when
    // absent: CCITT data without /Columns or /Rows takes its size from them.
    std::int64_t image_width = 0;
    std::int64_t image_height = 0;
};

struct FilterStep {
    std::string name;  // the name bytes as written, e.g. "Fl" or "FlateDecode"
    FilterParams params;
};

}  // namespace zarn::pdf
