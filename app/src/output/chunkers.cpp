#include "app/src/output/chunkers.h"

#include "core/src/document/block_text.h"
#include "core/src/limits.h"
#include "core/src/values.h"

#include <utility>
#include <variant>

namespace zarn::app {

namespace {

// Byte length of the Unicode White_Space character that starts at p, or 0
// when the character there is not one. The set: U+0009..U+000D, U+0020,
// U+0085, U+00A0, U+1680, U+2000..U+200A, U+2028, U+2029, U+202F, U+205F,
// U+3000.
std::size_t white_space_length(const unsigned char* p, const unsigned char* end) {
    unsigned char lead = p[0];
    if (lead == 0x20 || (lead >= 0x09 && lead <= 0x0d))
        return 1;
    std::size_t available = static_cast<std::size_t>(end - p);
    if (lead == 0xc2 && available >= 2)
        return p[1] == 0x85 || p[1] == 0xa0 ? 2 : 0;
    if (available < 3)
        return 0;
    unsigned char second = p[1];
    unsigned char third = p[2];
    switch (lead) {
    case 0xe1:
        return second == 0x9a && third == 0x80 ? 3 : 0;
    case 0xe2:
        if (second == 0x80)
            return third <= 0x8a || third == 0xa8 || third == 0xa9 || third == 0xaf ? 3 : 0;
        return second == 0x81 && third == 0x9f ? 3 : 0;
    case 0xe3:
        return second == 0x80 && third == 0x80 ? 3 : 0;
    }
    return 0;
}

// True when nothing remains of the text once leading and trailing white
// space are removed, that is when every character is white space.
bool is_blank(std::string_view text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p != end) {
        std::size_t length = white_space_length(p, end);
        if (length == 0)
            return false;
        p += length;
    }
    return true;
}

// Unicode scalar values of UTF-8 text: every byte except continuation bytes
// starts one. Document texts are UTF-8 after conversion, so this is exact.
std::uint64_t character_count(std::string_view text) {
    std::uint64_t count = 0;
    for (char c : text)
        count += (static_cast<unsigned char>(c) & 0xc0) != 0x80;
    return count;
}

// Appends the inline's plain text; false when it has none.
bool append_inline_plain_text(const core::Inline& node, std::string& out, std::uint32_t depth) {
    return std::visit(core::Overloaded{
                          [&](const core::TextInline& text) {
                              out += text.text;
                              return true;
                          },
                          [&](const core::CodeInline& code) {
                              out += code.text;
                              return true;
                          },
                          [&](const core::LinkInline& link) {
                              // Links nested past the walk limit add nothing,
                              // as in the blocks' plain text.
                              if (depth < core::limits::max_nesting_depth) {
                                  for (const core::Inline& child : link.content)
                                      append_inline_plain_text(child, out, depth + 1);
                              }
                              return true;
                          },
                          [](const core::FootnoteRefInline&) { return false; },
                          [](const core::InlineImage&) { return false; },
                          [](const core::SoftBreak&) { return false; },
                          [](const core::LineBreak&) { return false; },
                      },
                      node.value);
}

std::string heading_title(const core::HeadingBlock& heading) {
    std::string title;
    for (const core::Inline& node : heading.content)
        append_inline_plain_text(node, title, 0);
    return title;
}

// The page the block lies on: its own entry in page_assignments, when the
// document has a presentation layer and the entry is set.
const std::uint64_t* block_page(const core::Document& document, const core::Block& block) {
    if (!document.presentation)
        return nullptr;
    return document.presentation->page_assignments.get(core::block_id(block));
}

struct PageRange {
    std::uint64_t first = 0;
    std::uint64_t last = 0;
};

void widen(std::optional<PageRange>& range, std::uint64_t page) {
    if (!range) {
        range = PageRange{page, page};
        return;
    }
    if (page < range->first)
        range->first = page;
    if (page > range->last)
        range->last = page;
}

JsonValue page_range_json(const PageRange& range) { return JsonArray{JsonValue(range.first), JsonValue(range.last)}; }

void push_chunk(std::vector<Chunk>& chunks, std::string text, JsonObject citation, ChunkBy strategy, bool oversize) {
    ChunkMetadata metadata{strategy, chunks.size(), oversize};
    chunks.push_back(Chunk{std::move(text), JsonValue(std::move(citation)), metadata});
}

}  // namespace

std::string_view chunk_by_text(ChunkBy strategy) {
    switch (strategy) {
    case ChunkBy::Page:
        return "page";
    case ChunkBy::Heading:
        return "heading";
    case ChunkBy::Section:
        return "section";
    case ChunkBy::Size:
        return "size";
    }
    return "page";  // unreachable: every enumerator is listed
}

std::optional<std::string> inline_plain_text(const core::Inline& node) {
    std::string text;
    if (!append_inline_plain_text(node, text, 0))
        return std::nullopt;
    return text;
}

