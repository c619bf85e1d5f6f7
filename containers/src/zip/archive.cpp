/*
 * Opens an in-memory ZIP archive, finds entries by name and reads them under a running total.
 * zip_open parses the directory, marks overlaps and hands the entries to the archive, which
 * indexes them by exact and by lower-cased name. A read passes through read_counted, which gives
 * the decompressor the room left in the total and afterwards adds what was produced. The total and
 * the CRC flags are atomics changed through const methods, so reads can share one archive between
 * threads. The name helpers at the end work without an archive.
 */
#include "containers/src/zip/archive.h"

#include "containers/src/zip/decompress.h"
#include "containers/src/zip/parse.h"
#include "containers/src/zip/utf8.h"
#include "core/src/checked.h"
#include "core/src/format.h"
#include "core/src/unicode.h"

#include <algorithm>
#include <array>

namespace zarn::containers {
namespace {

// The upper half of IBM code page 437, bytes 0x80 to 0xFF.
constexpr std::array<char16_t, 128> cp437_upper = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// With "A.xml" followed by "a.xml", the exact map holds both names, while the lower-cased map
// holds one key that leads to the first entry.
ZipNameMap build_map(const std::vector<ZipEntry>& entries, bool lower) {
    ZipNameMap map;
    map.reserve(entries.size());
    // emplace keeps the first index of a name: the first entry wins lookups.
    for (std::size_t i = 0; i < entries.size(); ++i)
        map.emplace(lower ? ascii_lower(entries[i].name) : entries[i].name, i);
    return map;
}

// The maps store indexes rather than pointers, so they stay right when the entries vector is moved
// along with them. The pointer returned lies inside `entries` and lives no longer than it.
const ZipEntry* lookup(const ZipNameMap& map, const std::vector<ZipEntry>& entries, std::string_view name) {
    auto found = map.find(name);
    return found == map.end() ? nullptr : &entries[found->second];
}

// read_entry over either buffer type; the total counts every successful read
// and the bytes a read produced before it passed the total.
template <class Buffer>
ContainerResult<Buffer> read_counted(const ZipArchive& archive, const ZipEntry& entry,
                                     ContainerResult<Buffer> (*decompress)(std::span<const std::uint8_t>,
                                                                           const ZipEntry&, core::DiagnosticsSink&,
                                                                           const ZipLimits&, ZipReadBudget*)) {
    const std::string context = core::format("reading ZIP entry '{}'", entry.name);
    // Refused before any decompression, so nothing is added to the running total.
    if (entry.overlapping_entry) {
        const ZipEntry& other = archive.entries()[*entry.overlapping_entry];
        return ContainerError::zip(core::format("entry data overlaps that of entry '{}'", other.name),
                                   entry.local_header_offset)
            .with_context(context);
    }
    const std::uint64_t limit = archive.limits().max_total_size;
    ZipReadBudget budget;
    // The decompressor calls this only after it has found a mismatch. The call itself sets the
    // entry's flag, so asking earlier would use up the one warning.
    budget.crc_warning = [&] { return archive.first_crc_warning(entry); };
    // The total may already stand past the limit, and the min keeps the subtraction from wrapping:
    // limit 100 and total 130 leave room 0.
    budget.archive_room = limit - std::min(archive.total_decompressed(), limit);
    auto total_error = [&](std::uint64_t total) {
        return ContainerError::zip(core::format("archive decompressed total {} exceeds limit {} (triggered by entry '{}')",
                                                total, limit, entry.name));
    };
    ContainerResult<Buffer> bytes = decompress(archive.data(), entry, archive.diagnostics(), archive.limits(), &budget);
    // Tested before bytes.ok(), because the error in `bytes` is then only a placeholder for the
    // one worded here. With limit 100 and total 70 the room is 30; a read stopped at 31 bytes
    // brings the total to 101, and later reads fail as well.
    if (budget.exceeded)
        return total_error(archive.add_decompressed(budget.produced));
    if (!bytes.ok())
        return std::move(bytes).error().with_context(context);
    // The room was a snapshot, and other threads may have added their reads since, so the new
    // total is tested again. This also refuses an empty entry once the total is past the limit.
    std::uint64_t total = archive.add_decompressed(bytes.value().size());
    if (total > limit)
        return total_error(total);
    return bytes;
}

}  // namespace

// An unknown number is no error here: it is kept in the record, and the decompressor names it when
// the entry is read.
ZipMethod zip_method_from_number(std::uint16_t number) {
    switch (number) {
    case 0:
        return ZipStored{};
    case 8:
        return ZipDeflate{};
    }
    return ZipOtherMethod{number};
}

// Members are initialised in the order the class declares them, so m_entries must stay declared
// ahead of the two maps and the flag array, which are built from it; the `entries` parameter has
// been moved from by then. A null sink is replaced because diagnostics() dereferences it.
// make_unique value-initialises the array, so each flag starts false.
ZipArchive::ZipArchive(std::span<const std::uint8_t> data, std::vector<ZipEntry> entries,
                       std::shared_ptr<core::DiagnosticsSink> diagnostics, ZipLimits limits)
    : m_data(data),
      m_entries(std::move(entries)),
      m_by_name(build_map(m_entries, false)),
      m_by_lower_name(build_map(m_entries, true)),
      m_diagnostics(diagnostics ? std::move(diagnostics) : std::make_shared<core::NullDiagnostics>()),
      m_limits(limits),
      m_crc_warned(std::make_unique<std::atomic<bool>[]>(m_entries.size())) {}

// Written out because std::atomic cannot be moved; the counter is carried over by value. The
// source is left with a null sink, so diagnostics() must not be called on it afterwards.
ZipArchive::ZipArchive(ZipArchive&& other) noexcept
    : m_data(other.m_data),
      m_entries(std::move(other.m_entries)),
      m_by_name(std::move(other.m_by_name)),
      m_by_lower_name(std::move(other.m_by_lower_name)),
      m_diagnostics(std::move(other.m_diagnostics)),
      m_limits(other.m_limits),
      m_total_decompressed(other.m_total_decompressed.load()),
      m_crc_warned(std::move(other.m_crc_warned)) {}

// Entries, maps and flags have to move together, since the maps and the flags refer to entries by
// position. The counter's load and store are two separate steps, so a read running meanwhile could
// be lost from the total.
ZipArchive& ZipArchive::operator=(ZipArchive&& other) noexcept {
    m_data = other.m_data;
    m_entries = std::move(other.m_entries);
    m_by_name = std::move(other.m_by_name);
    m_by_lower_name = std::move(other.m_by_lower_name);
    m_diagnostics = std::move(other.m_diagnostics);
    m_limits = other.m_limits;
    m_total_decompressed.store(other.m_total_decompressed.load());
    m_crc_warned = std::move(other.m_crc_warned);
    return *this;
}

const ZipEntry* ZipArchive::find_entry(std::string_view name) const {
    return lookup(m_by_name, m_entries, name);
}

const ZipEntry* ZipArchive::find_entry_ci(std::string_view name) const {
    // The keys were lowered when the map was built, so the query must be too. Letters outside
    // ASCII still have to match exactly.
    return lookup(m_by_lower_name, m_entries, ascii_lower(name));
}

std::uint64_t ZipArchive::add_decompressed(std::uint64_t size) const {
    // The counter keeps every size added, so once past the limit every later
    // read fails too; only the comparison saturates.
    std::uint64_t old_total = m_total_decompressed.fetch_add(size);
    // fetch_add returns the value before the addition, so each caller gets a total that includes
    // its own read: adding 30 and 40 to 50 at once yields 80 and 120, or 90 and 120.
    return core::saturating_add(old_total, size);
}

bool ZipArchive::first_crc_warning(const ZipEntry& entry) const {
    // An entry record from elsewhere always warns.
    if (m_entries.empty() || &entry < m_entries.data() || &entry >= m_entries.data() + m_entries.size())
        return true;
    // The entry's address gives its index, and so its flag. exchange returns the old value, so of
    // two threads reporting the same entry just one gets true.
    return !m_crc_warned[static_cast<std::size_t>(&entry - m_entries.data())].exchange(true);
}

ContainerResult<ZipArchive> zip_open(std::span<const std::uint8_t> data,
                                     std::shared_ptr<core::DiagnosticsSink> diagnostics, ZipLimits limits) {
    // Replaced here as well as in the constructor, because the parser below already needs a sink
    // to refer to.
    if (!diagnostics)
        diagnostics = std::make_shared<core::NullDiagnostics>();
    auto entries = parse_central_directory(data, *diagnostics);
    if (!entries.ok())
        return std::move(entries).error().with_context("opening ZIP archive");
    // Must come before the archive is built, which gives out its entries as const only.
    mark_overlapping_entries(data, entries.value());
    return ZipArchive(data, std::move(entries).value(), std::move(diagnostics), limits);
}

const ZipEntry* find_entry(const ZipArchive& archive, std::string_view name) {
    return archive.find_entry(name);
}

const ZipEntry* find_entry_ci(const ZipArchive& archive, std::string_view name) {
    return archive.find_entry_ci(name);
}

ContainerResult<std::vector<std::uint8_t>> read_entry(const ZipArchive& archive, const ZipEntry& entry) {
    return read_counted<std::vector<std::uint8_t>>(archive, entry, &decompress_entry);
}

ContainerResult<std::string> read_entry_text(const ZipArchive& archive, const ZipEntry& entry) {
    ZARN_TRY_ASSIGN(std::string text, read_counted<std::string>(archive, entry, &decompress_entry_text));
    // The check runs on the finished read, so text refused here has already been counted in the
    // archive's total.
    if (auto fault = find_utf8_fault(text))
        return ContainerError::zip(
            core::format("entry '{}' is not valid UTF-8: {}", entry.name, utf8_fault_text(*fault)));
    return text;
}

// Byte 0x80 takes table index 0 and becomes U+00C7. Upper-half characters need two or three bytes
// in UTF-8, so the reserve is only a starting size.
std::string decode_cp437_name(std::span<const std::uint8_t> bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (std::uint8_t byte : bytes)
        core::append_utf8(out, byte < 0x80 ? char32_t(byte) : cp437_upper[byte - 0x80]);
    return out;
}

std::string sanitize_entry_name(std::string_view name, core::DiagnosticsSink& diagnostics) {
    std::string slashed(name);
    for (char& c : slashed)
        if (c == '\\')
            c = '/';
    // Splitting skips empty parts, which also drops every leading "/".
    std::string_view rest = slashed;
    // The parts are views into `slashed`, which must not change or go away until they have been
    // joined.
    std::vector<std::string_view> kept;
    bool traversal = false;
    while (!rest.empty()) {
        std::size_t cut = rest.find('/');
        std::string_view part = rest.substr(0, cut);
        rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
        if (part.empty() || part == ".")
            continue;
        // With nothing kept there is nothing to remove, so the path cannot climb above its root:
        // "a\..\..\b/./c" becomes "b/c". The warning is due even when the path stays inside, as in
        // "a/../b".
        if (part == "..") {
            traversal = true;
            if (!kept.empty())
                kept.pop_back();
            continue;
        }
        kept.push_back(part);
    }
    if (traversal)
        diagnostics.warning(
            core::new_warning("ZipSlipPath", core::format("path traversal in entry name: {}", name)));
    // Reached by "", "/", "." and "a/..", so that a name is never empty.
    if (kept.empty())
        return "_";
    std::string out;
    out.reserve(slashed.size());
    for (std::string_view part : kept) {
        if (!out.empty())
            out += '/';
        out.append(part);
    }
    return out;
}

// Works byte by byte without the locale. The bytes of a multi-byte UTF-8 character lie outside A
// to Z, so such characters stay whole and the length never changes.
std::string ascii_lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

}  // namespace zarn::containers
