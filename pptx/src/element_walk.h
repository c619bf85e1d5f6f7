// The flat walk every element parser of a part runs: the start tags inside
// the element it was entered for, at any depth, until that element ends.
#pragma once

#include "containers/src/xml/reader.h"
#include "core/src/result.h"
#include "pptx/src/pptx_common.h"

#include <cstdint>
#include <string_view>

namespace zarn::pptx {

// The next start tag inside the element entered at depth `entry` (its own
// start tag counted), or null once that element or the input ends. Text,
// CDATA and the end tags of inner elements pass by. The start tag views
// `event`, which holds it until the next call. A failure of the XML reader
// comes back with `context` as its one context.
core::Result<const containers::XmlStartElement*> pptx_next_start_within(PptxPartReader& reader, std::uint32_t entry,
                                                                         std::string_view context,
                                                                         containers::XmlEvent& event);

}  // namespace zarn::pptx
