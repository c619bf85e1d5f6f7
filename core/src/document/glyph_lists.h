// The per-glyph lists of a run packed into one allocation. A page of very
// many short runs would otherwise spend a separate allocation on each list
// of each run; packed, a run without lists holds a null pointer, and one
// with lists one block sized to them.
#pragma once

#include "core/src/values.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace zarn::core {

// The per-glyph lists as their producer builds them, one entry per glyph in
// text order (or per code where a code decoded to several characters). A
// list its producer did not record is absent.
struct SpanGlyphs {
    std::optional<std::vector<double>> char_advances;  // text space; advance_scale maps them to page space
    std::optional<std::vector<std::uint8_t>> char_codes;
    std::optional<std::vector<std::uint16_t>> char_gids;
    std::optional<std::vector<BoundingBox>> glyph_bboxes;  // page space
    bool operator==(const SpanGlyphs&) const = default;
};

// The lists seen where they lie, for packing without copying them first.
struct GlyphListViews {
    std::optional<std::span<const double>> char_advances;
    std::optional<std::span<const std::uint8_t>> char_codes;
    std::optional<std::span<const std::uint16_t>> char_gids;
    std::optional<std::span<const BoundingBox>> glyph_bboxes;
};

// The same lists, read-only, in one block. Copies copy the block; moves
// move the pointer. Two compare by their lists, entry by entry.
class GlyphLists {
public:
    GlyphLists() = default;
    // Empty (no block) when every list is absent.
    explicit GlyphLists(const GlyphListViews& lists);
    explicit GlyphLists(const SpanGlyphs& lists);
    GlyphLists(const GlyphLists& other);
    GlyphLists& operator=(const GlyphLists& other);
    GlyphLists(GlyphLists&&) noexcept = default;
    GlyphLists& operator=(GlyphLists&&) noexcept = default;
    ~GlyphLists() = default;

    // Whether no list was recorded.
    bool empty() const { return m_block == nullptr; }

    std::optional<std::span<const double>> char_advances() const;
    std::optional<std::span<const std::uint8_t>> char_codes() const;
    std::optional<std::span<const std::uint16_t>> char_gids() const;
    std::optional<std::span<const BoundingBox>> glyph_bboxes() const;

    // The lists as vectors again.
    SpanGlyphs unpacked() const;

    bool operator==(const GlyphLists& other) const;

private:
    std::size_t block_size() const;

    std::unique_ptr<std::byte[]> m_block;
};

}  // namespace zarn::core
