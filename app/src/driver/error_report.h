// Error codes, exit statuses and error lines. Every failure that reaches the
// command line is only text by then, so its code is read from the message
// itself: no layer has to know the codes, and scripts get the same code for
// the same wording whichever layer produced it.
#pragma once

#include "app/src/cli/definition.h"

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

// The first rule whose text the lower-cased message contains: missing file,
// permission, format, encryption or password, invalid page range, parse
// error; anything else is ExtractionFailed. Never fails.
ErrorCode classify_error(std::string_view message);

// "E_FILE_NOT_FOUND", ..., "E_EXTRACTION_FAILED".
std::string_view error_code_name(ErrorCode code);

// 3 for the two file codes, 2 for format and argument, 1 for the rest.
std::uint8_t error_exit_status(ErrorCode code);

// Which failure of a batch decides its status: the file codes over
// encryption over everything else.
std::uint8_t error_batch_priority(ErrorCode code);

// error_exit_status(classify_error(message)).
std::uint8_t exit_status_of(std::string_view message);

// The error line, with its line feed: "zarn: {message} ({context})" or
// "zarn: {message}" in human form; in JSON form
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

private:
    std::optional<std::string> m_message;
    ErrorCode m_code = ErrorCode::ExtractionFailed;
};

}  // namespace zarn::app
