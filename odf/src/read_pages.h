// Giving back the memory of a large part as it is read: a content part of
// a hundred megabytes read once, front to back, need not stay whole until
// its last byte is read.
#pragma once

#include <cstdint>
#include <span>

namespace zarn::odf {

// Gives the memory of the whole pages within `bytes` back to the system.
// The caller owns the bytes, has read them for the last time and keeps no
// view of them: afterwards their contents are lost (zeros, on Linux).
// Nothing happens on a system without the means, or for a span shorter
// than a page.
void release_read_pages(std::span<std::uint8_t> bytes);

}  // namespace zarn::odf
