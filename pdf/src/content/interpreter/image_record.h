// PdfImage: one image placed by a content run, an image XObject or an
// inline image, with its data, its facts and where it lands on the page.
#pragma once

#include "core/src/document/blend_mode.h"
#include "core/src/document/clip_paths.h"
#include "core/src/document/paint.h"
#include "core/src/geometry.h"
#include "core/src/values.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zarn::pdf {

// How the bytes of a placed image are compressed.
enum class ImageFilterKind : std::uint8_t {
    Dct = 0,       // JPEG bytes, passed through undecoded
    Jpx = 1,       // JPEG 2000 bytes, passed through undecoded
    Jbig2 = 2,     // JBIG2 data still encoded
    Ccitt = 3,     // CCITT data still encoded
    Decoded = 4,   // decoded samples, or data under another filter
    Indirect = 5,  // another filter, named through a reference or left on inline data
};

// The format an image asset records for bytes kept under `kind`: the
// compressed forms by name, decoded samples (and anything else) as raw.
inline core::ImageFormat asset_format(ImageFilterKind kind) {
    switch (kind) {
    case ImageFilterKind::Dct:
        return core::ImageFormat::Jpeg;
    case ImageFilterKind::Jpx:
        return core::ImageFormat::Jpeg2000;
    case ImageFilterKind::Jbig2:
        return core::ImageFormat::Jbig2;
    case ImageFilterKind::Ccitt:
        return core::ImageFormat::Ccitt;
    case ImageFilterKind::Decoded:
    case ImageFilterKind::Indirect:
        break;
    }
    return core::ImageFormat::Raw;
}

struct PdfImage {
    // Decoded samples; the compressed bytes for DCT and JPX; base-colour
    // samples for an expanded 8-bit indexed image.
    std::vector<std::uint8_t> data;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint8_t bits_per_component = 8;
    std::string color_space;
    ImageFilterKind filter = ImageFilterKind::Decoded;
    bool is_mask = false;
    core::Color mask_color;  // the fill colour at the placement: a stencil's colour
    std::uint8_t alpha = 255;  // the fill opacity at the placement
    core::BlendMode blend_mode = core::BlendMode::Normal;
    // One alpha byte per pixel; the height counts the rows actually present.
    std::optional<std::vector<std::uint8_t>> soft_mask;
    std::uint32_t soft_mask_width = 0;
    std::uint32_t soft_mask_height = 0;
    std::optional<std::int32_t> mcid;
    // The unit square under the CTM, as an axis-aligned box in page space.
    double x = 0;
    double y = 0;
    double w = 0;
    double h = 0;
    core::Transform ctm;
    std::uint32_t z_index = 0;
    bool is_inline = false;
    // The clip in force at the placement, shared with the state.
    core::ClipPaths clip = {};
    // The soft mask in force at the placement, shared with the state.
    std::shared_ptr<const core::SoftMaskGroup> mask_group = {};
};

}  // namespace zarn::pdf
