// Error codes, exit statuses and error lines. A failure's code comes from
// the kind its error carries (set where the failure was understood: the
// opening of a path, a reader's own error, a limit), never from the words of
// its message, which may quote a path or a token from the input.
#pragma once

#include "app/src/cli/definition.h"
#include "core/src/error.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zarn::app {

// The codes' numbers, names and statuses are read by scripts.
enum class ErrorCode : std::uint8_t {
    FileNotFound = 0,
    PermissionDenied = 1,
    FormatUnsupported = 2,
    EncryptionRequired = 3,
    InvalidArgument = 4,
    ParseError = 5,
    ExtractionFailed = 6,
};

// The code of an error kind: a path that names nothing or was refused gives
// the two file codes, a malformed input ParseError, and a resource limit,
// like anything unspecified, ExtractionFailed.
ErrorCode error_code_of(core::ErrorKind kind);

// The code of an error by its classified kind (core::classified_kind).
ErrorCode classify_error(const core::Error& error);

// The code a name from error_code_name stands for; nothing for another text.
std::optional<ErrorCode> error_code_from_name(std::string_view name);

// "E_FILE_NOT_FOUND", ..., "E_EXTRACTION_FAILED".
std::string_view error_code_name(ErrorCode code);

// 3 for the two file codes, 2 for format and argument, 1 for the rest.
std::uint8_t error_exit_status(ErrorCode code);

// Which failure of a batch decides its status: the file codes over
// encryption over everything else.
std::uint8_t error_batch_priority(ErrorCode code);

// Whether the message begins by naming the input of `context` ("{path}: ...",
// or "standard input: ..." for "-"), as a document's failure does.
bool message_names_input(std::string_view message, std::string_view context);

// The error line, with its line feed: "zarn: {message} ({context})" or
// "zarn: {message}" in human form, the context left out when the message
// already names it in front; in JSON form
// {"code":...,"context":... or null,"message":...}.
std::string error_line(cli::ErrorFormat format, ErrorCode code, std::string_view message,
                       std::optional<std::string_view> context);

// Writes error_line on standard error in one write; a failed write is ignored.
void emit_error(cli::ErrorFormat format, ErrorCode code, std::string_view message,
                std::optional<std::string_view> context);

// The failure a batch keeps for its exit status: a new failure replaces the
// kept one only when its priority is strictly higher, so the first failure of
// the highest priority wins.
class KeptFailure {
public:
    void offer(std::string message, ErrorCode code);
    const std::optional<std::string>& message() const { return m_message; }
    ErrorCode code() const { return m_code; }

private:
    std::optional<std::string> m_message;
    ErrorCode m_code = ErrorCode::ExtractionFailed;
};

}  // namespace zarn::app
