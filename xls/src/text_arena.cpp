#include "xls/src/text_arena.h"

#include <cstring>

namespace zarn::xls {
namespace {

constexpr std::size_t block_size = 65'536;
// A text longer than this gets a block of its own, so the room left in the
// current block is not thrown away for it.
constexpr std::size_t own_block_size = block_size / 8;

}  // namespace

std::string_view XlsTextArena::store(std::string_view text) {
    if (text.empty())
        return {};
    const std::size_t size = text.size();
    char* at = nullptr;
    if (size <= m_left) {
        at = m_free;
        m_free += size;
        m_left -= size;
    } else if (size > own_block_size) {
        // Left uninitialised: the copy below fills it.
        m_blocks.push_back(std::unique_ptr<char[]>(new char[size]));
        m_reserved += size;
        at = m_blocks.back().get();
    } else {
        m_blocks.push_back(std::unique_ptr<char[]>(new char[block_size]));
        m_reserved += block_size;
        at = m_blocks.back().get();
        m_free = at + size;
        m_left = block_size - size;
    }
    std::memcpy(at, text.data(), size);
    return {at, size};
}

}  // namespace zarn::xls
