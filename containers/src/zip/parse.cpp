#include "containers/src/zip/parse.h"

#include "containers/src/limits.h"
#include "containers/src/zip/utf8.h"
#include "core/src/byte_reader.h"
#include "core/src/checked.h"
#include "core/src/format.h"

#include <algorithm>
#include <string>
#include <tuple>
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

constexpr std::uint16_t flag_encrypted = 0x0001;
constexpr std::uint16_t flag_data_descriptor = 0x0008;
constexpr std::uint16_t flag_utf8 = 0x0800;
constexpr std::uint16_t zip64_extra_id = 0x0001;
constexpr std::uint32_t saturated_u32 = 0xFFFFFFFF;

// A reader over the whole archive positioned at `position`; one past the end
// leaves it failed.
core::ByteReader reader_at(std::span<const std::uint8_t> data, std::uint64_t position) {
    core::ByteReader in(data);
    in.seek(position);
    return in;
}

// The ZIP64 values, when a locator sits right before the end record.
ContainerResult<void> apply_zip64_end_record(std::span<const std::uint8_t> data, std::uint64_t end_record,
                                             ZipDirectoryLocation& location) {
    if (end_record < zip64_locator_size)
        return {};
    core::ByteReader locator = reader_at(data, end_record - zip64_locator_size);
    const std::uint32_t locator_signature = locator.u32_le();
    locator.skip(4);  // disk holding the record
    const std::uint64_t record = locator.u64_le();
    if (locator_signature != zip64_locator_signature)
        return {};
    core::ByteReader in = reader_at(data, record);
    core::ByteReader fields = in.sub_reader(zip64_end_record_size);
    if (in.failed())
        return ContainerError::zip("ZIP64 EOCD record truncated", record);
    if (fields.u32_le() != zip64_end_record_signature)
        return ContainerError::zip("invalid ZIP64 EOCD signature", record);
    fields.skip(28);  // record size, versions, disk numbers, entries on this disk
    location.entry_count = fields.u64_le();
    location.size = fields.u64_le();
    location.offset = fields.u64_le();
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
        core::ByteReader record = reader_at(data, candidate);
        if (record.u32_le() == end_record_signature) {
            record.skip(16);
            if (record.u16_le() <= record.remaining())
                return candidate;
        }
        if (candidate == lowest)
            break;
    }
    return ContainerError::zip("could not find end of central directory signature").with_context(context);
}

ContainerResult<ZipDirectoryLocation> read_end_record(std::span<const std::uint8_t> data, std::uint64_t end_record,
                                                      core::DiagnosticsSink& diagnostics) {
    core::ByteReader in = reader_at(data, end_record);
    core::ByteReader record = in.sub_reader(end_record_size);
    if (in.failed())
        return ContainerError::zip("could not find end of central directory signature");
    record.skip(10);  // signature and disk numbers
    ZipDirectoryLocation location;
    location.entry_count = record.u16_le();
    location.size = record.u32_le();
    location.offset = record.u32_le();
    const std::uint16_t comment_length = record.u16_le();

    const std::uint64_t record_end = end_record + end_record_size + comment_length;
    if (record_end < data.size()) {
        core::Warning warning = core::new_warning(
            "ZipTrailingData", core::format("{} bytes of trailing data after EOCD", data.size() - record_end));
        warning.offset = record_end;
        diagnostics.warning(std::move(warning));
    }

    if (location.entry_count == 0xFFFF || location.size == saturated_u32 || location.offset == saturated_u32)
        ZARN_TRY(apply_zip64_end_record(data, end_record, location));
    return location;
}

