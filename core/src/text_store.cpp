#include "core/src/text_store.h"

#include <algorithm>
#include <cstring>

namespace zarn::core {

namespace {

// Small texts share blocks that grow from the first size to the largest,
// doubling, so a store of a few texts stays small (a workbook may hold a
// thousand tiny sheets) and a large one needs few blocks. A text of more
// than a quarter of the largest block gets a block of its own, so little of
// a block is ever left unused.
constexpr std::size_t first_block_size = 1024;
constexpr std::size_t block_size = 64 * 1024;

}  // namespace

std::string_view TextStore::keep(std::string_view text) {
    if (text.empty())
        return {};
    m_bytes += text.size();
    if (text.size() > block_size / 4) {
        // The shared block in use keeps its free room: blocks never move.
        // Left uninitialised: the copy fills it.
        std::unique_ptr<char[]> block(new char[text.size()]);
        std::memcpy(block.get(), text.data(), text.size());
        std::string_view kept(block.get(), text.size());
        m_blocks.push_back(std::move(block));
        return kept;
    }
    if (text.size() > m_left) {
        std::size_t size = m_block_size == 0 ? first_block_size : std::min(block_size, 2 * m_block_size);
        while (size < text.size())
            size *= 2;
        m_blocks.push_back(std::unique_ptr<char[]>(new char[size]));
        m_free = m_blocks.back().get();
        m_left = size;
        m_block_size = size;
    }
    std::memcpy(m_free, text.data(), text.size());
    std::string_view kept(m_free, text.size());
    m_free += text.size();
    m_left -= text.size();
    return kept;
}

}  // namespace zarn::core
