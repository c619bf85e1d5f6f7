// ZipArchive: a ZIP archive held wholly in memory. zip_open parses the central
// directory once over borrowed bytes; entries are then decompressed on
// request, each read bounded by ZipLimits and the whole archive by a running
// total. Single disk, ZIP64, stored and raw DEFLATE entries, UTF-8 or code
// page 437 names turned into safe relative paths.
#pragma once

#include "containers/src/error.h"
#include "core/src/diagnostics.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

namespace zarn::containers {

// Bounds on what reading one archive may produce.
struct ZipLimits {
    std::uint64_t max_entry_size = 0;  // bytes; larger of compressed and uncompressed size, and inflated output
    std::uint64_t max_total_size = 0;  // bytes returned by read_entry over the archive's life
    std::uint64_t max_ratio = 0;       // uncompressed : compressed; 0 disables the test
};

// What every reader passes: 250 MiB per entry, 500 MiB per archive, 100:1.
inline constexpr ZipLimits default_zip_limits{262'144'000, 524'288'000, 100};

struct ZipStored {
    bool operator==(const ZipStored&) const = default;
};
struct ZipDeflate {
    bool operator==(const ZipDeflate&) const = default;
};
struct ZipOtherMethod {
    std::uint16_t number = 0;  // the raw method field
    bool operator==(const ZipOtherMethod&) const = default;
};
using ZipMethod = std::variant<ZipStored, ZipDeflate, ZipOtherMethod>;

// The method record for a raw method number (0 stored, 8 DEFLATE).
ZipMethod zip_method_from_number(std::uint16_t number);

// One central-directory record. Sizes and offset have had the ZIP64 extra
// field applied; they are still untrusted.
struct ZipEntry {
    std::string name;  // sanitised: relative, "/"-separated, no "." or ".." parts, never empty
    std::uint64_t compressed_size = 0;
    std::uint64_t uncompressed_size = 0;
    std::uint64_t local_header_offset = 0;
    ZipMethod method;
    std::uint32_t crc32 = 0;
    bool has_data_descriptor = false;  // flag bit 3; recorded only
    bool utf8_flag = false;            // flag bit 11
    bool encrypted = false;            // flag bit 0: the data needs a password
    // Index of another entry whose bytes in the file (local header and data)
    // share some with this one's, found by zip_open; such an entry is refused.
    std::optional<std::size_t> overlapping_entry = {};
};

// Hash and equality that let the maps be searched with a string_view.
struct ZipNameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
};
using ZipNameMap = std::unordered_map<std::string, std::size_t, ZipNameHash, std::equal_to<>>;

class ZipArchive {
public:
    // The bytes are borrowed: the caller keeps them alive as long as the archive.
    ZipArchive(std::span<const std::uint8_t> data, std::vector<ZipEntry> entries,
               std::shared_ptr<core::DiagnosticsSink> diagnostics, ZipLimits limits);
    // Moving is for handing the archive out of zip_open; never while another
    // thread reads it.
    ZipArchive(ZipArchive&& other) noexcept;
    ZipArchive& operator=(ZipArchive&& other) noexcept;
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    const std::vector<ZipEntry>& entries() const { return m_entries; }
    std::span<const std::uint8_t> data() const { return m_data; }
    const ZipLimits& limits() const { return m_limits; }
    core::DiagnosticsSink& diagnostics() const { return *m_diagnostics; }
    std::uint64_t total_decompressed() const { return m_total_decompressed.load(); }

    // First entry with exactly this sanitised name.
    const ZipEntry* find_entry(std::string_view name) const;
    // First entry whose name equals this one with A to Z lower-cased on both sides.
    const ZipEntry* find_entry_ci(std::string_view name) const;

    // Adds a read's size to the running total; returns the new total, saturated.
    std::uint64_t add_decompressed(std::uint64_t size) const;

    // True the first time it is asked for an entry of this archive: each read
    // decompresses again, and a part read twice should warn of its CRC once.
    bool first_crc_warning(const ZipEntry& entry) const;

private:
    std::span<const std::uint8_t> m_data;  // owned by the caller of zip_open
    std::vector<ZipEntry> m_entries;
    ZipNameMap m_by_name;
    ZipNameMap m_by_lower_name;
    std::shared_ptr<core::DiagnosticsSink> m_diagnostics;
    ZipLimits m_limits;
    // The only state that changes after opening; reads from several threads add to it.
    mutable std::atomic<std::uint64_t> m_total_decompressed{0};
    // One flag per entry, set once its CRC mismatch has been reported.
    std::unique_ptr<std::atomic<bool>[]> m_crc_warned;
};

// Parses the central directory of `data`, marks the entries whose bytes
// overlap (overlapping_entry) and builds the name lookups. Fails
// with the parse error under the context "opening ZIP archive"; warns
// ZipTrailingData, ZipSlipPath and ZipDuplicateEntry and goes on. A null
// sink drops the warnings.
ContainerResult<ZipArchive> zip_open(std::span<const std::uint8_t> data,
                                     std::shared_ptr<core::DiagnosticsSink> diagnostics, ZipLimits limits);

const ZipEntry* find_entry(const ZipArchive& archive, std::string_view name);
const ZipEntry* find_entry_ci(const ZipArchive& archive, std::string_view name);

// The entry's uncompressed bytes. Fails (context "reading ZIP entry '{}'")
// on a structural fault, an encrypted entry, an entry whose bytes overlap
// another's or a broken limit, and with a Zip error once the archive's
// running total passes max_total_size, for this and every later read; the
// total is checked while the entry inflates, so a hostile entry stops as soon
// as it passes. A wrong CRC-32 warns ZipCrcMismatch (once per entry) and returns the bytes.
ContainerResult<std::vector<std::uint8_t>> read_entry(const ZipArchive& archive, const ZipEntry& entry);

// read_entry, then the bytes must be valid UTF-8 ("entry '{}' is not valid
// UTF-8: {}"). A byte-order mark is kept.
ContainerResult<std::string> read_entry_text(const ZipArchive& archive, const ZipEntry& entry);

// The name bytes in code page 437: ASCII unchanged, 0x80 to 0xFF from the
// upper half of the IBM table.
std::string decode_cp437_name(std::span<const std::uint8_t> bytes);

// A safe relative path: "\" becomes "/", leading "/", empty and "." parts go,
// ".." removes the part before it; an empty result is "_". A ".." part warns
// ZipSlipPath once, quoting `name` as given.
std::string sanitize_entry_name(std::string_view name, core::DiagnosticsSink& diagnostics);

// Only A to Z change.
std::string ascii_lower(std::string_view text);

}  // namespace zarn::containers
