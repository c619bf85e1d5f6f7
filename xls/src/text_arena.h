// Texts kept in blocks that never move, so that a view of one stays valid
// while more are added and when the arena itself is moved: the cells of a
// sheet hold views of their texts instead of one string each.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

namespace zarn::xls {

class XlsTextArena {
public:
    // A copy of `text` that lives as long as the arena; the empty text is
    // not stored.
    std::string_view store(std::string_view text);

    // Bytes held in blocks, the unused room of the current block included.
    std::size_t reserved_bytes() const { return m_reserved; }

private:
    std::vector<std::unique_ptr<char[]>> m_blocks;
    char* m_free = nullptr;
    std::size_t m_left = 0;  // bytes left at m_free
    std::size_t m_reserved = 0;
};

}  // namespace zarn::xls
