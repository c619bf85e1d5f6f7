// The summary-information property set of a compound file: title, subject and
// author from its first section, decoded to UTF-8.
#pragma once

#include "containers/src/error.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace zarn::containers {

struct SummaryInfo {
    std::optional<std::string> title;    // property 2
    std::optional<std::string> subject;  // property 3
    std::optional<std::string> author;   // property 4
    bool operator==(const SummaryInfo&) const = default;
};

// Reads properties 2, 3 and 4 of the first section. Strings are decoded by a
// byte-order mark when they carry one, else by the section's code-page
// property 1 (1252, 65001 as UTF-8, other Windows pages through the core
// converter), else as Windows-1252. Fails (Cfb error, no offset) on a stream
// under 28 bytes, a byte order other than 0xFFFE, a stream too short for its
// section entry, a section offset out of range and a truncated section header.
// A property that cannot be read is absent; an empty one never replaces an
// earlier value. No warnings.
ContainerResult<SummaryInfo> parse_summary_information(std::span<const std::uint8_t> bytes);

}  // namespace zarn::containers
