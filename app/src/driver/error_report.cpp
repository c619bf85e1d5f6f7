/*
 * Carries a failure from its error kind to what the user and the shell see. The kind is mapped to
 * a code, and the code alone then decides the name, the exit status and the batch priority. The
 * error line is built as a string first and written by a separate call, so its text can be had
 * without printing. A batch offers its failures one by one to a KeptFailure, which ranks them by
 * priority, not by exit status.
 */
#include "app/src/driver/error_report.h"

#include "app/src/driver/console.h"
#include "app/src/output/json_writer.h"

namespace zarn::app {

ErrorCode error_code_of(core::ErrorKind kind) {
    switch (kind) {
    case core::ErrorKind::PathNotFound: return ErrorCode::FileNotFound;
    case core::ErrorKind::PathAccessDenied: return ErrorCode::PermissionDenied;
    case core::ErrorKind::UnsupportedFormat: return ErrorCode::FormatUnsupported;
    case core::ErrorKind::Encryption: return ErrorCode::EncryptionRequired;
    case core::ErrorKind::InvalidArgument: return ErrorCode::InvalidArgument;
    case core::ErrorKind::Malformed: return ErrorCode::ParseError;
    // A limit protects the run rather than judging the input or the
    // arguments: the extraction failed.
    case core::ErrorKind::ResourceLimit:
    case core::ErrorKind::Unspecified: return ErrorCode::ExtractionFailed;
    }
    // With no default in the switch, a compiler can warn of a kind left out; this line serves a
    // value outside the enumerators.
    return ErrorCode::ExtractionFailed;
}

ErrorCode classify_error(const core::Error& error) { return error_code_of(core::classified_kind(error)); }

std::optional<ErrorCode> error_code_from_name(std::string_view name) {
    // Searching through error_code_name keeps both directions in agreement without a second table.
    // A new code must be added to this list too, or its name will not be found.
    for (ErrorCode code : {ErrorCode::FileNotFound, ErrorCode::PermissionDenied, ErrorCode::FormatUnsupported,
                           ErrorCode::EncryptionRequired, ErrorCode::InvalidArgument, ErrorCode::ParseError,
                           ErrorCode::ExtractionFailed})
        if (error_code_name(code) == name)
            return code;
    return std::nullopt;
}

std::string_view error_code_name(ErrorCode code) {
    switch (code) {
    case ErrorCode::FileNotFound: return "E_FILE_NOT_FOUND";
    case ErrorCode::PermissionDenied: return "E_PERMISSION_DENIED";
    case ErrorCode::FormatUnsupported: return "E_FORMAT_UNSUPPORTED";
    case ErrorCode::EncryptionRequired: return "E_ENCRYPTION_REQUIRED";
    case ErrorCode::InvalidArgument: return "E_INVALID_ARGUMENT";
    case ErrorCode::ParseError: return "E_PARSE_ERROR";
    case ErrorCode::ExtractionFailed: return "E_EXTRACTION_FAILED";
    }
    return "E_EXTRACTION_FAILED";
}

std::uint8_t error_exit_status(ErrorCode code) {
    switch (code) {
    case ErrorCode::FileNotFound:
    case ErrorCode::PermissionDenied: return 3;
    case ErrorCode::FormatUnsupported:
    case ErrorCode::InvalidArgument: return 2;
    case ErrorCode::EncryptionRequired:
    case ErrorCode::ParseError:
    case ErrorCode::ExtractionFailed: return 1;
    }
    return 1;
}

// The order differs from that of the exit statuses: EncryptionRequired exits with 1 but ranks 2,
// while InvalidArgument exits with 2 but ranks 1, so a kept encryption failure is not displaced by
// a bad argument.
std::uint8_t error_batch_priority(ErrorCode code) {
    switch (code) {
    case ErrorCode::FileNotFound:
    case ErrorCode::PermissionDenied: return 3;
    case ErrorCode::EncryptionRequired: return 2;
    case ErrorCode::FormatUnsupported:
    case ErrorCode::InvalidArgument:
    case ErrorCode::ParseError:
    case ErrorCode::ExtractionFailed: return 1;
    }
    return 1;
}

bool message_names_input(std::string_view message, std::string_view context) {
    std::string_view name = context == "-" ? std::string_view("standard input") : context;
    // The message must have room for the name and ": " after it: for "a.pdf" at least 7 bytes.
    // "a.pdfx: bad" does not match, as the two bytes after the name are "x:".
    return message.size() > name.size() + 1 && message.starts_with(name) && message.substr(name.size(), 2) == ": ";
}

std::string error_line(cli::ErrorFormat format, ErrorCode code, std::string_view message,
                       std::optional<std::string_view> context) {
    std::string line;
    switch (format) {
    case cli::ErrorFormat::Human:
        line = "zarn: ";
        line += message;
        // For "a.pdf", the message "bad" becomes "zarn: bad (a.pdf)", while "a.pdf: bad" stays
        // "zarn: a.pdf: bad".
        if (context && !message_names_input(message, *context)) {
            line += " (";
            line += *context;
            line += ')';
        }
        break;
    case cli::ErrorFormat::Json:
        line = "{\"code\":";
        append_json_string(line, error_code_name(code));
        line += ",\"context\":";
        if (context)
            append_json_string(line, *context);
        else
            line += "null";
        line += ",\"message\":";
        append_json_string(line, message);
        line += '}';
        break;
    }
    line += '\n';
    return line;
}

void emit_error(cli::ErrorFormat format, ErrorCode code, std::string_view message,
                std::optional<std::string_view> context) {
    write_stderr(error_line(format, code, message, context));
}

void KeptFailure::offer(std::string message, ErrorCode code) {
    // The test of m_message must stay: m_code starts as ExtractionFailed, priority 1, so without
    // it a first ParseError, also 1, would be dropped. Equal priorities keep the earlier failure.
    if (m_message && error_batch_priority(code) <= error_batch_priority(m_code))
        return;
    m_message = std::move(message);
    m_code = code;
}

}  // namespace zarn::app