void apply_zip64_extra(std::span<const std::uint8_t> extra, std::uint64_t& uncompressed_size,
                       std::uint64_t& compressed_size, std::uint64_t& local_header_offset) {
    core::ByteReader in(extra);
    while (in.remaining() >= 4) {
        const std::uint16_t id = in.u16_le();
        const std::uint16_t block_size = in.u16_le();
        if (id == zip64_extra_id) {
            // A block shorter than its fields supplies only those that fit.
            core::ByteReader block = in.sub_reader(std::min<std::size_t>(block_size, in.remaining()));
            for (std::uint64_t* field : {&uncompressed_size, &compressed_size, &local_header_offset}) {
                if (*field != saturated_u32)
                    continue;
                const std::uint64_t value = block.u64_le();
                if (block.failed())
                    return;
                *field = value;
            }
            return;
        }
        // A block running past the end fails the reader, which ends the walk.
        in.skip(block_size);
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
    if (location.entry_count > limits::max_zip_entries)
        return ContainerError::resource_limit(core::format("ZIP claims {} entries, exceeds limit of {}",
                                                           location.entry_count, limits::max_zip_entries));

    std::vector<ZipEntry> entries;
    entries.reserve(static_cast<std::size_t>(std::min(location.entry_count, limits::max_zip_entries_reserved)));
    std::unordered_set<std::string> seen;
    // The directory size only bounds the start; the walk reads exactly the
    // claimed number of records, each checked against the data.
    std::uint64_t p = location.offset;
    for (std::uint64_t i = 0; i < location.entry_count; ++i) {
        // `p` may lie past the end after a record whose extra field or
        // comment ran over it; the reader then fails here.
        core::ByteReader in = reader_at(data, p);
        core::ByteReader header = in.sub_reader(central_header_size);
        if (in.failed())
            return ContainerError::zip(core::format("central directory entry {} truncated", i), p);
        if (header.u32_le() != central_header_signature)
            return ContainerError::zip(
                core::format("expected central directory signature at entry {}, got {:02X}{:02X}{:02X}{:02X}", i,
                             data[p], data[p + 1], data[p + 2], data[p + 3]),
                p);
        header.skip(4);  // versions
        const std::uint16_t flags = header.u16_le();
        const std::uint16_t method = header.u16_le();
        header.skip(4);  // time and date
        const std::uint32_t crc = header.u32_le();
        std::uint64_t compressed_size = header.u32_le();
        std::uint64_t uncompressed_size = header.u32_le();
        const std::uint16_t name_length = header.u16_le();
        const std::uint16_t extra_length = header.u16_le();
        const std::uint16_t comment_length = header.u16_le();
        header.skip(8);  // disk number and attributes
        std::uint64_t local_header_offset = header.u32_le();

        std::span<const std::uint8_t> name_bytes = in.bytes(name_length);
        if (in.failed())
            return ContainerError::zip("entry name extends beyond data", p)
                .with_context(core::format("parsing central directory entry {}", i));
        const bool utf8 = (flags & flag_utf8) != 0;
        std::string decoded = utf8 ? utf8_with_replacement(name_bytes) : decode_cp437_name(name_bytes);
        std::string name = sanitize_entry_name(decoded, diagnostics);

        // A damaged extra field is ignored: the 32-bit values then stand.
        std::span<const std::uint8_t> extra = in.bytes(extra_length);
        if (!in.failed())
            apply_zip64_extra(extra, uncompressed_size, compressed_size, local_header_offset);

        if (!seen.insert(name).second)
            diagnostics.warning(core::new_warning("ZipDuplicateEntry", core::format("duplicate entry name: {}", name)));

        entries.push_back(ZipEntry{std::move(name), compressed_size, uncompressed_size, local_header_offset,
                                   zip_method_from_number(method), crc, (flags & flag_data_descriptor) != 0, utf8,
                                   (flags & flag_encrypted) != 0});
        // Cannot wrap: each term is at most 65,535 and p lies inside the data.
        p += central_header_size + name_length + extra_length + comment_length;
    }
    return entries;
}

ContainerResult<std::uint64_t> read_local_header(std::span<const std::uint8_t> data, std::uint64_t offset) {
    core::ByteReader in = reader_at(data, offset);
    core::ByteReader header = in.sub_reader(local_header_size);
    if (in.failed())
        return ContainerError::zip("local header truncated", offset);
    if (header.u32_le() != local_header_signature)
        return ContainerError::zip("invalid local header signature", offset);
    header.skip(22);  // versions, flags, method, time, date, CRC-32 and sizes
    const std::uint16_t name_length = header.u16_le();
    const std::uint16_t extra_length = header.u16_le();
    in.skip(std::size_t(name_length) + extra_length);
    if (in.failed())
        return ContainerError::zip("local header name + extra extends beyond data", offset);
    return in.offset();
}

void mark_overlapping_entries(std::span<const std::uint8_t> data, std::vector<ZipEntry>& entries) {
    struct Extent {
        std::uint64_t start = 0;
        std::uint64_t end = 0;
        std::size_t index = 0;
    };
    std::vector<Extent> extents;
    extents.reserve(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const ZipEntry& entry = entries[i];
        // An unreadable local header still takes its fixed part; reading the
        // entry reports the fault itself.
        auto data_start = read_local_header(data, entry.local_header_offset);
        std::uint64_t end = data_start.ok() ? core::saturating_add(data_start.value(), entry.compressed_size)
                                            : core::saturating_add(entry.local_header_offset, local_header_size);
        extents.push_back({entry.local_header_offset, end, i});
    }
    std::sort(extents.begin(), extents.end(),
              [](const Extent& a, const Extent& b) {
                  return std::tie(a.start, a.end, a.index) < std::tie(b.start, b.end, b.index);
              });
    // One sweep in file order: an entry starting before the furthest end seen
    // so far shares bytes with the entry that reaches there.
    std::uint64_t reach = 0;
    std::size_t owner = 0;
    bool any = false;
    for (const Extent& extent : extents) {
        if (any && extent.start < reach) {
            entries[extent.index].overlapping_entry = owner;
            if (!entries[owner].overlapping_entry)
                entries[owner].overlapping_entry = extent.index;
        }
        if (!any || extent.end > reach) {
            reach = extent.end;
            owner = extent.index;
            any = true;
        }
    }
}

}  // namespace zarn::containers
