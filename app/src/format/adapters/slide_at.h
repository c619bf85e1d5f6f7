// The slide of a presentation's page operation, shared by the PPT and PPTX
// backends: an index past the last slide fails with "opening slide {}" over
// "slide index {} out of range (document has {} slides)".
#pragma once

#include "app/src/format/backend.h"
#include "core/src/format.h"
#include "core/src/result.h"

#include <cstdint>
#include <vector>

namespace zarn::app {

template <class Slide>
core::Result<const Slide*> slide_at(const std::vector<Slide>& slides, std::uint64_t index) {
    if (index >= slides.size())
        return with_page_context(
            core::format("opening slide {}", index),
            core::Error(core::format("slide index {} out of range (document has {} slides)", index, slides.size()),
                        core::ErrorKind::InvalidArgument));
    return &slides[index];
}

}  // namespace zarn::app
