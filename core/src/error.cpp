#include "core/src/error.h"

#include "core/src/format.h"

#include <string_view>

namespace zarn::core {

Error Error::with_context(std::string context) && {
    m_context.push_back(std::move(context));
    return std::move(*this);
}

Error Error::with_kind(ErrorKind kind) && {
    m_kind = kind;
    return std::move(*this);
}

Error Error::restating_source() && {
    m_restates_source = true;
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

namespace {

// Whether `piece` already stands in `out` as whole pieces: at the start or
// after a separator, and followed by the end or a separator. A wrapper that
// quoted its cause, or a cause whose text its wrapper took as its message,
// is then not written again.
bool holds_piece(std::string_view out, std::string_view piece) {
    if (piece.empty())
        return false;
    for (std::size_t at = out.find(piece); at != std::string_view::npos; at = out.find(piece, at + 1)) {
        const bool starts = at == 0 || (at >= 2 && out.substr(at - 2, 2) == ": ");
        const std::size_t end = at + piece.size();
        const bool ends = end == out.size() || out.substr(end, 2) == ": ";
        if (starts && ends)
            return true;
    }
    return false;
}

bool is_indent(char c) { return c == ' ' || c == '\t'; }

// A line break followed by indentation becomes "; ": layers that write their
// contexts on indented lines of their own ("\n  while parsing ...") still
// give an error one line. A bare line break is the message's own (a usage
// hint on a line of its own) and stays.
void append_one_line(std::string& out, std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n' || i + 1 == text.size() || !is_indent(text[i + 1])) {
            out += text[i];
            continue;
        }
        while (i + 1 < text.size() && is_indent(text[i + 1]))
            ++i;
        out += "; ";
    }
}

void append_piece(std::string& out, bool& first, std::string_view text) {
    std::string line;
    append_one_line(line, text);
    if (!first && holds_piece(out, line))
        return;
    if (!first)
        out += ": ";
    out += line;
    first = false;
}

// An Error's own pieces: its contexts, outermost first, then its message.
void append_own_pieces(std::string& out, bool& first, const Error& error) {
    const auto& context = error.context();
    for (auto it = context.rbegin(); it != context.rend(); ++it)
        append_piece(out, first, *it);
    append_piece(out, first, error.message());
}

}  // namespace

void fmt_error_display(const Error& error, std::string& out) {
    std::string text;
    bool first = true;
    append_own_pieces(text, first, error);
    // Each link of the chain adds only what is its own: an Error source its
    // contexts and message (its causes follow as the next links), any other
    // source its text. A piece the line already holds is left out.
    bool restated = error.restates_source();
    for (const ErrorSource* source = error.source(); source; source = source->source()) {
        const auto* inner = dynamic_cast<const Error*>(source);
        if (!restated && inner)
            append_own_pieces(text, first, *inner);
        else if (!restated)
            append_piece(text, first, source->text());
        restated = inner && inner->restates_source();
    }
    out += text;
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
