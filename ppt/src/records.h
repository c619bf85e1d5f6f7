// The record layer of the "PowerPoint Document" stream: the 8-byte record
// header, the record types the reader knows, the data range of a container
// and the walk over the records inside a data range. Records are decoded in
// place from the stream; every offset sum is checked for 64-bit overflow.
#pragma once

#include "core/src/result.h"

#include <cstdint>
#include <optional>
#include <span>

namespace zarn::ppt {

inline constexpr std::uint16_t record_document = 0x03E8;
inline constexpr std::uint16_t record_document_atom = 0x03E9;
inline constexpr std::uint16_t record_notes = 0x03F0;
inline constexpr std::uint16_t record_notes_atom = 0x03F1;
inline constexpr std::uint16_t record_slide_persist_atom = 0x03F3;
inline constexpr std::uint16_t record_text_header_atom = 0x0F9F;
inline constexpr std::uint16_t record_text_chars_atom = 0x0FA0;
inline constexpr std::uint16_t record_style_text_prop_atom = 0x0FA1;
inline constexpr std::uint16_t record_text_bytes_atom = 0x0FA8;
inline constexpr std::uint16_t record_slide_list_with_text = 0x0FF0;
inline constexpr std::uint16_t record_user_edit_atom = 0x0FF5;
inline constexpr std::uint16_t record_current_user_atom = 0x0FF6;
inline constexpr std::uint16_t record_persist_directory_atom = 0x1772;

inline constexpr std::uint64_t record_header_size = 8;
// The rec_ver of a container, whose data is itself a sequence of records.
inline constexpr std::uint8_t container_rec_ver = 0xF;

struct PptRecordHeader {
    std::uint8_t rec_ver = 0;        // 0..15
    std::uint16_t rec_instance = 0;  // 0..4095
    std::uint16_t rec_type = 0;
    std::uint32_t rec_len = 0;
    bool operator==(const PptRecordHeader&) const = default;
};

// A range of stream bytes: the data of a container, or a whole stream.
struct PptDataRange {
    std::uint64_t start = 0;
    std::uint64_t length = 0;
    bool operator==(const PptDataRange&) const = default;
};

// The header at `offset`; fails when its 8 bytes are not all in the stream.
core::Result<PptRecordHeader> ppt_read_record_header(std::span<const std::uint8_t> stream, std::uint64_t offset);

// The data range of the container whose header, read at `offset`, is
// `header`: from just after the header to its end or the end of the stream,
// whichever comes first. Fails for a record that is no container, for a
// sum that overflows, and for data that starts past the stream.
core::Result<PptDataRange> ppt_container_bounds(std::span<const std::uint8_t> stream, std::uint64_t offset,
                                                const PptRecordHeader& header);

// One record met by a walk: its offset relative to the walked range.
struct PptWalkRecord {
    std::uint64_t offset = 0;
    PptRecordHeader header;
};

// A walk over the records of a data range, in stream order. After a record
// the walk goes on at its end or the range's end, whichever comes first, and
// it ends when fewer than 8 bytes remain. A record reaching past the range is
// still given, its data cut at the range's end (ppt_record_data).
class PptRecordWalk {
public:
    PptRecordWalk(std::span<const std::uint8_t> stream, PptDataRange range) : m_stream(stream), m_range(range) {}

    // The next record, none at the end. A record whose end overflows, or a
    // header the stream does not hold, is an error and ends the walk.
    core::Result<std::optional<PptWalkRecord>> next();

private:
    std::span<const std::uint8_t> m_stream;
    PptDataRange m_range;
    std::uint64_t m_position = 0;  // relative to the range
    bool m_done = false;
};

PptRecordWalk ppt_record_walk(std::span<const std::uint8_t> stream, PptDataRange range);

// The data of a walked record that lies inside both the range and the
// stream.
std::span<const std::uint8_t> ppt_record_data(std::span<const std::uint8_t> stream, PptDataRange range,
                                              const PptWalkRecord& record);

}  // namespace zarn::ppt
