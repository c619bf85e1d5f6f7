// The summary-information property set of a compound file: title, subject,
// author, keywords, last author and the creation and last-save times from
// its first section, texts decoded to UTF-8.
#pragma once

#include "containers/src/cfb/archive.h"
#include "containers/src/error.h"
#include "core/src/document/metadata.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace zarn::containers {

struct SummaryInfo {
    std::optional<std::string> title;    // property 2
    std::optional<std::string> subject;  // property 3
    std::optional<std::string> author;   // property 4
    std::optional<std::string> keywords = {};     // property 5
    std::optional<std::string> last_author = {};  // property 8
    // Properties 12 and 13, times as ISO 8601 UTC text ("2024-01-31T09:05:00Z").
    std::optional<std::string> created = {};
    std::optional<std::string> last_saved = {};
    bool operator==(const SummaryInfo&) const = default;
};

// Reads the texts 2, 3, 4, 5 and 8 and the times 12 and 13 of the first
// section. Strings are decoded by a
// byte-order mark when they carry one, else by the section's code-page
// property 1 (1252, 65001 as UTF-8, other Windows pages through the core
// converter), else as Windows-1252. Fails (Cfb error, no offset) on a stream
// under 28 bytes, a byte order other than 0xFFFE, a stream too short for its
// section entry, a section offset out of range and a truncated section header.
// A property that cannot be read is absent; an empty one never replaces an
// earlier value. A time must be a FILETIME; a zero one, which writers leave
// for a time never set, and one past the year 9999 are absent. No warnings.
ContainerResult<SummaryInfo> parse_summary_information(std::span<const std::uint8_t> bytes);

// A FILETIME (100-nanosecond steps since 1601-01-01 UTC) as ISO 8601 UTC
// text to the second; nothing for 0 or a time past 9999-12-31.
std::optional<std::string> filetime_text(std::uint64_t filetime);

// The archive's "\x05SummaryInformation" stream parsed, for readers that
// take it as optional and say nothing of it: nothing when the stream is
// missing, cannot be read or cannot be parsed.
std::optional<SummaryInfo> read_archive_summary(const CfbArchive& archive);

// Puts what `summary` holds into `metadata`: title, author and subject,
// creation_date and modification_date, and the properties "keywords" and
// "lastModifiedBy" (as the package readers name the last editor). Absent
// and empty values leave the record as it was.
void add_summary_metadata(const SummaryInfo& summary, core::DocumentMetadata& metadata);

}  // namespace zarn::containers
