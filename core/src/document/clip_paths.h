// Clip paths: closed polygons in page space that limit where paint lands,
// and the shared, immutable list of them that painted records carry. A
// clip never changes once made and a list only grows by making a new list,
// so a graphics state's save copies one pointer and every record painted
// under the same clip holds the same list instead of a copy of its points.
#pragma once

#include "core/src/geometry.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace zarn::core {

// A closed polygon: the last point joins the first.
using Subpath = std::vector<Point>;

// Same meanings as FillRule; a separate type because clip paths are written
// with their own texts. The codes (declaration order) are part of the
// interface.
enum class ClipFillRule : std::uint8_t { NonZero, EvenOdd };

struct TextClip;  // text_clip.h

// A clipping region in page space. A clip made by text shown in a
// clipping render mode also carries that text: the region is then the
// union of its glyph shapes, and the subpaths are a coarser region
// holding every glyph, for consumers that draw no glyphs.
struct ClipPath {
    std::vector<Subpath> subpaths;
    ClipFillRule fill_rule = ClipFillRule::NonZero;
    std::shared_ptr<const TextClip> text = {};
    // By content, the text's runs too.
    bool operator==(const ClipPath& other) const;
};

// The clips in force, oldest first; the effective clip is their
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

    // Whether both hold the very same list (or both none): the cheap test
    // of records painted under one clip state.
    bool same_list(const ClipPaths& other) const { return m_list == other.m_list; }

    // Same clips in the same order, compared by content.
    bool operator==(const ClipPaths& other) const;

private:
    std::shared_ptr<const std::vector<Entry>> m_list;  // null when empty
};

}  // namespace zarn::core
