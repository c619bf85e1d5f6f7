// Text normalisation of a converted Document: every soft hyphen (U+00AD) is
// removed and text is brought to Normalization Form C. It touches the texts of
// text and code inlines (through links), code blocks, and raw spans; nothing
// else (metadata, URLs, labels, alt texts stay as the reader wrote them).
// ASCII text without soft hyphens is left untouched without allocating.
#pragma once

#include "core/src/document/document.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::app {

// The whole pass. Block lists nested deeper than 256 levels, and link inlines
// nested deeper than 256 levels, are left as they are.
void normalize_text_fields(core::Document& document);

void normalize_nested_blocks(std::vector<core::Block>& blocks, std::uint32_t depth);

// The rewrite of one text: soft hyphens removed, then NFC.
std::string normalize_string(std::string_view text);

bool contains_soft_hyphen(std::string_view text);

}  // namespace zarn::app
