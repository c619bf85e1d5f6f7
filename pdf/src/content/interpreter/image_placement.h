// What image XObjects and inline images share: the filter kind of a filter
// name, and the placement of an image record in the run (box, CTM, marked
// content, fill colour, paint order) under the run's image limits.
#pragma once

#include "pdf/src/content/interpreter/content_interpreter.h"
#include "pdf/src/content/interpreter/image_record.h"

#include <string_view>

namespace zarn::pdf {

// The kind a filter name gives, compared exactly: "DCT"/"DCTDecode",
// "JPX"/"JPXDecode", "JBIG2"/"JBIG2Decode", "CCF"/"CCITTFaxDecode", and
// Decoded for every other name.
ImageFilterKind image_filter_kind(std::string_view name);

// Whether the run already holds limits::max_images_per_run images, its
// pattern cells' counted with its own; warns
// "image count exceeded limit ({}), skipping" when it does.
bool image_count_spent(ContentInterpreter& run);

// The run's image bytes with `bytes` more, saturating.
std::uint64_t image_bytes_with(const ContentInterpreter& run, std::uint64_t bytes);

// A mask whose /Decode is [1 0] paints where its samples are 1; the
// renderer paints where a mask's sample is 0. Its decoded samples are
// inverted byte by byte, which serves packed 1-bit rows and the byte per
// pixel (0x00 black) of a bi-level decoder alike. Samples still under a
// filter, and images that are no mask, are left as they are.
void invert_decoded_mask(PdfImage& image);

// Fills the placement of `image` from the current state (the unit square
// under the CTM as an axis-aligned box, the CTM, the innermost marked-content
// identifier and the fill colour), gives it the next paint order, adds its
// `bytes` to the run's total and appends it. The caller has checked the
// limits.
void append_image(ContentInterpreter& run, PdfImage image, std::uint64_t bytes);

}  // namespace zarn::pdf
