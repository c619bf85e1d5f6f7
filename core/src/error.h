// Error: the one error record that crosses every component boundary. It holds
// a message, the contexts that layers added on the way up, and optionally the
// lower-level error that caused it (an I/O error, a layer's own error, another
// Error). Its text reads outermost context first:
//   "a.pdf: opening PDF: resolving page /Resources: unexpected end of data"
#pragma once

#include "core/src/values.h"

#include <cstdint>
#include <memory>
#include <string>
#include <system_error>
#include <variant>
#include <vector>

namespace zarn::core {

// What sort of failure an error is, set where that is known: the opening of
// a path the user gave, a reader's conversion of its own error, a limit
// check. The command line turns it into an error code and exit status, so a
// failure is never sorted by the words of its message or the path it names.
enum class ErrorKind : std::uint8_t {
    Unspecified,        // nothing more is known: the extraction failed
    PathNotFound,       // a path given on the command line (input or output file) names nothing
    PathAccessDenied,   // the system refused to open such a path
    UnsupportedFormat,  // the format has no reader, or none could be detected
    Encryption,         // a password is needed or wrong, or the encryption cannot be read
    InvalidArgument,    // an option's value is refused, or names nothing in the input
    Malformed,          // the input could not be parsed or its structure is broken
    ResourceLimit,      // a limit on size, depth, count or memory was reached
};

// Anything that can stand as the cause of an Error: it has a text form and may
// have a cause of its own. Sources are immutable once built, so an Error can
// move between threads and be read from several.
class ErrorSource {
public:
    virtual ~ErrorSource() = default;
    virtual std::string text() const = 0;
    virtual const ErrorSource* source() const { return nullptr; }
    // The kind this source knows itself to be; Unspecified when it cannot
    // tell (an I/O error alone does not know whose path failed).
    virtual ErrorKind error_kind() const { return ErrorKind::Unspecified; }
};

class Error final : public ErrorSource {
public:
    explicit Error(std::string message) : m_message(std::move(message)) {}
    Error(std::string message, ErrorKind kind) : m_message(std::move(message)), m_kind(kind) {}
    Error(std::string message, std::unique_ptr<ErrorSource> source)
        : m_message(std::move(message)), m_source(std::move(source)) {}

    Error(Error&&) noexcept = default;
    Error& operator=(Error&&) noexcept = default;

    const std::string& message() const { return m_message; }
    // Innermost (first added) context first.
    const std::vector<std::string>& context() const { return m_context; }
    const ErrorSource* source() const override { return m_source.get(); }
    // The kind set on this error itself; classified_kind looks further down.
    ErrorKind error_kind() const override { return m_kind; }

    // Appends a context; it is written before everything added earlier.
    Error with_context(std::string context) &&;
    // Sets the kind; the text is unchanged.
    Error with_kind(ErrorKind kind) &&;
    // Marks the message as saying in its own words what the source says: the
    // text form then leaves the source's own text out (its causes still
    // follow). The source stays for whoever asks what it is.
    Error restating_source() &&;
    bool restates_source() const { return m_restates_source; }

    // The whole text form: contexts, message, then the chain of sources.
    std::string text() const override;

