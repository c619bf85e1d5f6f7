// The persist directory of a "PowerPoint Document" stream: the map from
// persist ID to stream offset through which the DocumentContainer, slides and
// notes pages are found. Every saved edit adds a UserEditAtom with its own
// PersistDirectoryAtom and a link to the previous edit; the chain is walked
// from the newest edit back and the directories merged, the newest edit
// winning for an ID that several list.
#pragma once

#include "core/src/diagnostics.h"
#include "core/src/result.h"

#include <cstdint>
#include <span>
#include <unordered_map>

namespace zarn::ppt {

// At most this many UserEditAtoms are read from one chain.
inline constexpr std::uint64_t max_user_edit_atoms = 1000;

struct PersistDirectory {
    // Persist ID -> stream offset. An offset past the stream is kept (its
    // reader was warned); users check offsets again before reading there.
    std::unordered_map<std::uint32_t, std::uint64_t> offsets;
    // The DocumentContainer's persist ID from the newest UserEditAtom; 0 for
    // an empty chain.
    std::uint32_t doc_persist_id = 0;
};

// Walks the edit chain from the UserEditAtom at `start_offset` (0: no chain,
// an empty directory). A cycle or a chain longer than max_user_edit_atoms
// ends the walk with a warning and keeps what was read. Fails when any atom
// of the chain, or the directory it names, is unreadable or of the wrong
// type. Damaged directory entries are warned about and read as far as they
// go. Directories nested inside one another end the walk with a warning once
// more 4-byte words have been read than the stream holds, so the walk costs
// at most one pass over the stream.
core::Result<PersistDirectory> parse_persist_directory(std::span<const std::uint8_t> stream,
                                                        std::uint64_t start_offset, core::DiagnosticsSink& sink);

}  // namespace zarn::ppt
