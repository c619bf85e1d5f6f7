// What the report commands share: opening a document for a report, writing
// the finished report to standard output or to the `-o` file, printing a
// failure behind the command's prefix, and fitting a value into a column of
// a text table.
#pragma once

#include "app/src/output/json_writer.h"
#include "core/src/document/document.h"
#include "core/src/open_options.h"
#include "core/src/result.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace zarn::app {

// The document opened with the default open options and extracted whole.
// Either step's failure reads "extracting '{path}': {error}".
core::Result<core::Document, std::string> open_document_for_report(std::string path);

// The same with the caller's options: a report that reads only part of the
// document turns the other parts off.
core::Result<core::Document, std::string> open_document_for_report(std::string path, core::OpenOptions options);

// The same, keeping the error's kind for the exit status: its text reads
// "extracting '{path}': {error}".
core::Result<core::Document> open_report_document(const std::string& path, core::OpenOptions options);

// The same, with `settle` shown the format found and the options once the
// file is open, before the conversion: a report can leave out what the
// reader of that format would build for nothing.
core::Result<core::Document> open_report_document(const std::string& path, core::OpenOptions options,
                                                  const std::function<void(core::Format, core::OpenOptions&)>& settle);

// The path as the `file` field of a report: ill-formed UTF-8 becomes U+FFFD.
std::string file_label(std::string_view path);

// Without a path: the text on standard output, plus a line feed when the text
// is empty or does not end with one (a failure of that line feed is ignored).
// With a path: exactly the text as the whole file, created or truncated.
// Fails with "writing report to stdout: {}" or "writing report to '{}': {}".
core::Result<void, std::string> write_report(std::string_view text, const std::optional<std::string>& output);

// What `write` writes through a pretty JSON writer, as text without a final
// line feed.
std::string pretty_json_report(const std::function<void(JsonWriter&)>& write);

// Prints "{prefix}: {message}\n" on standard error; returns the exit code 2,
// that of an argument the command refuses.
std::uint8_t report_failure(std::string_view prefix, std::string_view message);

// Prints "{prefix}: {error}\n" on standard error; returns the exit status of
// the error's class (3 for a missing or refused file, 1 for an unreadable
// document).
std::uint8_t report_error(std::string_view prefix, const core::Error& error);

// The report written by write_report; 0, or after printing the failure 3 when
// the `-o` file cannot be created for a missing or refused path, else 1.
std::uint8_t finish_report(std::string_view prefix, std::string_view text, const std::optional<std::string>& output);

// The text padded with spaces to `width` characters (code points), before it
// or after it, for the right- and left-aligned columns of text tables.
std::string pad_left(std::string_view text, std::size_t width);
std::string pad_right(std::string_view text, std::size_t width);

// The text when it has at most `width` characters (code points), else its
// first width - 1 characters and "_".
std::string truncate_column(std::string_view text, std::size_t width);

}  // namespace zarn::app
