// ContainerError: the one error of the container layer (XML, ZIP, packages,
// compound files). Each layer that passes it on adds a context line; at the
// boundary to a format reader it becomes a core Error whose message is the
// full display text:
//   "XML error: at offset 120: unclosed start tag\n  while parsing <w:p>"
#pragma once

#include "core/src/error.h"
#include "core/src/result.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <variant>
#include <vector>

namespace zarn::containers {

// Shared by the Zip, Xml, Cfb and Opc variants.
struct ContainerErrorDetail {
    std::optional<std::uint64_t> offset;  // from the start of the file, or of the XML text
    std::string message;                  // lower case, no full stop
    std::vector<std::string> context;     // oldest first
};

struct IoFailure {
    core::IoError source;
    std::vector<std::string> context;
};
struct ZipError {
    ContainerErrorDetail detail;
    bool encrypted = false;  // the entry needs a password: an Encryption error, not Malformed
};
struct XmlError {
    ContainerErrorDetail detail;
};
struct CfbError {
    ContainerErrorDetail detail;
};
struct OpcError {
    ContainerErrorDetail detail;
};
struct ContainerLimitError {
    std::string message;  // names the limit and the value that broke it
    std::vector<std::string> context;
};

class ContainerError final : public core::ErrorSource {
public:
    using Variant = std::variant<IoFailure, ZipError, XmlError, CfbError, OpcError, ContainerLimitError>;

    ContainerError(Variant value) : m_value(std::move(value)) {}

    static ContainerError io(std::error_code code) { return ContainerError(IoFailure{core::IoError(code), {}}); }
    static ContainerError zip(std::string message, std::optional<std::uint64_t> offset = std::nullopt) {
        return ContainerError(ZipError{{offset, std::move(message), {}}});
    }
    // An entry that cannot be read without its password.
    static ContainerError zip_encrypted(std::string message, std::optional<std::uint64_t> offset = std::nullopt) {
        return ContainerError(ZipError{{offset, std::move(message), {}}, true});
    }
    static ContainerError xml(std::string message, std::optional<std::uint64_t> offset = std::nullopt) {
        return ContainerError(XmlError{{offset, std::move(message), {}}});
    }
    static ContainerError cfb(std::string message, std::optional<std::uint64_t> offset = std::nullopt) {
        return ContainerError(CfbError{{offset, std::move(message), {}}});
    }
    static ContainerError opc(std::string message, std::optional<std::uint64_t> offset = std::nullopt) {
        return ContainerError(OpcError{{offset, std::move(message), {}}});
    }
    static ContainerError resource_limit(std::string message) {
        return ContainerError(ContainerLimitError{std::move(message), {}});
    }

    const Variant& value() const { return m_value; }
    const std::vector<std::string>& context() const;

    // Appends a context line ("reading part {}", "parsing <{}>").
    ContainerError with_context(std::string line) &&;

    // The display text: the variant's prefix, "at offset {}: " when there is
    // an offset, the message, then "\n  while {}" per context line.
    std::string text() const override;
    void display(std::string& out) const;
    // The I/O error of the Io variant; no cause for the others.
    const core::ErrorSource* source() const override;
    // ZIP, XML, compound-file and package errors are Malformed (an encrypted
    // ZIP entry is Encryption), a limit is
    // ResourceLimit; an I/O failure is Unspecified (the opener of the input
    // knows whether its path failed).
    core::ErrorKind error_kind() const override;

    std::string debug() const;

private:
    std::vector<std::string>& context_mut();

    Variant m_value;
};

// The core Error a reader returns: message = the display text, no context of
// its own, and this error as its source.
core::Error container_error_to_error(ContainerError error);

template <class T>
using ContainerResult = core::Result<T, ContainerError>;

// Adds a context line to a failed result; a success passes unchanged.
template <class T>
ContainerResult<T> push_result_context(ContainerResult<T> result, std::string line) {
    if (result.ok())
        return result;
    return std::move(result).error().with_context(std::move(line));
}

}  // namespace zarn::containers
