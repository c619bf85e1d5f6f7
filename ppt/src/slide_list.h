// The slide and notes lists of a DocumentContainer (SlideListWithText): one
// entry per SlidePersistAtom, holding the text atoms that follow it with
// their text types and character runs.
#pragma once

#include "core/src/diagnostics.h"
#include "core/src/result.h"
#include "ppt/src/text_atoms.h"

#include <cstdint>
#include <span>
#include <vector>

namespace zarn::ppt {

// Entries read from one list at most.
inline constexpr std::uint64_t max_slides_per_list = 10'000;

struct SlideListEntry {
    std::uint32_t persist_id = 0;
    std::uint32_t slide_id = 0;
    std::vector<PptTextBlock> text_blocks;  // in record order
    bool operator==(const SlideListEntry&) const = default;
};

// The entries of one SlideListWithText, given its data. A TextHeaderAtom sets
// the type of the next text atom; a StyleTextPropAtom gives the runs of the
// text atom before it. Fails only for a SlidePersistAtom of fewer than 4
// bytes or a record whose end overflows. Warns and goes on for a short
// TextHeaderAtom (skipped), a StyleTextPropAtom that does not parse (no new
// runs), more than max_slides_per_list entries (the list ends there), and
// text before the first SlidePersistAtom (given to the first entry, or
// dropped when there is none).
core::Result<std::vector<SlideListEntry>> ppt_parse_slide_list(std::span<const std::uint8_t> data,
                                                               core::DiagnosticsSink& sink);

}  // namespace zarn::ppt
