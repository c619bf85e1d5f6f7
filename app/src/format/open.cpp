#include "app/src/format/open.h"

#include "app/src/format/detect.h"
#include "app/src/format/openers.h"
#include "core/src/checked.h"
#include "core/src/format.h"
#include "core/src/input_file.h"
#include "core/src/limits.h"

#include <sys/stat.h>
#include <unistd.h>

namespace zarn::app {

namespace {

core::Error size_error(std::uint64_t length, std::uint64_t limit) {
    return core::Error(core::format("input size ({} bytes) exceeds max_file_size limit ({} bytes)", length, limit));
}

core::Error file_size_error(const std::string& path, std::uint64_t size, std::uint64_t limit) {
    return core::Error(core::format("'{}' is {} bytes, exceeds max_file_size limit ({} bytes)", path, size, limit));
}

std::string path_context(core::Format format, const std::string& path) {
    return core::format("opening {} '{}'", format_display_name(format), path);
}

std::string bytes_context(core::Format format) {
    return core::format("opening {} from bytes", format_display_name(format));
}

// The path road: detection reads the file's start (a container whole), and
// the reader reads the file again unless detection handed its bytes on.
core::Result<std::unique_ptr<FormatBackend>> open_by_path(const std::string& path, const core::OpenOptions& options) {
    core::Format format = options.format;
    std::optional<std::vector<std::uint8_t>> whole_file;
    if (format == core::Format::None) {
        auto detected = read_document_file(path);
        if (!detected.ok())
            return std::move(detected).error().with_context("detecting document format");
        if (detected.value().format == core::Format::None)
            return core::Error(core::format("unable to detect format for '{}'", path));
        format = detected.value().format;
        whole_file = std::move(detected.value().bytes);
    }
    if (whole_file)
        return open_reader(format, std::move(*whole_file), options, bytes_context(format));
    return open_format(format, path, options);
}

// A non-regular file's content, read once by examine_path: detected like a
// file (content, then extension) and opened from memory, its failures still
// naming the path.
core::Result<std::unique_ptr<FormatBackend>> open_content(const std::string& path, std::vector<std::uint8_t> content,
                                                          const core::OpenOptions& options) {
    core::Format format = options.format;
    if (format == core::Format::None)
        format = detect_file_content(content, path);
    if (format == core::Format::None)
        return core::Error(core::format("unable to detect format for '{}'", path));
    return open_reader(format, std::move(content), options, path_context(format, path));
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

core::Result<std::unique_ptr<FormatBackend>> open_format(core::Format format, const std::string& path,
                                                         const core::OpenOptions& options) {
    std::string context = path_context(format, path);
    if (format == core::Format::None)
        return open_reader(format, {}, options, std::move(context));
    const FormatRow& row = format_row(format);
    std::vector<std::uint8_t> bytes;
    if (row.open) {
        auto read = core::read_input_file(path, row.path_read_limit, row.read_label);
        if (!read.ok())
            return row.read_failure(std::move(context), std::move(read).error());
        bytes = std::move(read).value();
    } else {
        // A reader not built yet looks at no byte, so only the failures of
        // reading may come before its answer, and those show without reading
        // a regular file whole.
        auto readable = core::check_input_file(path, row.path_read_limit, row.read_label);
        if (!readable.ok())
            return row.read_failure(std::move(context), std::move(readable).error());
    }
    return open_reader(format, std::move(bytes), options, std::move(context));
}

core::Result<std::unique_ptr<FormatBackend>> open_format_bytes(core::Format format, std::vector<std::uint8_t> bytes,
                                                               const core::OpenOptions& options) {
    return open_reader(format, std::move(bytes), options, bytes_context(format));
}

core::Result<PathInput> examine_path(const std::string& path, std::uint64_t max_file_size) {
    PathInput input{path, std::nullopt, std::nullopt};
    struct stat info {};
    // A failed query is not an error here: opening reports the problem.
    if (::stat(path.c_str(), &info) != 0)
        return input;
    if (S_ISREG(info.st_mode) || S_ISDIR(info.st_mode)) {
        input.file_size = std::uint64_t(info.st_size);
        return input;
    }
    // A FIFO or device has no size to check and may not be read twice: one
    // byte past the limit is enough to know it is too large.
    ZARN_TRY_ASSIGN(std::vector<std::uint8_t> content,
                    core::read_file_prefix(path, core::saturating_add(max_file_size, 1)));
    if (content.size() > max_file_size)
        return file_size_error(path, content.size(), max_file_size);
    input.content = std::move(content);
    return input;
}

core::Result<OpenedDocument> open_document(const std::string& path, core::OpenOptions options) {
    ZARN_TRY_ASSIGN(PathInput input, examine_path(path, options.max_file_size));
    return open_path_input(std::move(input), std::move(options));
}

core::Result<OpenedDocument> open_path_input(PathInput input, core::OpenOptions options) {
    if (input.file_size && *input.file_size > options.max_file_size)
        return file_size_error(input.path, *input.file_size, options.max_file_size);
    DiagnosticsSetup diagnostics = setup_diagnostics(options);
    core::Result<std::unique_ptr<FormatBackend>> backend =
        input.content ? open_content(input.path, std::move(*input.content), options) : open_by_path(input.path, options);
    if (!backend.ok())
        return std::move(backend).error();
    return OpenedDocument{std::move(options), std::move(backend).value(), std::move(diagnostics.collector)};
}

core::Result<OpenedDocument> detect_and_open_bytes(std::vector<std::uint8_t> bytes, core::OpenOptions options) {
    if (bytes.size() > options.max_file_size)
        return size_error(bytes.size(), options.max_file_size);
    DiagnosticsSetup diagnostics = setup_diagnostics(options);
    core::Format format = options.format;
    if (format == core::Format::None)
        format = detect_format(bytes);
    if (format == core::Format::None)
        return core::Error("unable to detect format from bytes (unknown magic)");
    auto backend = open_format_bytes(format, std::move(bytes), options);
    if (!backend.ok())
        return std::move(backend).error();
    return OpenedDocument{std::move(options), std::move(backend).value(), std::move(diagnostics.collector)};
}

core::Result<std::vector<std::uint8_t>> read_standard_input(std::uint64_t max_file_size) {
    // One byte past the limit is enough to know the input is too large.
    std::uint64_t limit = max_file_size == UINT64_MAX ? max_file_size : max_file_size + 1;
    ZARN_TRY_ASSIGN(std::vector<std::uint8_t> bytes, core::read_stream_prefix(STDIN_FILENO, limit, "standard input"));
    if (bytes.size() > max_file_size)
        return size_error(bytes.size(), max_file_size);
    return bytes;
}

}  // namespace zarn::app
