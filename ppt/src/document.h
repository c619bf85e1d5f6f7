// An opened PowerPoint 97-2003 presentation: its slides with their text and
// notes, and its metadata. It owns all its data; the input bytes and the
// compound file are not kept once the open returns.
#pragma once

#include "core/src/document/metadata.h"
#include "ppt/src/slides.h"

#include <optional>
#include <vector>

namespace zarn::ppt {

struct PptDocument {
    std::vector<PptSlide> slides;  // in slide order
    // The slide count as page count and the first slide title as title;
    // every other field absent.
    core::DocumentMetadata metadata;
    std::optional<PptSlideSize> slide_size;  // of the DocumentAtom, when it gives one
};

}  // namespace zarn::ppt
