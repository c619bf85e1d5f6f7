// The slides of a "PowerPoint Document" stream: the DocumentContainer found
// through the persist directory, its slide and notes lists, the drawing text
// of slides and notes whose list entry holds none, the slide order and the
// notes attached to their slides.
#pragma once

#include "core/src/diagnostics.h"
#include "core/src/result.h"
#include "ppt/src/persist.h"
#include "ppt/src/text_atoms.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace zarn::ppt {

// The slide size of the DocumentAtom in points.
struct PptSlideSize {
    double width = 0;
    double height = 0;
    bool operator==(const PptSlideSize&) const = default;
};

struct PptSlide {
    std::vector<PptTextBlock> text_blocks;
    std::vector<PptTextBlock> notes;  // empty unless notes were attached
    std::uint32_t persist_id = 0;
    std::uint32_t slide_id = 0;
    bool operator==(const PptSlide&) const = default;
};

// The slides of `stream`, in slide order (by slide ID when every slide has a
// distinct non-zero one, else in list order), each with the notes that name
// it, or the notes at its position in the notes list.
//
// Fails when the DocumentContainer cannot be found or is not a container,
// when a record of it or of its lists overflows, and when a slide list holds
// a SlidePersistAtom too short to read. Everything else is warned about and
// read around: damaged text, runs and lists (see ppt_parse_slide_list),
// drawings that cannot be walked, notes that cannot be resolved (attached by
// position), and more notes than slides (the rest dropped).
//
// A slide or notes entry whose list holds no text takes the text of its
// drawing. Each drawing is walked once however many entries name it, and the
// drawing text handed out over the whole file stops, with one
// DrawingTextLimit warning, once it would pass the stream's length.
core::Result<std::vector<PptSlide>> ppt_extract_slides(std::span<const std::uint8_t> stream,
                                                       const PersistDirectory& directory,
                                                       core::DiagnosticsSink& sink);

// The slide size that the first DocumentAtom of the DocumentContainer
// gives, in master units of 1/576 inch; none when the container or the
// atom cannot be read, the atom is shorter than the size, or either
// extent is not positive. The slides read without it.
std::optional<PptSlideSize> ppt_slide_size(std::span<const std::uint8_t> stream, const PersistDirectory& directory);

}  // namespace zarn::ppt
