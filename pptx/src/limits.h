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

// Paragraphs kept per text body ("text body exceeds {} paragraph limit").
inline constexpr std::size_t max_text_body_paragraphs = 100'000;

// Bytes kept from one a:t element; pieces that would pass it are dropped
// without notice.
inline constexpr std::size_t max_text_element_bytes = 10'485'760;

// Rows kept per table ("table exceeds {} row limit").
inline constexpr std::size_t max_table_rows = 100'000;

// Cells kept per table row ("table row exceeds {} cell limit").
inline constexpr std::size_t max_table_row_cells = 10'000;

// The largest column and row spans a cell keeps; larger ones are clamped.
inline constexpr std::uint64_t max_table_col_span = 10'000;
inline constexpr std::uint64_t max_table_row_span = 100'000;

// Shapes kept per slide, counted after the whole shape tree was read
// ("slide {} has {} shapes, capping at {}").
inline constexpr std::size_t max_slide_shapes = 100'000;

// Group shapes nested in group shapes ("nested group shape depth exceeded limit").
inline constexpr std::uint32_t max_group_depth = 256;

}  // namespace zarn::pptx::limits
