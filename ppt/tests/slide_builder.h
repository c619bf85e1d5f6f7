// Opened presentations built in memory for the page and conversion tests:
// text blocks with or without character runs, and slides of them.
#pragma once

#include "ppt/src/document.h"

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace zarn::ppt::test {

// A character run; absent flags stay absent.
inline PptCharRun run(std::uint32_t char_count, std::optional<bool> bold = std::nullopt,
                      std::optional<bool> italic = std::nullopt, std::optional<double> font_size = std::nullopt) {
    PptCharRun out;
    out.char_count = char_count;
    out.bold = bold;
    out.italic = italic;
    out.font_size = font_size;
    return out;
}

inline PptTextBlock block(std::string text, PptTextType type = PptTextType::Body,
                          std::optional<std::vector<PptCharRun>> runs = std::nullopt) {
    PptTextBlock out;
    out.text = std::move(text);
    out.text_type = type;
    out.runs = std::move(runs);
    return out;
}

inline PptTextBlock notes(std::string text) { return block(std::move(text), PptTextType::Notes); }

inline PptSlide slide(std::vector<PptTextBlock> text_blocks, std::vector<PptTextBlock> notes_blocks = {}) {
    PptSlide out;
    out.text_blocks = std::move(text_blocks);
    out.notes = std::move(notes_blocks);
    return out;
}

}  // namespace zarn::ppt::test
