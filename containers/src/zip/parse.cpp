#include "containers/src/zip/parse.h"

#include "containers/src/zip/utf8.h"
#include "core/src/checked.h"
#include "core/src/format.h"

#include <algorithm>
#include <string>
#include <unordered_set>

namespace zarn::containers {
namespace {

constexpr std::uint32_t end_record_signature = 0x06054B50;
constexpr std::uint32_t zip64_locator_signature = 0x07064B50;
constexpr std::uint32_t zip64_end_record_signature = 0x06064B50;
constexpr std::uint32_t central_header_signature = 0x02014B50;
constexpr std::uint32_t local_header_signature = 0x04034B50;

constexpr std::uint64_t end_record_size = 22;
constexpr std::uint64_t zip64_locator_size = 20;
constexpr std::uint64_t zip64_end_record_size = 56;
constexpr std::uint64_t central_header_size = 46;
constexpr std::uint64_t local_header_size = 30;
// The end record's comment is at most 65,535 bytes long, so the record
// starts within the last 65,557 bytes; one more position costs nothing.
constexpr std::uint64_t end_record_search_span = 65'558;

constexpr std::uint16_t flag_data_descriptor = 0x0008;
constexpr std::uint16_t flag_utf8 = 0x0800;
constexpr std::uint16_t zip64_extra_id = 0x0001;
constexpr std::uint32_t saturated_u32 = 0xFFFFFFFF;

// Whether `length` bytes from `position` lie inside `data`; a sum that would
// wrap does not fit.
bool fits(std::span<const std::uint8_t> data, std::uint64_t position, std::uint64_t length) {
    return position <= data.size() && length <= data.size() - position;
}

// Little-endian reads; callers have checked the bytes with fits().
std::uint16_t u16_at(std::span<const std::uint8_t> data, std::uint64_t position) {
    return static_cast<std::uint16_t>(data[position] | (data[position + 1] << 8));
}

std::uint32_t u32_at(std::span<const std::uint8_t> data, std::uint64_t position) {
    return static_cast<std::uint32_t>(data[position]) | (static_cast<std::uint32_t>(data[position + 1]) << 8) |
           (static_cast<std::uint32_t>(data[position + 2]) << 16) |
           (static_cast<std::uint32_t>(data[position + 3]) << 24);
}

std::uint64_t u64_at(std::span<const std::uint8_t> data, std::uint64_t position) {
    return static_cast<std::uint64_t>(u32_at(data, position)) |
           (static_cast<std::uint64_t>(u32_at(data, position + 4)) << 32);
}

// The ZIP64 values, when a locator sits right before the end record.
ContainerResult<void> apply_zip64_end_record(std::span<const std::uint8_t> data, std::uint64_t end_record,
                                             ZipDirectoryLocation& location) {
    if (end_record < zip64_locator_size)
        return {};
    std::uint64_t locator = end_record - zip64_locator_size;
    if (u32_at(data, locator) != zip64_locator_signature)
        return {};
    std::uint64_t record = u64_at(data, locator + 8);
    if (!fits(data, record, zip64_end_record_size))
        return ContainerError::zip("ZIP64 EOCD record truncated", record);
    if (u32_at(data, record) != zip64_end_record_signature)
        return ContainerError::zip("invalid ZIP64 EOCD signature", record);
    location.entry_count = u64_at(data, record + 32);
    location.size = u64_at(data, record + 40);
    location.offset = u64_at(data, record + 48);
    return {};
}

}  // namespace

ContainerResult<std::uint64_t> find_end_record(std::span<const std::uint8_t> data) {
    constexpr const char* context = "scanning for end of central directory";
    if (data.size() < end_record_size)
        return ContainerError::zip("data too small to be a ZIP archive").with_context(context);
    const std::uint64_t length = data.size();
    const std::uint64_t lowest = length > end_record_search_span ? length - end_record_search_span : 0;
    for (std::uint64_t candidate = length - end_record_size;; --candidate) {
        // A signature whose comment would run past the end is a stray match
        // (inside compressed data or a comment); keep looking further down.
        if (u32_at(data, candidate) == end_record_signature &&
            u16_at(data, candidate + 20) <= length - candidate - end_record_size)
            return candidate;
        if (candidate == lowest)
            break;
    }
    return ContainerError::zip("could not find end of central directory signature").with_context(context);
}

ContainerResult<ZipDirectoryLocation> read_end_record(std::span<const std::uint8_t> data, std::uint64_t end_record,
                                                      core::DiagnosticsSink& diagnostics) {
    if (!fits(data, end_record, end_record_size))
        return ContainerError::zip("could not find end of central directory signature");
    const std::uint64_t record_end = end_record + end_record_size + u16_at(data, end_record + 20);
    if (record_end < data.size()) {
        core::Warning warning = core::new_warning(
            "ZipTrailingData", core::format("{} bytes of trailing data after EOCD", data.size() - record_end));
        warning.offset = record_end;
        diagnostics.warning(std::move(warning));
    }

    ZipDirectoryLocation location;
    location.entry_count = u16_at(data, end_record + 10);
    location.size = u32_at(data, end_record + 12);
    location.offset = u32_at(data, end_record + 16);
    if (location.entry_count == 0xFFFF || location.size == saturated_u32 || location.offset == saturated_u32)
        ZARN_TRY(apply_zip64_end_record(data, end_record, location));
    return location;
}

void apply_zip64_extra(std::span<const std::uint8_t> extra, std::uint64_t& uncompressed_size,
                       std::uint64_t& compressed_size, std::uint64_t& local_header_offset) {
    const std::uint64_t length = extra.size();
    std::uint64_t i = 4;
    while (i <= length) {
        std::uint16_t id = u16_at(extra, i - 4);
        std::uint64_t block_end = i + u16_at(extra, i - 2);
        if (id == zip64_extra_id) {
            // A block shorter than its fields supplies only those that fit.
            const std::uint64_t end = std::min(length, block_end);
            for (std::uint64_t* field : {&uncompressed_size, &compressed_size, &local_header_offset}) {
                if (*field != saturated_u32 || i + 8 > end)
                    continue;
                *field = u64_at(extra, i);
                i += 8;
            }
            return;
        }
        // Progress is guaranteed: each step moves at least four bytes on.
        i = block_end + 4;
    }
}

ContainerResult<std::vector<ZipEntry>> parse_central_directory(std::span<const std::uint8_t> data,
                                                               core::DiagnosticsSink& diagnostics) {
    ZARN_TRY_ASSIGN(std::uint64_t end_record, find_end_record(data));
    ZARN_TRY_ASSIGN(ZipDirectoryLocation location, read_end_record(data, end_record, diagnostics));

    auto directory_end = core::checked_add(location.offset, location.size);
    if (!directory_end)
        return ContainerError::zip("central directory offset + size overflow");
    if (*directory_end > data.size())
        return ContainerError::zip(core::format("central directory extends beyond archive (offset {} + size {} > {})",
                                                location.offset, location.size, data.size()),
                                   location.offset);
    if (location.entry_count > zip_limits::max_entries)
        return ContainerError::resource_limit(core::format("ZIP claims {} entries, exceeds limit of {}",
                                                           location.entry_count, zip_limits::max_entries));

    std::vector<ZipEntry> entries;
    entries.reserve(static_cast<std::size_t>(std::min(location.entry_count, zip_limits::max_entries_reserved)));
    std::unordered_set<std::string> seen;
    // The directory size only bounds the start; the walk reads exactly the
    // claimed number of records, each checked against the data.
    std::uint64_t p = location.offset;
    for (std::uint64_t i = 0; i < location.entry_count; ++i) {
        if (!fits(data, p, central_header_size))
            return ContainerError::zip(core::format("central directory entry {} truncated", i), p);
        if (u32_at(data, p) != central_header_signature)
            return ContainerError::zip(
                core::format("expected central directory signature at entry {}, got {:02X}{:02X}{:02X}{:02X}", i,
                             data[p], data[p + 1], data[p + 2], data[p + 3]),
                p);
        const std::uint16_t flags = u16_at(data, p + 8);
        const std::uint16_t method = u16_at(data, p + 10);
        const std::uint32_t crc = u32_at(data, p + 16);
        std::uint64_t compressed_size = u32_at(data, p + 20);
        std::uint64_t uncompressed_size = u32_at(data, p + 24);
        const std::uint64_t name_length = u16_at(data, p + 28);
        const std::uint64_t extra_length = u16_at(data, p + 30);
        const std::uint64_t comment_length = u16_at(data, p + 32);
        std::uint64_t local_header_offset = u32_at(data, p + 42);

        const std::uint64_t name_start = p + central_header_size;
        if (!fits(data, name_start, name_length))
            return ContainerError::zip("entry name extends beyond data", p)
                .with_context(core::format("parsing central directory entry {}", i));
        auto name_bytes = data.subspan(name_start, name_length);
        const bool utf8 = (flags & flag_utf8) != 0;
        std::string decoded = utf8 ? utf8_with_replacement(name_bytes) : decode_cp437_name(name_bytes);
        std::string name = sanitize_entry_name(decoded, diagnostics);

        const std::uint64_t extra_start = name_start + name_length;
        // A damaged extra field is ignored: the 32-bit values then stand.
        if (fits(data, extra_start, extra_length))
            apply_zip64_extra(data.subspan(extra_start, extra_length), uncompressed_size, compressed_size,
                              local_header_offset);

        if (!seen.insert(name).second)
            diagnostics.warning(core::new_warning("ZipDuplicateEntry", core::format("duplicate entry name: {}", name)));

        entries.push_back(ZipEntry{std::move(name), compressed_size, uncompressed_size, local_header_offset,
                                   zip_method_from_number(method), crc, (flags & flag_data_descriptor) != 0, utf8});
        // Cannot wrap: each term is at most 65,535 and p lies inside the data.
        p = extra_start + extra_length + comment_length;
    }
    return entries;
}

ContainerResult<std::uint64_t> read_local_header(std::span<const std::uint8_t> data, std::uint64_t offset) {
    if (!fits(data, offset, local_header_size))
        return ContainerError::zip("local header truncated", offset);
    if (u32_at(data, offset) != local_header_signature)
        return ContainerError::zip("invalid local header signature", offset);
    const std::uint64_t data_start = offset + local_header_size + u16_at(data, offset + 26) + u16_at(data, offset + 28);
    if (data_start > data.size())
        return ContainerError::zip("local header name + extra extends beyond data", offset);
    return data_start;
}

}  // namespace zarn::containers
