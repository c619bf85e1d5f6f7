#include "app/src/format/open.h"

#include "app/src/format/detect.h"
#include "app/src/format/input_errors.h"
#include "app/src/format/openers.h"
#include "core/src/checked.h"
#include "core/src/format.h"
#include "core/src/input_file.h"

#include <unistd.h>

namespace zarn::app {

namespace {

core::Error size_error(std::uint64_t length, std::uint64_t limit) {
    return core::Error(core::format("input size ({} bytes) exceeds max_file_size limit ({} bytes)", length, limit),
                       core::ErrorKind::ResourceLimit);
}

// No path: the caller names the input once, in front of everything.
std::string reader_context(core::Format format) { return core::format("opening {}", format_display_name(format)); }

// A reader that refuses an input with no bytes says so plainly: whatever it
// found missing, the file is empty.
core::Error refused_input(core::Error error, bool empty, bool standard_input) {
    if (!empty)
        return error;
    return empty_input_error(standard_input, core::classified_kind(error));
}

// The whole input for the format's reader, read on from where detection
// stopped, under max_file_size and the reader's own limit for files; the
// reader's failures under `context`. A format without a reader looks at no
// byte: a regular file is not read on (its size answers for it), and any
// other input was read whole when it was opened.
// The input read whole for the format's reader; false for a format without
// a reader that need not read it.
core::Result<bool> read_whole_for_reader(PathInput& input, const FormatRow& row, const std::string& context) {
    auto too_large = [&](std::uint64_t size) {
        return row.read_failure(context, core::file_too_large_error(row.read_label, size, row.path_read_limit));
    };
    // A file too large for its reader is refused by its size, unread.
    if (input.known_size() && *input.known_size() > row.path_read_limit)
        return too_large(*input.known_size());
    if (!row.open && input.known_size())
        return false;
    auto read = input.read_to(core::saturating_add(row.path_read_limit, 1));
    if (!read.ok())
        return row.read_failure(context, std::move(read).error());
    ZARN_TRY(input.within_limit());
    if (input.bytes().size() > row.path_read_limit)
        return too_large(input.bytes().size());
    return true;
}

core::Result<std::vector<std::uint8_t>> read_for_reader(PathInput& input, const FormatRow& row,
                                                        const std::string& context) {
    ZARN_TRY_ASSIGN(bool read, read_whole_for_reader(input, row, context));
    if (!read)
        return std::vector<std::uint8_t>{};
    return std::move(input).take_bytes();
}

}  // namespace

DiagnosticsSetup setup_diagnostics(core::OpenOptions& options) {
    if (!options.collect_diagnostics)
        return {options.diagnostics, nullptr};
    auto collector = std::make_shared<core::DiagnosticsCollector>(
        options.max_warnings.value_or(core::unlimited_warnings));
    std::shared_ptr<core::DiagnosticsSink> sink = collector;
    if (options.tee_diagnostics)
        sink = std::make_shared<core::TeeDiagnostics>(options.diagnostics, collector);
    options.diagnostics = sink;
    return {std::move(sink), std::move(collector)};
}

core::Result<OpenedDocument> open_document(const std::string& path, core::OpenOptions options) {
    ZARN_TRY_ASSIGN(PathInput input, open_path_input(path, options.max_file_size));
    core::Format format = options.format;
    if (format == core::Format::None) {
        ZARN_TRY_ASSIGN(format, detect_path_format(input));
    }
    return open_path_document(std::move(input), format, std::move(options));
}

core::Result<OpenedDocument> open_path_document(PathInput input, core::Format format, core::OpenOptions options) {
    // A file that grew past the limit while detection read it.
    ZARN_TRY(input.within_limit());
    DiagnosticsSetup diagnostics = setup_diagnostics(options);
    // A path that could not be opened fails as itself, whichever reader
    // would have read it.
    if (input.open_error() != 0)
        return path_open_error(std::error_code(input.open_error(), std::generic_category()));
    if (format == core::Format::None) {
        if (input.whole() && input.bytes().empty())
            return empty_input_error(false, core::ErrorKind::UnsupportedFormat);
        return undetected_format_error(input.bytes(), UndetectedInput::File);
    }
    const bool empty = path_input_is_empty(input);
    std::string context = reader_context(format);
    const FormatRow& row = format_row(format);
    if (row.open_view) {
        // The reader reads the bytes where the input holds them, and is done
        // with them when it returns.
        ZARN_TRY(read_whole_for_reader(input, row, context));
        auto backend = row.open_view(input.bytes(), format, options, std::move(context));
        if (!backend.ok())
            return refused_input(std::move(backend).error(), empty, false);
        return OpenedDocument{std::move(options), std::move(backend).value(), std::move(diagnostics.collector)};
    }
    ZARN_TRY_ASSIGN(std::vector<std::uint8_t> bytes, read_for_reader(input, row, context));
    auto backend = open_reader(format, std::move(bytes), options, std::move(context));
    if (!backend.ok())
        return refused_input(std::move(backend).error(), empty, false);
    return OpenedDocument{std::move(options), std::move(backend).value(), std::move(diagnostics.collector)};
}

core::Result<std::shared_ptr<core::DiagnosticsCollector>> read_path_for_view(PathInput& input, core::Format format,
                                                                             core::OpenOptions& options) {
    ZARN_TRY(input.within_limit());
    DiagnosticsSetup diagnostics = setup_diagnostics(options);
    if (input.open_error() != 0)
        return path_open_error(std::error_code(input.open_error(), std::generic_category()));
    ZARN_TRY(read_whole_for_reader(input, format_row(format), reader_context(format)));
    return std::move(diagnostics.collector);
}

core::Result<std::optional<core::ByteSource>> read_path_for_source(PathInput& input, core::Format format,
                                                                   core::OpenOptions& options) {
    std::optional<core::ByteSource> source = input.file_source();
    if (!source) {
        ZARN_TRY(read_path_for_view(input, format, options));
        return std::optional<core::ByteSource>();
    }
    ZARN_TRY(input.within_limit());
    setup_diagnostics(options);
    const FormatRow& row = format_row(format);
    // A file too large for its reader is refused by its size, unread.
    if (source->size() > row.path_read_limit)
        return row.read_failure(reader_context(format),
                                core::file_too_large_error(row.read_label, source->size(), row.path_read_limit));
    return source;
}

bool path_input_is_empty(const PathInput& input) {
    return input.known_size() ? *input.known_size() == 0 : input.whole() && input.bytes().empty();
}

core::Error path_reader_failure(core::Format format, core::Error failure, bool empty) {
    return refused_input(with_page_context(reader_context(format), std::move(failure)), empty, false);
}

core::Result<OpenedDocument> open_bytes_document(std::vector<std::uint8_t> bytes, core::Format format,
                                                 core::OpenOptions options) {
    if (bytes.size() > options.max_file_size)
        return size_error(bytes.size(), options.max_file_size);
    DiagnosticsSetup diagnostics = setup_diagnostics(options);
    if (format == core::Format::None) {
        if (bytes.empty())
            return empty_input_error(true, core::ErrorKind::UnsupportedFormat);
        return undetected_format_error(bytes, UndetectedInput::StandardInput);
    }
    const bool empty = bytes.empty();
    auto backend = open_format_bytes(format, std::move(bytes), options);
    if (!backend.ok())
        return refused_input(std::move(backend).error(), empty, true);
    return OpenedDocument{std::move(options), std::move(backend).value(), std::move(diagnostics.collector)};
}

core::Result<OpenedDocument> detect_and_open_bytes(std::vector<std::uint8_t> bytes, core::OpenOptions options) {
    core::Format format = options.format != core::Format::None ? options.format : detect_format(bytes);
    return open_bytes_document(std::move(bytes), format, std::move(options));
}

core::Result<std::vector<std::uint8_t>> read_standard_input(std::uint64_t max_file_size) {
    // One byte past the limit is enough to know the input is too large.
    ZARN_TRY_ASSIGN(std::vector<std::uint8_t> bytes,
                    core::read_stream_prefix(STDIN_FILENO, core::saturating_add(max_file_size, 1), "standard input"));
    if (bytes.size() > max_file_size)
        return size_error(bytes.size(), max_file_size);
    return bytes;
}

core::Result<std::unique_ptr<FormatBackend>> open_format_bytes(core::Format format, std::vector<std::uint8_t> bytes,
                                                               const core::OpenOptions& options) {
    return open_reader(format, std::move(bytes), options, reader_context(format));
}

}  // namespace zarn::app
