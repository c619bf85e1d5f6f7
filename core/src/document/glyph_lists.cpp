/*
 * Packs up to four per-glyph lists into one byte block and hands them back as spans into it. The
 * constructors measure the lists, lay them out, allocate once and copy; a reader recomputes the
 * same layout from the lengths at the block's start, so no offsets are stored. Writing and reading
 * must therefore both go through layout_of. With no list at all there is no block, and a null
 * pointer stands for that state.
 */
#include "core/src/document/glyph_lists.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace zarn::core {

namespace {

// The block starts with the length of each list (absent_list when absent),
// followed by the lists in order of falling alignment: advances, boxes,
// glyph ids, codes. Storage from new std::byte[] is aligned for all of them.
constexpr std::uint64_t absent_list = std::numeric_limits<std::uint64_t>::max();

// The order here sets both the slots of the header and the order of the lists in the block.
// entry_sizes and the lengths array in the constructor must follow it, and a list of stricter
// alignment may not come after one of looser alignment, since no padding is added.
enum ListIndex : std::size_t { advances_list, boxes_list, gids_list, codes_list, list_count };

constexpr std::size_t header_size = list_count * sizeof(std::uint64_t);
constexpr std::size_t entry_sizes[list_count] = {sizeof(double), sizeof(BoundingBox), sizeof(std::uint16_t),
                                                 sizeof(std::uint8_t)};

struct Layout {
    std::uint64_t lengths[list_count];
    std::size_t offsets[list_count];
    std::size_t size;
};

// With 3 advances, no boxes, 3 glyph ids and 3 codes, the header takes 32 bytes, the advances
// start at 32, the ids at 56 and the codes at 62, and the size is 65. An absent list takes no
// room; its offset is merely where the next one starts.
Layout layout_of(const std::uint64_t (&lengths)[list_count]) {
    Layout layout{};
    std::size_t offset = header_size;
    for (std::size_t index = 0; index < list_count; ++index) {
        layout.lengths[index] = lengths[index];
        layout.offsets[index] = offset;
        if (lengths[index] != absent_list)
            offset += std::size_t(lengths[index]) * entry_sizes[index];
    }
    layout.size = offset;
    return layout;
}

Layout read_layout(const std::byte* block) {
    std::uint64_t lengths[list_count];
    std::memcpy(lengths, block, header_size);
    return layout_of(lengths);
}

// Keeps an absent list apart from an empty one, whose length is 0, so the difference survives
// packing.
template <class T>
std::uint64_t length_of(const std::optional<std::span<const T>>& list) {
    return list ? std::uint64_t(list->size()) : absent_list;
}

template <class T>
void write_list(std::byte* block, const Layout& layout, ListIndex index,
                const std::optional<std::span<const T>>& list) {
    // An empty span may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (list && !list->empty())
        std::memcpy(block + layout.offsets[index], list->data(), list->size() * sizeof(T));
}

// The span borrows from the block: it stays valid when the owner is moved from, because the block
// itself stays put, but not once the block is freed.
template <class T>
std::optional<std::span<const T>> read_list(const std::byte* block, ListIndex index) {
    if (!block)
        return std::nullopt;
    const Layout layout = read_layout(block);
    if (layout.lengths[index] == absent_list)
        return std::nullopt;
    // The copy into the block made the entries there.
    const T* first = std::launder(reinterpret_cast<const T*>(block + layout.offsets[index]));
    return std::span<const T>(first, std::size_t(layout.lengths[index]));
}

template <class T>
std::optional<std::span<const T>> view_of(const std::optional<std::vector<T>>& list) {
    if (!list)
        return std::nullopt;
    return std::span<const T>(*list);
}

template <class T>
std::optional<std::vector<T>> as_vector(const std::optional<std::span<const T>>& list) {
    if (!list)
        return std::nullopt;
    return std::vector<T>(list->begin(), list->end());
}

// The four-iterator std::equal also compares the sizes. Entries are compared as values, not bytes,
// so a list of doubles holding a NaN differs even from its own copy.
template <class T>
bool same_list(const std::optional<std::span<const T>>& a, const std::optional<std::span<const T>>& b) {
    if (a.has_value() != b.has_value())
        return false;
    return !a || std::equal(a->begin(), a->end(), b->begin(), b->end());
}

}  // namespace

// The views borrow the vectors of lists, which outlive the delegated constructor that copies from
// them.
GlyphLists::GlyphLists(const SpanGlyphs& lists)
    : GlyphLists(GlyphListViews{view_of(lists.char_advances), view_of(lists.char_codes), view_of(lists.char_gids),
                                view_of(lists.glyph_bboxes)}) {}

GlyphLists::GlyphLists(const GlyphListViews& lists) {
    if (!lists.char_advances && !lists.char_codes && !lists.char_gids && !lists.glyph_bboxes)
        return;
    // In ListIndex order, which differs from the order of the members.
    const std::uint64_t lengths[list_count] = {length_of(lists.char_advances), length_of(lists.glyph_bboxes),
                                               length_of(lists.char_gids), length_of(lists.char_codes)};
    const Layout layout = layout_of(lengths);
    m_block = std::make_unique_for_overwrite<std::byte[]>(layout.size);
    // The storage comes uninitialized, so the header has to be filled before read_layout may look
    // at it.
    std::memcpy(m_block.get(), lengths, header_size);
    write_list(m_block.get(), layout, advances_list, lists.char_advances);
    write_list(m_block.get(), layout, boxes_list, lists.glyph_bboxes);
    write_list(m_block.get(), layout, gids_list, lists.char_gids);
    write_list(m_block.get(), layout, codes_list, lists.char_codes);
}

std::size_t GlyphLists::block_size() const { return m_block ? read_layout(m_block.get()).size : 0; }

GlyphLists::GlyphLists(const GlyphLists& other) {
    if (!other.m_block)
        return;
    // The block holds lengths and entries but no pointers, so a plain byte copy is complete in
    // itself.
    const std::size_t size = other.block_size();
    m_block = std::make_unique_for_overwrite<std::byte[]>(size);
    std::memcpy(m_block.get(), other.m_block.get(), size);
}

GlyphLists& GlyphLists::operator=(const GlyphLists& other) {
    // The copy is made first and then moved in, so a failed allocation leaves this object as it
    // was.
    if (this != &other)
        *this = GlyphLists(other);
    return *this;
}

std::optional<std::span<const double>> GlyphLists::char_advances() const {
    return read_list<double>(m_block.get(), advances_list);
}

std::optional<std::span<const std::uint8_t>> GlyphLists::char_codes() const {
    return read_list<std::uint8_t>(m_block.get(), codes_list);
}

std::optional<std::span<const std::uint16_t>> GlyphLists::char_gids() const {
    return read_list<std::uint16_t>(m_block.get(), gids_list);
}

std::optional<std::span<const BoundingBox>> GlyphLists::glyph_bboxes() const {
    return read_list<BoundingBox>(m_block.get(), boxes_list);
}

SpanGlyphs GlyphLists::unpacked() const {
    return SpanGlyphs{as_vector(char_advances()), as_vector(char_codes()), as_vector(char_gids()),
                      as_vector(glyph_bboxes())};
}

bool GlyphLists::operator==(const GlyphLists& other) const {
    return same_list(char_advances(), other.char_advances()) && same_list(char_codes(), other.char_codes()) &&
           same_list(char_gids(), other.char_gids()) && same_list(glyph_bboxes(), other.glyph_bboxes());
}

}  // namespace zarn::core
