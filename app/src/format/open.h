// Opening a document: checks the input's size, sets up the document's
// diagnostics, settles the format (forced, or detected) and opens the format's
// reader behind its FormatBackend. Every failure carries a context naming the
// input ("opening DOCX 'a.docx': ...").
#pragma once

#include "app/src/format/backend.h"
#include "core/src/diagnostics.h"
#include "core/src/open_options.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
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

// An input path as found before opening. A regular file is read by path, by
// detection and again by its reader. Any other file (a FIFO, a character
// device, /dev/stdin on a pipe) yields its bytes only once, so its content is
// read here, once and bounded, and detected and opened from memory.
struct PathInput {
    std::string path;
    std::optional<std::uint64_t> file_size;            // a regular file's size, when stat answered
    std::optional<std::vector<std::uint8_t>> content;  // the whole content of any other file
};

// Fails only while reading a non-regular file: "opening {}" or "reading {}"
// with the system error, or, once max_file_size + 1 bytes have come, the size
// message of open_document. A directory or a path stat cannot examine is left
// to the path road, which reports the problem.
core::Result<PathInput> examine_path(const std::string& path, std::uint64_t max_file_size);

// Refuses a file above max_file_size ("'{}' is {} bytes, exceeds
// max_file_size limit ({} bytes)") before reading it. Examines the path first.
core::Result<OpenedDocument> open_document(const std::string& path, core::OpenOptions options);

// open_document for a path already examined.
core::Result<OpenedDocument> open_path_input(PathInput input, core::OpenOptions options);

// The same for bytes in memory (standard input): "input size ({} bytes)
// exceeds max_file_size limit ({} bytes)", "unable to detect format from
// bytes (unknown magic)".
core::Result<OpenedDocument> detect_and_open_bytes(std::vector<std::uint8_t> bytes, core::OpenOptions options);

// Reads standard input for detect_and_open_bytes without ever holding more
// than max_file_size + 1 bytes, failing with the same size message.
core::Result<std::vector<std::uint8_t>> read_standard_input(std::uint64_t max_file_size);

// One format by path, read as its row says (under its reader's fixed limit,
// whatever max_file_size says; not at all when it has no reader yet), its
// failures under "opening {} '{}'" (the display name, the path).
core::Result<std::unique_ptr<FormatBackend>> open_format(core::Format format, const std::string& path,
                                                         const core::OpenOptions& options);

// One format from bytes in memory, its failures under "opening {} from bytes".
core::Result<std::unique_ptr<FormatBackend>> open_format_bytes(core::Format format, std::vector<std::uint8_t> bytes,
                                                               const core::OpenOptions& options);

}  // namespace zarn::app
