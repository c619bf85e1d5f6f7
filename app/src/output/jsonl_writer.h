// The jsonl output mode: one document as JSON Lines. A header record
// {"format","metadata","source","version":1,"zarn":"header"}, then one record per
// top-level block (its JSON form plus "zarn":"block" and, when known, its
// "page"), then a footer {"blocks","warnings","zarn":"footer"}. Each record is
// a compact object with sorted keys at every depth, followed by "\n". Nested
// blocks appear only inside their top-level block's record.
#pragma once

#include "app/src/output/sink.h"
#include "core/src/document/document.h"
#include "core/src/document/overlay.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zarn::app {

// Writes the records of one document; a batch calls it once per document
// into the same sink. The header names the input by `source` when given (the
// path as the command line named it, "-" for standard input). A block gets
// "page" when `page_assignments` is given and holds an entry for the block's
// NodeId. Only one record is in memory at a time. Fails only when the sink
// refuses a write: writing stops there, and the error carries the sink's
// error as its source and message.
core::Result<void> write_jsonl(const core::Document& document, std::string_view format_name, ByteSink& sink,
                               const core::DenseOverlay<std::uint64_t>* page_assignments,
                               std::uint64_t warning_count, std::optional<std::string_view> source = std::nullopt);

// The record a failed input leaves in a batch's JSON Lines, in place of its
// header, blocks and footer, with its line feed:
// {"code":...,"message":...,"source":...,"zarn":"error"}.
std::string jsonl_error_record(std::string_view source, std::string_view code, std::string_view message);

}  // namespace zarn::app
