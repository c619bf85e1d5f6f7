// PdfError: the one error of the PDF layer. Each layer it passes through adds
// a short context ("parsing array"), innermost first; the display text shows
// the message, then "\n  while {}" per context. At the reader's boundary
// to_core_error turns it into the core Error.
#pragma once

#include "core/src/error.h"
#include "core/src/result.h"

#include <cstdint>
#include <optional>
#include <string>
#include <system_error>
#include <variant>
#include <vector>

namespace zarn::pdf {

// An operating-system failure; it carries no contexts.
struct IoFailure {
    std::error_code code;
    bool operator==(const IoFailure&) const = default;
};

struct ParseError {
    std::uint64_t offset = 0;
    std::string expected;
    std::string found;
    std::vector<std::string> context;
    bool operator==(const ParseError&) const = default;
};

struct StructureError {
    std::optional<std::uint64_t> offset;
    std::string message;
    std::vector<std::string> context;
    bool operator==(const StructureError&) const = default;
};

// Which built-in limit was hit, with the limit's value.
struct RecursionDepth {
    std::uint64_t limit = 0;
    bool operator==(const RecursionDepth&) const = default;
};
struct DecompressedSize {
    std::uint64_t limit = 0;
    bool operator==(const DecompressedSize&) const = default;
};
struct DecompressionRatio {
    std::uint64_t ratio = 0;
    std::uint64_t limit = 0;
    bool operator==(const DecompressionRatio&) const = default;
};
struct CacheSize {
    std::uint64_t limit = 0;
    bool operator==(const CacheSize&) const = default;
};
struct CollectionSize {
    std::uint64_t limit = 0;
    bool operator==(const CollectionSize&) const = default;
};
struct ResourceLimitKind {
    std::variant<RecursionDepth, DecompressedSize, DecompressionRatio, CacheSize, CollectionSize> value;
    bool operator==(const ResourceLimitKind&) const = default;
};

struct ResourceLimitError {
    ResourceLimitKind limit;
    std::vector<std::string> context;
    bool operator==(const ResourceLimitError&) const = default;
};

// Why an encrypted document could not be opened.
struct UnsupportedFilter {
    std::string name;
    bool operator==(const UnsupportedFilter&) const = default;
};
struct UnsupportedVersion {
    std::int64_t v = 0;
    std::int64_t r = 0;
    bool operator==(const UnsupportedVersion&) const = default;
};
// No password opened the document: none was given (only the empty one was
// tried), or the one given is wrong.
struct InvalidPassword {
    bool password_given = false;
    bool operator==(const InvalidPassword&) const = default;
};
struct MissingField {
    std::string name;
    bool operator==(const MissingField&) const = default;
};
struct InvalidField {
    std::string text;
    bool operator==(const InvalidField&) const = default;
};
struct DecryptionFailed {
    std::string text;
    bool operator==(const DecryptionFailed&) const = default;
};
struct PdfEncryptionErrorKind {
    std::variant<UnsupportedFilter, UnsupportedVersion, InvalidPassword, MissingField, InvalidField,
                 DecryptionFailed>
        value;
    bool operator==(const PdfEncryptionErrorKind&) const = default;
};

struct EncryptionError {
    PdfEncryptionErrorKind kind;
    std::vector<std::string> context;
    bool operator==(const EncryptionError&) const = default;
};

// An ErrorSource, so a boundary can keep it as the cause of a core Error.
class PdfError final : public core::ErrorSource {
public:
    std::variant<IoFailure, ParseError, StructureError, ResourceLimitError, EncryptionError> value;

    template <class T>
        requires std::is_constructible_v<decltype(value), T&&> && (!std::is_same_v<std::decay_t<T>, PdfError>)
    PdfError(T&& alternative) : value(std::forward<T>(alternative)) {}

    static PdfError io(std::error_code code) { return IoFailure{code}; }
    // A Parse error with an empty context list.
    static PdfError parse(std::uint64_t offset, std::string expected, std::string found) {
        return ParseError{offset, std::move(expected), std::move(found), {}};
    }
    static PdfError structure(std::optional<std::uint64_t> offset, std::string message) {
        return StructureError{offset, std::move(message), {}};
    }
    static PdfError resource_limit(ResourceLimitKind limit) { return ResourceLimitError{std::move(limit), {}}; }
    static PdfError encryption(PdfEncryptionErrorKind kind) { return EncryptionError{std::move(kind), {}}; }

    // Appends a context (innermost first). An Io error has no context list
    // and drops the text.
    PdfError with_context(std::string context) &&;

    // The contexts in the order added; empty for Io.
    const std::vector<std::string>& context() const;

    // The display text: the variant's message, then "\n  while {}" per
    // context in the order they were added.
    std::string text() const override;

    // Parse and structure errors are Malformed, limits ResourceLimit,
    // encryption Encryption; an I/O failure is Unspecified, since only the
    // layer that opened the file knows whether it was the input.
    core::ErrorKind error_kind() const override;

    bool operator==(const PdfError& other) const { return value == other.value; }
};

// "recursion depth limit (256) exceeded" and the like.
std::string resource_limit_text(const ResourceLimitKind& kind);
// "password required" and the like, without the "encryption error: " prefix.
std::string encryption_kind_text(const PdfEncryptionErrorKind& kind);

// The value of a success; for a failure, its error with `context` appended.
// Callers build the text before they know whether it is needed.
template <class T>
core::Result<T, PdfError> add_result_context(core::Result<T, PdfError> result, std::string context) {
    if (result.ok())
        return result;
    return std::move(result).error().with_context(std::move(context));
}

// The core Error of a PDF error, consuming it. An Encryption error becomes the
// core encryption-required error with its reason mapped from the kind and the
// PDF error's display text as its one context; every other variant becomes an
// Error whose message is the display text, with no contexts and no source,
// and the PDF error's kind.
core::Error to_core_error(PdfError error);

}  // namespace zarn::pdf
