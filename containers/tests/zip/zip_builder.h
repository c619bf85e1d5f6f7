// Builds small ZIP archives byte by byte for the reader's tests, with every
// field open to damage: declared sizes, CRC, method, flags, extra field,
// header offsets, ZIP64 end records and trailing bytes.
#pragma once

#include "core/src/inflate.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::containers::testing {

using Bytes = std::vector<std::uint8_t>;

// The length comes from the view, so embedded zero bytes are kept.
inline Bytes to_bytes(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

// build_zip writes the method, flags, CRC and both sizes unchecked into the local header as well
// as the central directory, so a test can make them disagree with the payload but not with each
// other.
struct TestEntry {
    std::string name;  // raw name bytes
    Bytes payload;     // the bytes written after the local header
    std::uint16_t method = 0;
    std::uint16_t flags = 0;
    std::uint32_t crc = 0;
    std::uint32_t compressed_size = 0;    // as written in the central directory
    std::uint32_t uncompressed_size = 0;  // as written in the central directory
    // Goes into the central header only; the local header always declares an extra field of length
    // 0.
    Bytes central_extra;
    // Changes only the offset stated in the central directory; the local header itself stays where
    // it was written.
    std::optional<std::uint32_t> local_header_offset;  // replaces the real offset
};

inline TestEntry stored_entry(std::string name, std::string_view content) {
    Bytes bytes = to_bytes(content);
    auto size = static_cast<std::uint32_t>(bytes.size());
    // The bytes are copied, not moved: braced initialisers run left to right, so a move would hand
    // crc32 an emptied vector.
    return TestEntry{std::move(name), bytes, 0, 0, core::crc32(bytes), size, size, {}, {}};
}

// The CRC and the uncompressed size are taken from the content before packing, as ZIP defines
// them; only the compressed size describes the payload.
inline TestEntry deflated_entry(std::string name, std::span<const std::uint8_t> content) {
    Bytes packed = core::deflate_raw(content, 6).value();
    return TestEntry{std::move(name),
                     packed,
                     8,
                     0,
                     core::crc32(content),
                     static_cast<std::uint32_t>(packed.size()),
                     static_cast<std::uint32_t>(content.size()),
                     {},
                     {}};
}

// Writes the low 16 bits, low byte first, and drops higher bits silently. The wide parameter lets
// sizes be passed without a cast.
inline void put16(Bytes& out, std::uint64_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}
// Low half first, so 0x04034B50 comes out as 50 4B 03 04.
inline void put32(Bytes& out, std::uint64_t value) {
    put16(out, value & 0xFFFF);
    put16(out, (value >> 16) & 0xFFFF);
}
inline void put64(Bytes& out, std::uint64_t value) {
    put32(out, value & 0xFFFFFFFF);
    put32(out, value >> 32);
}

// The end-of-archive records: a plain end record, or a ZIP64 record and
// locator before an end record with saturated fields.
struct TestEnd {
    // With zip64 set, this and the two overrides below land in the ZIP64 record, since the plain
    // end record then holds only saturated values.
    std::optional<std::uint64_t> entry_count;  // replaces the real count
    std::optional<std::uint64_t> directory_size;
    std::optional<std::uint64_t> directory_offset;
    bool zip64 = false;
    std::string comment;
};

// Lays out the local headers with their payloads, then the central directory, then the optional
// ZIP64 pair, and last the end record with its comment. The first loop collects the offsets that
// the second one writes.
inline Bytes build_zip(const std::vector<TestEntry>& entries, const TestEnd& end = {}) {
    Bytes out;
    std::vector<std::uint32_t> offsets;
    for (const TestEntry& e : entries) {
        // Taken before the signature is appended, so it points at the header's first byte.
        offsets.push_back(static_cast<std::uint32_t>(out.size()));
        put32(out, 0x04034B50);
        put16(out, 20);
        put16(out, e.flags);
        put16(out, e.method);
        put32(out, 0);  // time and date
        put32(out, e.crc);
        put32(out, e.compressed_size);
        put32(out, e.uncompressed_size);
        put16(out, e.name.size());
        put16(out, 0);
        out.insert(out.end(), e.name.begin(), e.name.end());
        out.insert(out.end(), e.payload.begin(), e.payload.end());
    }
    const std::uint64_t directory_offset = out.size();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const TestEntry& e = entries[i];
        put32(out, 0x02014B50);
        put16(out, 20);
        put16(out, 20);
        put16(out, e.flags);
        put16(out, e.method);
        put32(out, 0);
        put32(out, e.crc);
        put32(out, e.compressed_size);
        put32(out, e.uncompressed_size);
        put16(out, e.name.size());
        put16(out, e.central_extra.size());
        put16(out, 0);  // comment
        put16(out, 0);
        put16(out, 0);
        put32(out, 0);
        put32(out, e.local_header_offset.value_or(offsets[i]));
        out.insert(out.end(), e.name.begin(), e.name.end());
        out.insert(out.end(), e.central_extra.begin(), e.central_extra.end());
    }
    // Must be measured before any end record is appended, or their bytes would count as directory.
    const std::uint64_t directory_size = out.size() - directory_offset;
    const std::uint64_t count = end.entry_count.value_or(entries.size());
    const std::uint64_t size = end.directory_size.value_or(directory_size);
    const std::uint64_t offset = end.directory_offset.value_or(directory_offset);
    if (end.zip64) {
        // The locator below has to state where the ZIP64 record starts, so its position is kept
        // before writing.
        const std::uint64_t record = out.size();
        put32(out, 0x06064B50);
        // The record's size without its signature and this field: 2 + 2 + 4 + 4 + 4 * 8 = 44
        // bytes.
        put64(out, 44);
        put16(out, 45);
        put16(out, 45);
        put32(out, 0);
        put32(out, 0);
        put64(out, count);
        put64(out, count);
        put64(out, size);
        put64(out, offset);
        put32(out, 0x07064B50);
        put32(out, 0);
        put64(out, record);
        put32(out, 1);
    }
    put32(out, 0x06054B50);
    put16(out, 0);
    put16(out, 0);
    // All ones sends a reader to the ZIP64 record for the real value. Without zip64 the count is
    // cut to 16 bits, so 65536 would be written as 0.
    put16(out, end.zip64 ? 0xFFFF : count);
    put16(out, end.zip64 ? 0xFFFF : count);
    put32(out, end.zip64 ? 0xFFFFFFFF : size);
    put32(out, end.zip64 ? 0xFFFFFFFF : offset);
    put16(out, end.comment.size());
    out.insert(out.end(), end.comment.begin(), end.comment.end());
    return out;
}

}  // namespace zarn::containers::testing
