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

}  // namespace zarn::pptx::limits
