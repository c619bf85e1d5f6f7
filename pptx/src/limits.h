// Fixed limits on what untrusted input can make the PPTX reader allocate or
// repeat, in one place. Messages name the value, so a limit is easy to find
// from its text.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zarn::pptx::limits {

// Slides kept from the slide list ("presentation has {} slides, capping at {}").
inline constexpr std::size_t max_slides = 10'000;

// Pictures kept per slide ("slide has more than {} images, excess images dropped").
inline constexpr std::size_t max_slide_images = 10'000;

// Shapes kept per slide, counted after the whole shape tree was read
// ("slide {} has {} shapes, capping at {}").
inline constexpr std::size_t max_slide_shapes = 100'000;

// Group shapes nested in group shapes ("nested group shape depth exceeded limit").
inline constexpr std::uint32_t max_group_depth = 256;

}  // namespace zarn::pptx::limits
