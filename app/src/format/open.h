// Opening a document: checks the input's size, sets up the document's
// diagnostics, settles the format (forced, or detected) and opens the
// format's reader behind its FormatBackend through the format table. Each
// input is read once: a path is opened once and its bytes, read by detection
// and then by the reader's opening onto one buffer, are handed to the reader.
// No failure names the input: the caller puts its path (or "standard
// input") in front once. A reader's failures come under "opening DOCX" and
// the like; see input_errors.h for the rest.
#pragma once

#include "app/src/format/backend.h"
#include "app/src/format/path_input.h"
#include "core/src/diagnostics.h"
#include "core/src/open_options.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zarn::app {

// What opening hands to extraction: the options (with the sink in force), the
// reader, and the document's own collector when one was made.
struct OpenedDocument {
    core::OpenOptions options;
    std::unique_ptr<FormatBackend> backend;
    std::shared_ptr<core::DiagnosticsCollector> collector;
};

struct DiagnosticsSetup {
    std::shared_ptr<core::DiagnosticsSink> sink;
    std::shared_ptr<core::DiagnosticsCollector> collector;
};

// With collect_diagnostics, replaces options.diagnostics by a new collector
// (capped at max_warnings; uncapped when absent), teed behind the old sink when
// tee_diagnostics is set. Without it nothing changes and there is no collector.
DiagnosticsSetup setup_diagnostics(core::OpenOptions& options);

// Opens the document at `path`: open_path_input under max_file_size, the
// forced format or detect_path_format, then open_path_document.
core::Result<OpenedDocument> open_document(const std::string& path, core::OpenOptions options);

// Opens an input path as `format`, settled by the caller. Fails with
// "input size ({} bytes) exceeds max_file_size limit ({} bytes)" once the
// bytes read pass max_file_size (a file may grow after it was opened), with
// path_open_error for a path that could not be opened, with
// undetected_format_error (or empty_input_error for an empty file) for
// Format::None, and otherwise under "opening {}" (display name): the reader's
// own failures, a file it could not read, or one above its fixed limit ("DOCX
// file too large ..."; the readers other than PDF read at most 256 MiB by
// path, whatever max_file_size says). A reader that refuses an empty file
// fails with empty_input_error, keeping its failure's kind. A container that
// detection recognised in a file it read whole is opened as those bytes. A
// format without a reader yet reads no more of a regular file.
core::Result<OpenedDocument> open_path_document(PathInput input, core::Format format, core::OpenOptions options);

// The steps of open_path_document short of opening the reader, for a format
// whose reader reads the bytes where they lie: the same checks and failures,
// the diagnostics set up in `options`, and the input read whole, so that the
// caller reads input.bytes() itself. Returns the document's own collector,
// when one was made.
core::Result<std::shared_ptr<core::DiagnosticsCollector>> read_path_for_view(PathInput& input, core::Format format,
                                                                             core::OpenOptions& options);

// The same for a reader that can read a regular file by offset: such a file
// not yet read whole is left unread after the same checks (its size against
// the reader's limit) and handed over as a source; any other input is read
// whole as above, and no source is given.
core::Result<std::optional<core::ByteSource>> read_path_for_source(PathInput& input, core::Format format,
                                                                   core::OpenOptions& options);

// Whether the input is an empty file, as open_path_document decides it;
// asked before the bytes are taken from `input`.
bool path_input_is_empty(const PathInput& input);

// For such a caller whose reader then fails on the input's bytes: the
// failure as open_path_document gives a reader's, under "opening {}"
// (display name), or empty_input_error for an `empty` input.
core::Error path_reader_failure(core::Format format, core::Error failure, bool empty);

// The same for bytes in memory (standard input) and the format settled for
// them: "input size ({} bytes) exceeds max_file_size limit ({} bytes)",
// undetected_format_error for standard input (or empty_input_error) for
// Format::None, the reader's failures under "opening {}".
core::Result<OpenedDocument> open_bytes_document(std::vector<std::uint8_t> bytes, core::Format format,
                                                 core::OpenOptions options);

// open_bytes_document with the forced format, else the one detect_format
// finds in the bytes.
core::Result<OpenedDocument> detect_and_open_bytes(std::vector<std::uint8_t> bytes, core::OpenOptions options);

// Reads standard input for open_bytes_document without ever holding more
// than max_file_size + 1 bytes, failing with the same size message.
core::Result<std::vector<std::uint8_t>> read_standard_input(std::uint64_t max_file_size);

// One format from bytes in memory, through its row of the format table, its
// failures under "opening {}".
core::Result<std::unique_ptr<FormatBackend>> open_format_bytes(core::Format format, std::vector<std::uint8_t> bytes,
                                                               const core::OpenOptions& options);

}  // namespace zarn::app