std::vector<Chunk> chunk_by_page(const core::Document& document) {
    std::vector<Chunk> chunks;
    std::string buffer;
    buffer.reserve(128);
    // Never cleared once set: a block without a page keeps the last one.
    std::optional<std::uint64_t> current_page;

    auto emit = [&] {
        JsonObject citation;
        if (current_page)
            citation.set("page", JsonValue(*current_page));
        push_chunk(chunks, std::move(buffer), std::move(citation), ChunkBy::Page, false);
        buffer.clear();
    };

    for (const core::Block& block : document.content) {
        if (std::holds_alternative<core::PageBreakBlock>(block.value)) {
            if (!is_blank(buffer))
                emit();
            continue;
        }
        if (const std::uint64_t* page = block_page(document, block)) {
            if (!current_page) {
                current_page = *page;
            } else if (*page != *current_page) {
                // A blank buffer is carried over to the new page rather than
                // dropped, so its white space stays in the next chunk's text.
                if (!is_blank(buffer))
                    emit();
                current_page = *page;
            }
        }
        if (!buffer.empty())
            buffer += '\n';
        core::write_block_text(block, buffer, 0);
    }
    if (!is_blank(buffer))
        emit();
    return chunks;
}

std::vector<Chunk> chunk_by_heading(const core::Document& document, HeadingLevels levels) {
    const ChunkBy strategy = levels == HeadingLevels::All ? ChunkBy::Heading : ChunkBy::Section;
    std::vector<Chunk> chunks;
    std::vector<std::string> path;  // one title per heading level
    std::optional<PageRange> range;
    std::string buffer;
    std::string text;
    buffer.reserve(128);
    text.reserve(128);

    auto emit = [&] {
        JsonObject citation;
        citation.set("heading_path", JsonArray(path.begin(), path.end()));
        if (range)
            citation.set("page_range", page_range_json(*range));
        push_chunk(chunks, std::move(buffer), std::move(citation), strategy, false);
        buffer.clear();
    };

    for (const core::Block& block : document.content) {
        const auto* heading = std::get_if<core::HeadingBlock>(&block.value);
        if (heading && (levels == HeadingLevels::All || heading->level == 1)) {
            std::string title = heading_title(*heading);
            if (!is_blank(buffer))
                emit();
            // Level 0 counts as 1; missing levels in between get empty titles.
            std::size_t depth = heading->level == 0 ? 1 : heading->level;
            path.resize(depth - 1);
            path.push_back(std::move(title));
            range.reset();
            continue;
        }
        text.clear();
        core::write_block_text(block, text, 0);
        if (!is_blank(text)) {
            if (!buffer.empty())
                buffer += '\n';
            buffer += text;
        }
        // A blank block still widens the range: it lies within the chunk.
        if (const std::uint64_t* page = block_page(document, block))
            widen(range, *page);
    }
    if (!is_blank(buffer))
        emit();
    return chunks;
}

std::vector<Chunk> chunk_by_size(const core::Document& document, std::uint64_t target) {
    const std::uint64_t limit = target == 0 ? 1 : target;
    std::vector<Chunk> chunks;
    std::optional<PageRange> range;
    std::string buffer;
    std::uint64_t buffer_length = 0;  // characters in buffer
    std::string text;
    buffer.reserve(128);
    text.reserve(128);

    auto emit = [&](bool oversize) {
        if (!is_blank(buffer)) {
            JsonObject citation;
            if (range)
                citation.set("page_range", page_range_json(*range));
            push_chunk(chunks, std::move(buffer), std::move(citation), ChunkBy::Size, oversize);
        }
        buffer.clear();
        buffer_length = 0;
        range.reset();
    };

    for (const core::Block& block : document.content) {
        text.clear();
        core::write_block_text(block, text, 0);
        if (is_blank(text))
            continue;
        const std::uint64_t length = character_count(text);
        const std::uint64_t* page = block_page(document, block);
        if (length > limit) {
            if (!buffer.empty())
                emit(false);
            buffer = text;
            if (page)
                widen(range, *page);
            emit(true);
            continue;
        }
        if (!buffer.empty() && buffer_length + 1 + length > limit)
            emit(false);
        if (!buffer.empty()) {
            buffer += '\n';
            ++buffer_length;
        }
        buffer += text;
        buffer_length += length;
        if (page)
            widen(range, *page);
    }
    emit(false);
    return chunks;
}

std::vector<Chunk> build_chunks(const core::Document& document, ChunkBy strategy, std::uint64_t chunk_size) {
    switch (strategy) {
    case ChunkBy::Page:
        return chunk_by_page(document);
    case ChunkBy::Heading:
        return chunk_by_heading(document, HeadingLevels::All);
    case ChunkBy::Section:
        return chunk_by_heading(document, HeadingLevels::LevelOneOnly);
    case ChunkBy::Size:
        return chunk_by_size(document, chunk_size);
    }
    return {};  // unreachable: every enumerator is listed
}

}  // namespace zarn::app
