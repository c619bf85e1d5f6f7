#include "app/src/driver/error_report.h"

#include "app/src/driver/console.h"
#include "app/src/output/json_writer.h"

namespace zarn::app {

namespace {

// Lower-cases for substring rules whose texts are ASCII. Besides the ASCII
// letters only two characters lower-case into ASCII: the Kelvin sign into
// "k" and the capital I with dot into "i" and a combining dot; every other
// character is kept, since its lower case could never complete a rule's text.
std::string lower_case_for_rules(std::string_view message) {
    std::string lower;
    lower.reserve(message.size());
    for (std::size_t i = 0; i < message.size(); ++i) {
        char c = message[i];
        if (c >= 'A' && c <= 'Z') {
            lower.push_back(char(c - 'A' + 'a'));
        } else if (message.substr(i, 3) == "\xE2\x84\xAA") {  // U+212A KELVIN SIGN
            lower.push_back('k');
            i += 2;
        } else if (message.substr(i, 2) == "\xC4\xB0") {  // U+0130
            lower += "i\xCC\x87";
            i += 1;
        } else {
            lower.push_back(c);
        }
    }
    return lower;
}

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

}  // namespace

ErrorCode classify_error(std::string_view message) {
    std::string lower = lower_case_for_rules(message);
    if (contains(lower, "no such file") || contains(lower, "not found") || contains(lower, "does not exist"))
        return ErrorCode::FileNotFound;
    if (contains(lower, "permission denied"))
        return ErrorCode::PermissionDenied;
    if (contains(lower, "unknown format") || contains(lower, "unsupported format") ||
        contains(lower, "unable to detect format"))
        return ErrorCode::FormatUnsupported;
    if (contains(lower, "encrypt") || contains(lower, "password"))
        return ErrorCode::EncryptionRequired;
    if (contains(lower, "invalid") && contains(lower, "page range"))
        return ErrorCode::InvalidArgument;
    if (contains(lower, "parse") || contains(lower, "malformed") || contains(lower, "xref"))
        return ErrorCode::ParseError;
    return ErrorCode::ExtractionFailed;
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

std::uint8_t exit_status_of(std::string_view message) { return error_exit_status(classify_error(message)); }

std::string error_line(cli::ErrorFormat format, ErrorCode code, std::string_view message,
                       std::optional<std::string_view> context) {
    std::string line;
    switch (format) {
    case cli::ErrorFormat::Human:
        line = "zarn: ";
        line += message;
        if (context) {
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
    if (m_message && error_batch_priority(code) <= error_batch_priority(m_code))
        return;
    m_message = std::move(message);
    m_code = code;
}

}  // namespace zarn::app
