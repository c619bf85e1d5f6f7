// Clip paths: the device-space polygons that W and W* add to the graphics
// state. A clip never changes once made, and a state's list only grows by
// making a new list, so lists and clips are shared by reference counting:
// q copies one pointer, and every path item painted under a clip holds the
// same list instead of a copy of its points.
#pragma once

#include "pdf/src/content/interpreter/matrix.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace zarn::pdf {

// Which points a fill or a clip covers; the codes are part of the interface.
enum class PathFillRule : std::uint8_t { NonZero = 0, EvenOdd = 1 };

// One clipping region: closed polygons in device space (the CTM applied,
// curves flattened), each implicitly joined back to its first point.
struct ClipPath {
    std::vector<std::vector<Point>> subpaths;
    PathFillRule fill_rule = PathFillRule::NonZero;  // NonZero for W, EvenOdd for W*
    bool operator==(const ClipPath&) const = default;
};

// The clips of a graphics state, oldest first; the effective clip is their
// intersection. An immutable shared list: copying it copies a pointer.
class ClipPaths {
public:
    using Entry = std::shared_ptr<const ClipPath>;

    ClipPaths() = default;

    std::size_t size() const { return m_list ? m_list->size() : 0; }
    bool empty() const { return size() == 0; }
    // index < size().
    const ClipPath& operator[](std::size_t index) const { return *(*m_list)[index]; }
    // The shared clips themselves, for holders that keep single clips.
    std::span<const Entry> entries() const {
        return m_list ? std::span<const Entry>(*m_list) : std::span<const Entry>();
    }

    // A new list holding these clips and then `clip`; this one is unchanged.
    ClipPaths with(ClipPath clip) const;

    // Same clips in the same order, compared by content.
    bool operator==(const ClipPaths& other) const;

private:
    std::shared_ptr<const std::vector<Entry>> m_list;  // null when empty
};

// An independent deep copy, for holders that outlive or change the clips.
std::vector<ClipPath> clone_clip_paths(const ClipPaths& clips);

}  // namespace zarn::pdf
