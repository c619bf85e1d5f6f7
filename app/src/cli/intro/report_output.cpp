/*
 * Takes a report command from a path to an exit code. Opening runs open_document, then the
 * optional settle callback, then extract_document; the overloads that fail with a string only
 * flatten that result to its text. Finished text goes through write_report_bytes, which
 * write_report and finish_report share: the first passes on the message alone, the second also
 * turns the failure's kind into an exit status. The column helpers count code points, so
 * multi-byte text is not padded by its byte length.
 */
#include "app/src/cli/intro/report_output.h"

#include "app/src/driver/output_file.h"
#include "app/src/output/sink.h"

#include "app/src/driver/console.h"
#include "app/src/driver/error_report.h"
#include "app/src/format/extract.h"
#include "app/src/format/open.h"
#include "core/src/format.h"
#include "core/src/unicode.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace zarn::app {

namespace {

// Writes every byte to `fd`, retrying interrupted and short writes; the
// errno of the failing write otherwise.
int write_fully(int fd, std::string_view bytes) {
    // Empty text makes no system call and returns 0, whatever the descriptor.
    while (!bytes.empty()) {
        ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        // After a short write only the rest is sent: if 4 of 10 bytes went out, the next call asks
        // for the other 6.
        bytes.remove_prefix(std::size_t(written));
    }
    return 0;
}

}  // namespace

core::Result<core::Document, std::string> open_document_for_report(std::string path) {
    return open_document_for_report(std::move(path), core::default_open_options());
}

core::Result<core::Document, std::string> open_document_for_report(std::string path, core::OpenOptions options) {
    // The text form drops the error's kind, so a caller that derives an exit status from the
    // failure needs open_report_document instead.
    auto document = open_report_document(path, std::move(options));
    if (!document.ok())
        return document.error().text();
    return std::move(document).value();
}

core::Result<core::Document> open_report_document(const std::string& path, core::OpenOptions options) {
    return open_report_document(path, std::move(options), {});
}

core::Result<core::Document> open_report_document(const std::string& path, core::OpenOptions options,
                                                  const std::function<void(core::Format, core::OpenOptions&)>& settle) {
    auto opened = open_document(path, std::move(options));
    if (!opened.ok())
        return std::move(opened).error().with_context(core::format("extracting '{}'", path));
    // Calling an empty std::function throws, and the overload without `settle` passes one. The
    // callback edits the options held in `opened`, so it has to run before that value is moved
    // into extract_document.
    if (settle)
        settle(opened.value().backend->format(), opened.value().options);
    auto document = extract_document(std::move(opened).value());
    if (!document.ok())
        return std::move(document).error().with_context(core::format("extracting '{}'", path));
    return std::move(document).value();
}

std::string file_label(std::string_view path) { return core::to_valid_utf8(path); }

namespace {

// Why a report was not written: the message, and for an `-o` file that could
// not be created the kind of its path's failure.
struct ReportWriteFailure {
    std::string message;
    // Stays Unspecified for a failed write or close; only a failed open of the `-o` file sets it.
    core::ErrorKind kind = core::ErrorKind::Unspecified;
};

core::Result<void, ReportWriteFailure> write_report_bytes(std::string_view text,
                                                          const std::optional<std::string>& output) {
    if (!output || *output == "-") {
        // One write(2) per piece: the process writes standard output from
        // this thread only, so nothing interleaves with the report. A reader
        // that closed the pipe wants no more, which is no failure.
        int error = write_fully(STDOUT_FILENO, text);
        // The empty test comes first because back() on an empty view is undefined. Empty text
        // becomes a single line feed, while text already ending in one gets no second.
        if (error == 0 && (text.empty() || text.back() != '\n'))
            error = write_fully(STDOUT_FILENO, "\n");
        if (error != 0 && error != EPIPE)
            return ReportWriteFailure{core::format("writing report to stdout: {}", system_error_text(error))};
        return {};
    }
    int fd = open_output_file(*output);
    if (fd < 0) {
        // Copied at once, since the calls that build the message may change errno.
        const int error = errno;
        return ReportWriteFailure{core::format("writing report to '{}': {}", *output, system_error_text(error)),
                                  core::path_open_kind(std::error_code(error, std::generic_category()))};
    }
    int error = write_fully(fd, text);
    // close comes first in the condition, so the descriptor is released even after a failed write.
    // It can report a delayed write error, which counts only when no earlier error is held; an
    // interrupted close is not taken as a failure.
    if (::close(fd) != 0 && error == 0 && errno != EINTR)
        error = errno;
    if (error != 0)
        return ReportWriteFailure{core::format("writing report to '{}': {}", *output, system_error_text(error))};
    return {};
}

}  // namespace

