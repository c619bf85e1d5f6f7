/*
 * Builds, words and converts the PDF layer's error variant. As an error travels up, with_context
 * appends to the list held inside the active alternative; text() later joins the message and that
 * list, and to_core_error uses this text for the core Error. The helpers dispatch with std::visit
 * over one lambda per alternative, so a new alternative does not compile until it is handled in
 * them.
 */
#include "pdf/src/object/error.h"

#include "core/src/format.h"
#include "core/src/values.h"

#include <utility>

namespace zarn::pdf {

namespace {

using core::Overloaded;

// Finds the list inside whichever alternative is active, so that with_context and context() share
// one lookup. The pointer aims into `error` itself: it is valid only while that object lives and
// keeps the same alternative. Null means the alternative has no list, and both callers test for
// it.
std::vector<std::string>* context_list(PdfError& error) {
    return std::visit(Overloaded{
                          [](IoFailure&) -> std::vector<std::string>* { return nullptr; },
                          [](ParseError& e) { return &e.context; },
                          [](StructureError& e) { return &e.context; },
                          [](ResourceLimitError& e) { return &e.context; },
                          [](EncryptionError& e) { return &e.context; },
                      },
                      error.value);
}

// Folds six PDF reasons into five core ones: filter and version both become UnsupportedAlgorithm,
// missing and invalid fields both become MalformedEncryption. The detail string keeps the merged
// cases apart.
core::EncryptionErrorKind core_encryption_kind(const PdfEncryptionErrorKind& kind) {
    return std::visit(Overloaded{
                          [](const UnsupportedFilter& k) {
                              return core::EncryptionErrorKind{
                                  core::UnsupportedAlgorithm{core::format("filter={}", k.name)}};
                          },
                          [](const UnsupportedVersion& k) {
                              // For v = 5 and r = 7 the detail reads "V=5 R=7".
                              return core::EncryptionErrorKind{
                                  core::UnsupportedAlgorithm{core::format("V={} R={}", k.v, k.r)}};
                          },
                          [](const InvalidPassword& k) {
                              // The flag decides what the user is told: false asks for a password,
                              // true says the one given did not work.
                              return k.password_given ? core::EncryptionErrorKind{core::WrongPassword{}}
                                                      : core::EncryptionErrorKind{core::PasswordRequired{}};
                          },
                          [](const MissingField& k) {
                              return core::EncryptionErrorKind{
                                  core::MalformedEncryption{core::format("missing field: {}", k.name)}};
                          },
                          [](const InvalidField& k) {
                              return core::EncryptionErrorKind{core::MalformedEncryption{k.text}};
                          },
                          [](const DecryptionFailed& k) {
                              return core::EncryptionErrorKind{core::OtherEncryptionError{k.text}};
                          },
                      },
                      kind.value);
}

}  // namespace

PdfError PdfError::with_context(std::string context) && {
    if (auto* list = context_list(*this))
        list->push_back(std::move(context));
    // `*this` is an lvalue even in an &&-qualified member, so without std::move the whole error,
    // strings and contexts included, would be copied.
    return std::move(*this);
}

const std::vector<std::string>& PdfError::context() const {
    // The function returns a reference, so the empty case needs a vector that outlives the call.
    static const std::vector<std::string> none;
    // The cast only lets the non-const lookup be reused. The list is read here and handed out as
    // const, so a const error is never modified; keep it that way.
    const auto* list = context_list(const_cast<PdfError&>(*this));
    return list ? *list : none;
}

std::string resource_limit_text(const ResourceLimitKind& kind) {
    return std::visit(Overloaded{
                          [](const RecursionDepth& k) {
                              return core::format("recursion depth limit ({}) exceeded", k.limit);
                          },
                          [](const DecompressedSize& k) {
                              return core::format("decompressed size limit ({} bytes) exceeded", k.limit);
                          },
                          [](const DecompressionRatio& k) {
                              // The order is measured ratio, then limit: 1200 and 1000 give
                              // "decompression ratio 1200:1 exceeds limit 1000:1".
                              return core::format("decompression ratio {}:1 exceeds limit {}:1", k.ratio, k.limit);
                          },
                          [](const CacheSize& k) { return core::format("cache size limit ({}) exceeded", k.limit); },
                          [](const CollectionSize& k) {
                              return core::format("collection size limit ({} elements) exceeded", k.limit);
                          },
                      },
                      kind.value);
}

std::string encryption_kind_text(const PdfEncryptionErrorKind& kind) {
    return std::visit(Overloaded{
                          [](const UnsupportedFilter& k) {
                              return core::format("unsupported encryption filter: {}", k.name);
                          },
                          [](const UnsupportedVersion& k) {
                              return core::format("unsupported encryption version V={}, R={}", k.v, k.r);
                          },
                          [](const InvalidPassword& k) {
                              // std::visit needs the same return type from every lambda; the bare
                              // conditional would give a const char* where the others give a
                              // string.
                              return std::string(k.password_given ? "wrong password" : "password required");
                          },
                          [](const MissingField& k) { return core::format("missing required field: {}", k.name); },
                          [](const InvalidField& k) { return core::format("invalid field value: {}", k.text); },
                          [](const DecryptionFailed& k) { return core::format("decryption failed: {}", k.text); },
                      },
                      kind.value);
}

std::string PdfError::text() const {
    std::string out = std::visit(
        Overloaded{
            [](const IoFailure& e) { return core::format("I/O error: {}", e.code.message()); },
            [](const ParseError& e) {
                return core::format("parse error at offset {}: expected {}, found {}", e.offset, e.expected, e.found);
            },
            [](const StructureError& e) {
                // Tests for presence, not for a non-zero value: an offset of 0 is still printed as
                // "at offset 0".
                if (e.offset)
                    return core::format("invalid structure at offset {}: {}", *e.offset, e.message);
                return core::format("invalid structure: {}", e.message);
            },
            [](const ResourceLimitError& e) { return resource_limit_text(e.limit); },
            [](const EncryptionError& e) { return "encryption error: " + encryption_kind_text(e.kind); },
        },
        value);
    // A parse error at 17 with contexts "parsing array" and "parsing object" gives three lines:
    // the message, "  while parsing array", "  while parsing object". There is no trailing
    // newline.
    for (const auto& context : this->context()) {
        out += "\n  while ";
        out += context;
    }
    return out;
}

core::ErrorKind PdfError::error_kind() const {
    return std::visit(Overloaded{
                          [](const IoFailure&) { return core::ErrorKind::Unspecified; },
                          [](const ParseError&) { return core::ErrorKind::Malformed; },
                          [](const StructureError&) { return core::ErrorKind::Malformed; },
                          [](const ResourceLimitError&) { return core::ErrorKind::ResourceLimit; },
                          [](const EncryptionError&) { return core::ErrorKind::Encryption; },
                      },
                      value);
}

core::Error to_core_error(PdfError error) {
    // Rendered first, while the error is whole, because both branches below need the text.
    std::string text = error.text();
    // Encryption errors leave here, so error_kind() is consulted only for the other alternatives.
    // The pointer refers into `error`, which stays unmoved until the return.
    if (const auto* encryption = std::get_if<EncryptionError>(&error.value))
        return core::encryption_required_error(core_encryption_kind(encryption->kind)).with_context(std::move(text));
    return core::Error(std::move(text), error.error_kind());
}

}  // namespace zarn::pdf