    // The source as a concrete kind, or nullptr when it is of another kind.
    template <class S>
    const S* source_as() const {
        return dynamic_cast<const S*>(m_source.get());
    }

private:
    std::string m_message;
    std::vector<std::string> m_context;
    std::unique_ptr<ErrorSource> m_source;
    ErrorKind m_kind = ErrorKind::Unspecified;
    bool m_restates_source = false;
};

// The first kind that is not Unspecified on the error itself or down its
// chain of sources, so a wrapper that says nothing keeps its cause's kind;
// Unspecified when none says.
ErrorKind classified_kind(const Error& error);

// An error with the given message whose cause is `source`.
template <class S>
    requires std::is_base_of_v<ErrorSource, S>
Error error_with_source(std::string message, S source) {
    return Error(std::move(message), std::make_unique<S>(std::move(source)));
}

// An error whose message says what `source` says, in other words fit for the
// reader of the line; the source's own text is not written after it.
template <class S>
    requires std::is_base_of_v<ErrorSource, S>
Error error_restating(std::string message, S source) {
    return error_with_source(std::move(message), std::move(source)).restating_source();
}

// Appends a context to the error and hands it back.
inline Error error_add_context(Error error, std::string context) {
    return std::move(error).with_context(std::move(context));
}

// Writes the error's text form, pieces joined by ": ": each context from the
// last added to the first, the message, then down the chain of sources each
// source's own pieces (an Error's contexts and message, any other source's
// text; nothing for a source its Error restates). A piece the line already
// holds is not written again, so a cause that its wrapper quoted or took as
// its message shows once; a line break followed by indentation inside a piece
// (a layer's "\n  while ..." contexts) becomes "; ", so the text is one line.
void fmt_error_display(const Error& error, std::string& out);

// An operating-system error as a source; its text is the system's description.
class IoError final : public ErrorSource {
public:
    explicit IoError(std::error_code code) : m_code(code) {}
    std::error_code code() const { return m_code; }
    std::string text() const override;

private:
    std::error_code m_code;
};

// The kind of a failure to open a path the user gave: PathNotFound when it
// names nothing, PathAccessDenied when the system refused it, Unspecified
// for anything else (a directory, a device fault).
ErrorKind path_open_kind(std::error_code code);

// Why a document could not be decrypted.
struct PasswordRequired {
    bool operator==(const PasswordRequired&) const = default;
};
struct WrongPassword {
    bool operator==(const WrongPassword&) const = default;
};
struct UnsupportedAlgorithm {
    std::string detail;
    bool operator==(const UnsupportedAlgorithm&) const = default;
};
struct MalformedEncryption {
    std::string detail;
    bool operator==(const MalformedEncryption&) const = default;
};
struct OtherEncryptionError {
    std::string detail;
    bool operator==(const OtherEncryptionError&) const = default;
};
struct EncryptionErrorKind {
    std::variant<PasswordRequired, WrongPassword, UnsupportedAlgorithm, MalformedEncryption, OtherEncryptionError>
        value;
    bool operator==(const EncryptionErrorKind&) const = default;
};

std::string encryption_error_kind_text(const EncryptionErrorKind& kind);

class EncryptionRequired final : public ErrorSource {
public:
    explicit EncryptionRequired(EncryptionErrorKind reason) : m_reason(std::move(reason)) {}
    const EncryptionErrorKind& reason() const { return m_reason; }
    // "document is encrypted: {}"
    std::string text() const override;
    ErrorKind error_kind() const override { return ErrorKind::Encryption; }

private:
    EncryptionErrorKind m_reason;
};

class ResourceLimitExceeded final : public ErrorSource {
public:
    ResourceLimitExceeded(std::uint64_t requested, std::uint64_t limit, const char* kind)
        : m_requested(requested), m_limit(limit), m_kind(kind) {}
    std::uint64_t requested() const { return m_requested; }
    std::uint64_t limit() const { return m_limit; }
    const char* kind() const { return m_kind; }
    // "{kind} allocation of {requested} bytes exceeds configured limit of {limit} bytes"
    std::string text() const override;
    ErrorKind error_kind() const override { return ErrorKind::ResourceLimit; }

private:
    std::uint64_t m_requested;
    std::uint64_t m_limit;
    const char* m_kind;  // static text
};

class FontFallbackRequired final : public ErrorSource {
public:
    FontFallbackRequired(std::string requested, FallbackReason reason)
        : m_requested(std::move(requested)), m_reason(std::move(reason)) {}
    const std::string& requested() const { return m_requested; }
    const FallbackReason& reason() const { return m_reason; }
    // "strict_fonts: font '{}' requires fallback ({})" with the reason's variant name
    std::string text() const override;

private:
    std::string m_requested;
    FallbackReason m_reason;
};

// An error whose message is the text of EncryptionRequired and whose source is it.
Error encryption_required_error(EncryptionErrorKind kind);
// An error whose message is the text of ResourceLimitExceeded and whose source is it.
Error resource_limit_error(std::uint64_t requested, std::uint64_t limit, const char* kind);
// An error whose message is the text of FontFallbackRequired and whose source is it.
Error font_fallback_required_error(std::string requested, FallbackReason reason);

}  // namespace zarn::core
