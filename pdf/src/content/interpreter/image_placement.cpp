/*
 * Maps filter names to kinds and stamps image records with the graphics state in force before
 * adding them to the run's output. The limit helpers only answer questions and append_image
 * refuses nothing, so the order of calls matters: do_image_xobject asks image_count_spent before
 * decoding, tests image_bytes_with once the sizes are known, and then appends with that same byte
 * count.
 */
#include "pdf/src/content/interpreter/image_placement.h"

#include "pdf/src/content/color/color_conversion.h"
#include "pdf/src/content/interpreter/marked_content.h"
#include "pdf/src/limits.h"

#include "core/src/format.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace zarn::pdf {

ImageFilterKind image_filter_kind(std::string_view name) {
    if (name == "DCT" || name == "DCTDecode")
        return ImageFilterKind::Dct;
    if (name == "JPX" || name == "JPXDecode")
        return ImageFilterKind::Jpx;
    if (name == "JBIG2" || name == "JBIG2Decode")
        return ImageFilterKind::Jbig2;
    if (name == "CCF" || name == "CCITTFaxDecode")
        return ImageFilterKind::Ccitt;
    return ImageFilterKind::Decoded;
}

bool image_count_spent(ContentInterpreter& run) {
    if (run.output.images.size() + run.output.images_in_cells < limits::max_images_per_run)
        return false;
    run_warning(run, core::format("image count exceeded limit ({}), skipping", limits::max_images_per_run));
    return true;
}

std::uint64_t image_bytes_with(const ContentInterpreter& run, std::uint64_t bytes) {
    const std::uint64_t used = run.output.image_bytes;
    // Compares with the headroom before adding, since a wrapped sum would look small and pass the
    // caller's limit test: with 10 used, adding max - 5 gives max, not 4.
    return bytes > std::numeric_limits<std::uint64_t>::max() - used ? std::numeric_limits<std::uint64_t>::max()
                                                                     : used + bytes;
}

void invert_decoded_mask(PdfImage& image) {
    // A bi-level mask gets past this test only after mark_decoded_bilevel has set its filter to
    // Decoded, so that call must come first.
    if (!image.is_mask || image.filter != ImageFilterKind::Decoded)
        return;
    for (std::uint8_t& sample : image.data)
        sample = std::uint8_t(~sample);
}

void append_image(ContentInterpreter& run, PdfImage image, std::uint64_t bytes) {
    const core::Transform& ctm = run.graphics.state.ctm;
    const core::Point corners[] = {core::transform_point(ctm, 0, 0), core::transform_point(ctm, 1, 0),
                                   core::transform_point(ctm, 0, 1), core::transform_point(ctm, 1, 1)};
    // All four corners count because the CTM may rotate, skew or flip: [0 2 -3 0 10 10] gives x 7,
    // y 10, w 3, h 2.
    double x_min = corners[0].x, x_max = corners[0].x, y_min = corners[0].y, y_max = corners[0].y;
    for (const core::Point& corner : corners) {
        x_min = std::min(x_min, corner.x);
        x_max = std::max(x_max, corner.x);
        y_min = std::min(y_min, corner.y);
        y_max = std::max(y_max, corner.y);
    }
    image.x = x_min;
    image.y = y_min;
    image.w = x_max - x_min;
    image.h = y_max - y_min;
    image.ctm = ctm;
    image.mask_color = run.graphics.state.fill_rgb;
    image.alpha = unit_to_byte(run.graphics.state.fill_alpha);
    image.blend_mode = run.graphics.state.blend_mode;
    image.clip = run.graphics.state.clip_paths;
    image.mask_group = run.graphics.state.soft_mask;
    if (auto mcid = current_mcid(run))
        image.mcid = std::int32_t(*mcid);
    image.z_index = ++run.output.z_counter;
    // The count comes from the caller because it includes soft-mask bytes, and is 0 for images
    // placed without samples.
    run.output.image_bytes = image_bytes_with(run, bytes);
    run.output.images.push_back(std::move(image));
}

}  // namespace zarn::pdf
