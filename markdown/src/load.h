// Loading: the Markdown reader's entry. Decodes the input, parses it and
// reports the reader's warnings.
#pragma once

#include "core/src/diagnostics.h"
#include "markdown/src/block/block_parser.h"
#include "markdown/src/document.h"

#include <cstdint>
#include <span>

namespace zarn::markdown {

// Decodes the bytes as UTF-8, each ill-formed sequence becoming U+FFFD; a
// leading byte-order mark is dropped (and FF FE or FE FF select UTF-16), so a
// marked file parses like an unmarked one. When the text holds U+FFFD
// (replaced or written in the input) the warnings start with
// "InvalidEncoding" "input contains non-UTF-8 bytes (replaced with U+FFFD)";
// the parser's warnings follow, at most 1,000 in all plus one limit record.
// Every warning also goes to `sink`, in order, as a custom-kind warning.
// Never fails.
MarkdownDocument load_markdown(std::span<const std::uint8_t> bytes, core::DiagnosticsSink& sink);

// Decodes and parses as load_markdown, handing the top-level blocks to
// `consumer` a stretch at a time instead of keeping them. The warnings, the
// same as load_markdown's, are returned and go to no sink.
std::vector<MarkdownWarning> stream_markdown(std::span<const std::uint8_t> bytes, BlockStretchConsumer& consumer);

// The custom-kind core warning for a Markdown warning: level warning, no
// location, no offset.
core::Warning to_core_warning(const MarkdownWarning& warning);

}  // namespace zarn::markdown
