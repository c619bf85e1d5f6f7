#include "app/src/hooks/content_pages.h"

#include <variant>

namespace zarn::app {

namespace {

bool is_page_break(const core::Block& block) {
    return std::holds_alternative<core::PageBreakBlock>(block.value);
}

}  // namespace

std::uint64_t content_page_count(std::span<const core::Block> content) {
    std::uint64_t pages = 1;
    for (const core::Block& block : content)
        pages += is_page_break(block) ? 1 : 0;
    return pages;
}

std::span<const core::Block> page_blocks(std::span<const core::Block> content, std::uint64_t page) {
    std::size_t start = 0;
    std::uint64_t current = 0;
    for (std::size_t i = 0; i < content.size(); ++i) {
        if (!is_page_break(content[i]))
            continue;
        if (current == page)
            return content.subspan(start, i - start);
        ++current;
        start = i + 1;
    }
    if (current == page)
        return content.subspan(start);
    return {};
}

std::size_t page_insertion_point(std::span<const core::Block> content, std::uint64_t page) {
    std::uint64_t seen = 0;
    for (std::size_t i = 0; i < content.size(); ++i) {
        if (!is_page_break(content[i]))
            continue;
        if (seen == page)
            return i;
        ++seen;
    }
    return content.size();
}

}  // namespace zarn::app
