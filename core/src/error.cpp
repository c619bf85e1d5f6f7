#include "core/src/error.h"

#include "core/src/format.h"

namespace zarn::core {

Error Error::with_context(std::string context) && {
    m_context.push_back(std::move(context));
    return std::move(*this);
}

Error Error::with_kind(ErrorKind kind) && {
    m_kind = kind;
    return std::move(*this);
}

ErrorKind classified_kind(const Error& error) {
    for (const ErrorSource* source = &error; source; source = source->source())
        if (source->error_kind() != ErrorKind::Unspecified)
            return source->error_kind();
    return ErrorKind::Unspecified;
}

std::string Error::text() const {
    std::string out;
    fmt_error_display(*this, out);
    return out;
}

void fmt_error_display(const Error& error, std::string& out) {
    const auto& context = error.context();
    for (auto it = context.rbegin(); it != context.rend(); ++it) {
        out += *it;
        out += ": ";
    }
    out += error.message();
    // A source that is itself an Error writes its own chain in its text, and
    // the walk still continues below it: that repetition is the documented form.
    for (const ErrorSource* source = error.source(); source; source = source->source()) {
        out += ": ";
        out += source->text();
    }
}

std::string IoError::text() const { return m_code.message(); }

ErrorKind path_open_kind(std::error_code code) {
    if (code == std::errc::no_such_file_or_directory)
        return ErrorKind::PathNotFound;
    if (code == std::errc::permission_denied)
        return ErrorKind::PathAccessDenied;
    return ErrorKind::Unspecified;
}

std::string encryption_error_kind_text(const EncryptionErrorKind& kind) {
    return std::visit(Overloaded{
                          [](const PasswordRequired&) { return std::string("password required"); },
                          [](const WrongPassword&) { return std::string("wrong password"); },
                          [](const UnsupportedAlgorithm& k) { return format("unsupported algorithm ({})", k.detail); },
                          [](const MalformedEncryption& k) {
                              return format("malformed encryption metadata ({})", k.detail);
                          },
                          [](const OtherEncryptionError& k) { return k.detail; },
                      },
                      kind.value);
}

std::string EncryptionRequired::text() const {
    return format("document is encrypted: {}", encryption_error_kind_text(m_reason));
}

std::string ResourceLimitExceeded::text() const {
    return format("{} allocation of {} bytes exceeds configured limit of {} bytes", m_kind, m_requested, m_limit);
}

std::string FontFallbackRequired::text() const {
    return format("strict_fonts: font '{}' requires fallback ({})", m_requested, fallback_reason_name(m_reason));
}

Error encryption_required_error(EncryptionErrorKind kind) {
    EncryptionRequired source(std::move(kind));
    std::string message = source.text();
    return error_with_source(std::move(message), std::move(source));
}

Error resource_limit_error(std::uint64_t requested, std::uint64_t limit, const char* kind) {
    ResourceLimitExceeded source(requested, limit, kind);
    std::string message = source.text();
    return error_with_source(std::move(message), std::move(source));
}

Error font_fallback_required_error(std::string requested, FallbackReason reason) {
    FontFallbackRequired source(std::move(requested), std::move(reason));
    std::string message = source.text();
    return error_with_source(std::move(message), std::move(source));
}

}  // namespace zarn::core
