/*
 * Builds, inspects and prints container errors, each a variant in m_value that holds one kind of
 * failure. Callers add context lines as the error passes up, and display later writes the message
 * followed by those lines. text and container_error_to_error build on display, while debug writes
 * a separate form that shows the structure. The std::visit calls name each alternative, so a new
 * one does not compile until they handle it; source tests for a single alternative and gives no
 * such reminder.
 */
#include "containers/src/error.h"

#include "core/src/format.h"

namespace zarn::containers {

namespace {

// Lines come out in the order they were added, so the context nearest the failure is first. Each
// starts with its own line break, so an error without context stays on one line.
void append_context(std::string& out, const std::vector<std::string>& context) {
    for (const std::string& line : context) {
        out += "\n  while ";
        out += line;
    }
}

void append_detail(std::string& out, const ContainerErrorDetail& detail) {
    if (detail.offset)
        core::format_to(out, "at offset {}: ", *detail.offset);
    out += detail.message;
    append_context(out, detail.context);
}

// For a CFB error without offset or context the result is Cfb(ContainerError { offset: None,
// message: "...", context: [] }).
void append_debug_detail(std::string& out, std::string_view variant, const ContainerErrorDetail& detail) {
    out += variant;
    out += "(ContainerError { offset: ";
    if (detail.offset)
        core::format_to(out, "Some({})", *detail.offset);
    else
        out += "None";
    core::format_to(out, ", message: \"{}\", context: [", detail.message);
    for (std::size_t i = 0; i < detail.context.size(); ++i)
        core::format_to(out, i == 0 ? "\"{}\"" : ", \"{}\"", detail.context[i]);
    out += "] })";
}

}  // namespace

// Shares the lookup in context_mut. The cast is sound even for a const error, because that lookup
// changes nothing and the result is handed out as const.
const std::vector<std::string>& ContainerError::context() const {
    return const_cast<ContainerError*>(this)->context_mut();
}

// The context sits directly in I/O and limit errors and inside detail in the other four. The
// lambdas spell out their reference return type because a deduced one would return a copy, and
// lines added to it would be lost.
std::vector<std::string>& ContainerError::context_mut() {
    return std::visit(core::Overloaded{
                          [](IoFailure& e) -> std::vector<std::string>& { return e.context; },
                          [](ZipError& e) -> std::vector<std::string>& { return e.detail.context; },
                          [](XmlError& e) -> std::vector<std::string>& { return e.detail.context; },
                          [](CfbError& e) -> std::vector<std::string>& { return e.detail.context; },
                          [](OpcError& e) -> std::vector<std::string>& { return e.detail.context; },
                          [](ContainerLimitError& e) -> std::vector<std::string>& { return e.context; },
                      },
                      m_value);
}

// Works only on a temporary or a moved-from name, so it can be chained onto a new error in a
// return statement, as parse_summary_information does. The error is moved out, not copied.
ContainerError ContainerError::with_context(std::string line) && {
    context_mut().push_back(std::move(line));
    return std::move(*this);
}

// Appends to out without clearing it. I/O and limit errors carry no offset, so they bypass
// append_detail and add their context themselves.
void ContainerError::display(std::string& out) const {
    std::visit(core::Overloaded{
                   [&](const IoFailure& e) {
                       out += "I/O error: ";
                       out += e.source.text();
                       append_context(out, e.context);
                   },
                   [&](const ZipError& e) {
                       out += "ZIP error: ";
                       append_detail(out, e.detail);
                   },
                   [&](const XmlError& e) {
                       out += "XML error: ";
                       append_detail(out, e.detail);
                   },
                   [&](const CfbError& e) {
                       out += "CFB error: ";
                       append_detail(out, e.detail);
                   },
                   [&](const OpcError& e) {
                       out += "OPC error: ";
                       append_detail(out, e.detail);
                   },
                   [&](const ContainerLimitError& e) {
                       out += "resource limit: ";
                       out += e.message;
                       append_context(out, e.context);
                   },
               },
               m_value);
}

// Null for all but I/O errors. The pointer leads into this object, so it must not be used after
// the error is destroyed or assigned over.
const core::ErrorSource* ContainerError::source() const {
    const auto* io = std::get_if<IoFailure>(&m_value);
    return io ? &io->source : nullptr;
}

core::ErrorKind ContainerError::error_kind() const {
    return std::visit(core::Overloaded{
                          [](const IoFailure&) { return core::ErrorKind::Unspecified; },
                          [](const ZipError& zip) { return zip.encrypted ? core::ErrorKind::Encryption : core::ErrorKind::Malformed; },
                          [](const XmlError&) { return core::ErrorKind::Malformed; },
                          [](const CfbError&) { return core::ErrorKind::Malformed; },
                          [](const OpcError&) { return core::ErrorKind::Malformed; },
                          [](const ContainerLimitError&) { return core::ErrorKind::ResourceLimit; },
                      },
                      m_value);
}

std::string ContainerError::text() const {
    std::string out;
    display(out);
    return out;
}

std::string ContainerError::debug() const {
    std::string out;
    std::visit(core::Overloaded{
                   [&](const IoFailure& e) {
                       // Doubled braces print as single ones in a format string, while the closing
                       // text below is appended as it stands and so has single braces.
                       core::format_to(out, "Io {{ source: \"{}\", context: [", e.source.text());
                       for (std::size_t i = 0; i < e.context.size(); ++i)
                           core::format_to(out, i == 0 ? "\"{}\"" : ", \"{}\"", e.context[i]);
                       out += "] }";
                   },
                   [&](const ZipError& e) { append_debug_detail(out, "Zip", e.detail); },
                   [&](const XmlError& e) { append_debug_detail(out, "Xml", e.detail); },
                   [&](const CfbError& e) { append_debug_detail(out, "Cfb", e.detail); },
                   [&](const OpcError& e) { append_debug_detail(out, "Opc", e.detail); },
                   [&](const ContainerLimitError& e) {
                       core::format_to(out, "ResourceLimit(ResourceLimitError {{ message: \"{}\", context: [",
                                       e.message);
                       for (std::size_t i = 0; i < e.context.size(); ++i)
                           core::format_to(out, i == 0 ? "\"{}\"" : ", \"{}\"", e.context[i]);
                       out += "] })";
                   },
               },
               m_value);
    return out;
}

core::Error container_error_to_error(ContainerError error) {
    // The text must be built before the error is moved into the source, since afterwards its
    // message and context may be gone.
    std::string message = error.text();
    return core::error_with_source(std::move(message), std::move(error));
}

}  // namespace zarn::containers
