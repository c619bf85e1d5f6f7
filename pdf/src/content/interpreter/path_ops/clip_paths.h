// Clip paths: the device-space polygons (closed, the CTM applied, curves
// flattened) that W (nonzero) and W* (even-odd) add to the graphics state.
// A clip never changes once made, and a state's list only grows by making a
// new list, so lists and clips are shared by reference counting:
// q copies one pointer, and every path item painted under a clip holds the
// same list instead of a copy of its points.
#pragma once

#include "core/src/document/paint.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace zarn::pdf {

// The clips of a graphics state, oldest first; the effective clip is their
// intersection. An immutable shared list: copying it copies a pointer.
class ClipPaths {
public:
    using Entry = std::shared_ptr<const core::ClipPath>;

    ClipPaths() = default;

    std::size_t size() const { return m_list ? m_list->size() : 0; }
    bool empty() const { return size() == 0; }
    // index < size().
    const core::ClipPath& operator[](std::size_t index) const { return *(*m_list)[index]; }
    // The shared clips themselves, for holders that keep single clips.
    std::span<const Entry> entries() const {
        return m_list ? std::span<const Entry>(*m_list) : std::span<const Entry>();
    }

    // A new list holding these clips and then `clip`; this one is unchanged.
    ClipPaths with(core::ClipPath clip) const;

    // Same clips in the same order, compared by content.
    bool operator==(const ClipPaths& other) const;

private:
    std::shared_ptr<const std::vector<Entry>> m_list;  // null when empty
};

// An independent deep copy, for holders that outlive or change the clips.
std::vector<core::ClipPath> clone_clip_paths(const ClipPaths& clips);

// The points of all of a clip's subpaths: what a copy of it costs.
std::uint64_t clip_point_count(const core::ClipPath& clip);

}  // namespace zarn::pdf
