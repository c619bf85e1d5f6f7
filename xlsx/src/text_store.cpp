#include "xlsx/src/text_store.h"

#include <cstring>

namespace zarn::xlsx {

namespace {

// Small texts share blocks of this size; a text of more than a quarter of it
// gets a block of its own, so little of a block is ever left unused.
constexpr std::size_t block_size = 64 * 1024;

}  // namespace

std::string_view XlsxTextStore::keep(std::string_view text) {
    if (text.empty())
        return {};
    m_bytes += text.size();
    if (text.size() > block_size / 4) {
        // The shared block in use keeps its free room: blocks never move.
        auto block = std::make_unique<char[]>(text.size());
        std::memcpy(block.get(), text.data(), text.size());
        std::string_view kept(block.get(), text.size());
        m_blocks.push_back(std::move(block));
        return kept;
    }
    if (text.size() > m_left) {
        m_blocks.push_back(std::make_unique<char[]>(block_size));
        m_free = m_blocks.back().get();
        m_left = block_size;
    }
    std::memcpy(m_free, text.data(), text.size());
    std::string_view kept(m_free, text.size());
    m_free += text.size();
    m_left -= text.size();
    return kept;
}

}  // namespace zarn::xlsx
