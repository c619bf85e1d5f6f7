// Turning a picture of the document into a page image: its pixel size comes
// from the declared size, from the PNG or JPEG header (read by the core image
// reader), or from the goal size.
#pragma once

#include "core/src/document/page_records.h"
#include "rtf/src/document.h"

#include <optional>

namespace zarn::rtf {

// A page image for PNG and JPEG pictures (8 bits per component, the bytes
// copied); nothing for EMF, WMF and pictures of undeclared format. A size
// that neither the declaration nor the header gives comes from the goal
// size in twips at 96 dots per inch, or stays 0.
std::optional<core::PageImage> rtf_read_picture(const RtfPicture& picture);

}  // namespace zarn::rtf
