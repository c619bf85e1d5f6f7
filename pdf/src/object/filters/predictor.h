// The predictors that may follow FlateDecode and LZWDecode: TIFF Predictor 2
// and the PNG row filters (/Predictor 10 to 15).
#pragma once

#include "core/src/result.h"
#include "pdf/src/object/filters/filter_error.h"
#include "pdf/src/object/filters/filter_params.h"

#include <cstdint>
#include <vector>

namespace zarn::pdf {

// Undoes the predictor of `params` on `data`, in place. A predictor of 1 or
// less leaves the data alone. Fails, leaving `data` untouched, for predictors
// 3 to 9 and above 15 ("unsupported predictor: {}"), negative parameters,
// more than 100,000 columns, 256 colors or 16 bits per component, and a TIFF
// predictor with other than 8 bits per component.
//
// PNG: the output is one row per whole encoded row (a trailing partial row is
// dropped); unknown row filter types copy the row. TIFF: the output is as long
// as the input; a trailing partial row is left as it is.
core::Result<void, FilterError> apply_predictor(std::vector<std::uint8_t>& data, const FilterParams& params);

}  // namespace zarn::pdf
