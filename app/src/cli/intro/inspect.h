// `zarn inspect`: a quick probe of a document's shape (format, pages, text,
// images, tables, encryption, font resolution) from a sample of its pages,
// without extracting it, as one pretty JSON object on standard output.
#pragma once

#include "core/src/open_options.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zarn::app {

// The pages probed: every page with --full; otherwise pages 0 .. n − 1
// when there are at most five, else 0, h − 1, h, h + 1 and n − 1 with
// h = n / 2 (seven pages: 0, 2, 3, 4, 6).
std::vector<std::uint64_t> inspect_sample(std::uint64_t page_count, bool full);

// The output modes that suit the format: "tsv", "json", "text" for
// spreadsheets, "text", "json", "markdown", "chunks" for the others.
std::vector<std::string> recommend_out_modes(core::Format format);

// The short name of a format: "pdf", "docx", ..., "md".
std::string format_short_name(core::Format format);

// Prints the report of the document at `path`, opened with `password` when
// given; 0 on success, else the status of the failure's class after
// "zarn inspect: ..." on standard error.
std::uint8_t inspect_command(const std::string& path, const std::optional<std::string>& password, bool full);

}  // namespace zarn::app
