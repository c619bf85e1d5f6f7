// The shared string table of a workbook: one entry per si element of the
// sharedStrings part, plain text or formatted runs.
#pragma once

#include "core/src/diagnostics.h"
#include "core/src/result.h"
#include "core/src/values.h"
#include "core/src/text_store.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <variant>
#include <vector>

namespace zarn::xlsx {

// One formatted run of a rich string; its text views the table's store.
struct RichRun {
    std::string_view text;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    std::optional<double> font_size;  // points
    std::optional<std::string_view> font_name;
    std::optional<core::Color> color;
};

// A string without runs: its text, kept once in the table's store and viewed
// by every cell that uses it.
struct PlainString {
    std::string_view text;
};

// A string of runs, in document order (at most limits::max_rich_runs).
struct RichString {
    std::vector<RichRun> runs;
};

using SharedString = std::variant<PlainString, RichString>;

// The table: index i is the i-th si element, also past the limit (those
// entries are empty). Every text of the entries views `store`.
struct XlsxSharedStrings {
    std::vector<SharedString> strings;
    core::TextStore store;
};

// Reads the sharedStrings part; warnings go to `sink`. Fails only when the
// XML cannot be read ("creating XML reader for shared strings", "reading
// shared strings XML").
core::Result<XlsxSharedStrings> xlsx_read_shared_strings(std::span<const std::uint8_t> bytes,
                                                         core::DiagnosticsSink& sink);

// The plain text of every entry, same index: a plain entry's own text, a
// rich entry's run texts joined with nothing between them (kept in the
// table's store).
std::vector<std::string_view> xlsx_shared_string_texts(XlsxSharedStrings& table);

}  // namespace zarn::xlsx
