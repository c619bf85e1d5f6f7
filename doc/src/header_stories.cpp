#include "doc/src/header_stories.h"

#include "core/src/byte_reader.h"

#include <algorithm>

namespace zarn::doc {
namespace {

constexpr std::size_t separator_stories = 6;
constexpr std::size_t stories_per_section = 6;

// Of a section's six stories, the footers: even, odd and first-page.
bool is_footer_story(std::size_t index_in_section) {
    return index_in_section == 2 || index_in_section == 3 || index_in_section == 5;
}

}  // namespace

std::optional<DocHeaderStories> parse_header_stories(std::span<const std::uint8_t> table, std::uint32_t fc,
                                                     std::uint32_t lcb, std::uint32_t story_length) {
    if (lcb == 0 || lcb % 4 != 0 || std::uint64_t(fc) + lcb > table.size())
        return std::nullopt;
    const std::size_t count = lcb / 4;
    std::vector<std::uint32_t> cps(count);
    for (std::size_t k = 0; k < count; ++k) {
        // The last CP lies past the story, after the document's final mark.
        cps[k] = std::min(*core::read_u32_at(table, std::uint64_t(fc) + 4 * k), story_length);
        if (k > 0 && cps[k] < cps[k - 1])
            return std::nullopt;
    }
    DocHeaderStories stories;
    for (std::size_t k = separator_stories; k + 2 < count; ++k) {
        const CpRange range{cps[k], cps[k + 1]};
        if (range.cp_start == range.cp_end)
            continue;
        const std::size_t index_in_section = (k - separator_stories) % stories_per_section;
        (is_footer_story(index_in_section) ? stories.footers : stories.headers).push_back(range);
    }
    return stories;
}

}  // namespace zarn::doc
