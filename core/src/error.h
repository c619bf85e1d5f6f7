// Error: the one error record that crosses every component boundary. It holds
// a message, the contexts that layers added on the way up, and optionally the
// lower-level error that caused it (an I/O error, a layer's own error, another
// Error). Its text reads outermost context first:
//   "opening PDF 'a.pdf': resolving page /Resources: unexpected end of data"
#pragma once

#include "core/src/values.h"

#include <cstdint>
#include <memory>
#include <string>
#include <system_error>
#include <variant>
#include <vector>

namespace zarn::core {

// Anything that can stand as the cause of an Error: it has a text form and may
// have a cause of its own. Sources are immutable once built, so an Error can
// move between threads and be read from several.
class ErrorSource {
public:
    virtual ~ErrorSource() = default;
    virtual std::string text() const = 0;
    virtual const ErrorSource* source() const { return nullptr; }
};

class Error final : public ErrorSource {
public:
    explicit Error(std::string message) : m_message(std::move(message)) {}
    Error(std::string message, std::unique_ptr<ErrorSource> source)
        : m_message(std::move(message)), m_source(std::move(source)) {}

    Error(Error&&) noexcept = default;
    Error& operator=(Error&&) noexcept = default;

    const std::string& message() const { return m_message; }
    // Innermost (first added) context first.
    const std::vector<std::string>& context() const { return m_context; }
    const ErrorSource* source() const override { return m_source.get(); }

    // Appends a context; it is written before everything added earlier.
    Error with_context(std::string context) &&;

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
};

// An error with the given message whose cause is `source`.
template <class S>
    requires std::is_base_of_v<ErrorSource, S>
Error error_with_source(std::string message, S source) {
    return Error(std::move(message), std::make_unique<S>(std::move(source)));
}

// Appends a context to the error and hands it back.
inline Error error_add_context(Error error, std::string context) {
    return std::move(error).with_context(std::move(context));
}

// Writes the error's text form: each context from the last added to the first,
// each followed by ": ", then the message, then ": " and the text of each
// source down the chain.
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
