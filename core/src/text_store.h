// TextStore: where a reader keeps texts that many records view (the cells
// and shared strings of a workbook). Texts are copied into large blocks that never move, so a
// view stays valid for the store's life, also when the store itself (and the
// record holding it) is moved; one allocation serves thousands of cells.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace zarn::core {

class TextStore {
public:
    TextStore() = default;
    TextStore(TextStore&&) noexcept = default;
    TextStore& operator=(TextStore&&) noexcept = default;

    // A copy of `text` that lives as long as the store; the empty text
    // takes no room.
    std::string_view keep(std::string_view text);

    // The bytes of every text kept so far.
    std::uint64_t bytes() const { return m_bytes; }

private:
    std::vector<std::unique_ptr<char[]>> m_blocks;
    char* m_free = nullptr;
    std::size_t m_left = 0;
    std::size_t m_block_size = 0;  // of the shared block in use
    std::uint64_t m_bytes = 0;
};

}  // namespace zarn::core