core::Result<void, std::string> write_report(std::string_view text, const std::optional<std::string>& output) {
    auto written = write_report_bytes(text, output);
    if (!written.ok())
        return std::move(written).error().message;
    return {};
}

std::string pretty_json_report(const std::function<void(JsonWriter&)>& write) {
    std::string text;
    StringSink sink(text);
    {
        OutputWriter out(sink);
        JsonWriter json(out, JsonStyle::Pretty);
        write(json);
        (void)out.finish();  // a string sink never fails
    }
    return text;
}

std::uint8_t report_failure(std::string_view prefix, std::string_view message) {
    write_stderr(core::format("{}: {}\n", prefix, message));
    return 2;
}

std::uint8_t report_error(std::string_view prefix, const core::Error& error) {
    write_stderr(core::format("{}: {}\n", prefix, error.text()));
    return error_exit_status(classify_error(error));
}

std::uint8_t finish_report(std::string_view prefix, std::string_view text, const std::optional<std::string>& output) {
    // Uses write_report_bytes directly because write_report would lose the kind that the status
    // below is derived from.
    auto written = write_report_bytes(text, output);
    if (written.ok())
        return 0;
    write_stderr(core::format("{}: {}\n", prefix, written.error().message));
    return error_exit_status(error_code_of(written.error().kind));
}

std::string truncate_column(std::string_view text, std::size_t width) {
    // Byte offsets where each code point starts: a continuation byte is
    // 10xxxxxx, everything else starts one.
    std::size_t count = 0;
    std::size_t cut = text.size();  // start of the width-th code point
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
            continue;
        // With width 4, "abcdef" sets the cut at offset 3 and becomes "abc_". The cut falls where
        // a code point starts, so a multi-byte character stays whole. For width 0 the unsigned
        // width - 1 wraps round, and the second test rules that case out.
        if (count == width - 1 && width > 0)
            cut = i;
        ++count;
    }
    // Text that fits exactly is returned unchanged, even though a cut was recorded for it.
    if (count <= width)
        return std::string(text);
    // A zero-width column has no room even for the "_" marker.
    if (width == 0)
        return "";
    std::string fitted(text.substr(0, cut));
    fitted += '_';
    return fitted;
}

namespace {

std::size_t character_count(std::string_view text) {
    std::size_t characters = 0;
    // The loop ends because next_code_point moves `position` forward on each call.
    for (std::size_t position = 0; position < text.size(); ++characters)
        (void)core::next_code_point(text, position);
    return characters;
}

}  // namespace

std::string pad_left(std::string_view text, std::size_t width) {
    const std::size_t characters = character_count(text);
    // The comparison guards an unsigned subtraction, which would wrap to a huge count for text
    // wider than the column. "abc" in width 5 gets two spaces; "abcdef" gets none and is not
    // shortened.
    std::string out(characters < width ? width - characters : 0, ' ');
    out.append(text);
    return out;
}

std::string pad_right(std::string_view text, std::size_t width) {
    const std::size_t characters = character_count(text);
    std::string out(text);
    if (characters < width)
        out.append(width - characters, ' ');
    return out;
}

}  // namespace zarn::app
