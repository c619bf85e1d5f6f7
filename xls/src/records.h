// The record reader of the Workbook stream: cuts the stream into logical
// records, joining the CONTINUE records that extend one, under fixed caps on
// the number of headers and the size of a joined record.
#pragma once

#include "core/src/diagnostics.h"
#include "core/src/result.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace zarn::xls {

inline constexpr std::uint16_t record_continue = 0x003C;

// Headers one pass may read, CONTINUE headers included; past it the pass ends
// with an error, so a stream of empty records cannot keep a pass busy.
inline constexpr std::uint32_t max_records_per_pass = 2'000'000;
// Bytes of one joined record; the CONTINUE records past it are dropped.
inline constexpr std::size_t max_joined_record_bytes = 4'194'304;

// One logical record: the payload of its first header followed by the
// payloads of the CONTINUE records joined to it. A record without CONTINUE
// records is a view of the stream; a joined one owns its bytes, so a record
// moves (the view follows its buffer) but is never copied.
struct XlsRecord {
    XlsRecord() = default;
    XlsRecord(XlsRecord&&) = default;
    XlsRecord& operator=(XlsRecord&&) = default;
    XlsRecord(const XlsRecord&) = delete;
    XlsRecord& operator=(const XlsRecord&) = delete;

    std::uint16_t record_type = 0;
    std::span<const std::uint8_t> data;
    // For each joined CONTINUE header, the length `data` had when it was
    // reached, which is where its payload begins.
    std::vector<std::uint32_t> continue_offsets;
    std::vector<std::uint8_t> joined;  // the bytes `data` views once joined
};

// A cursor for one pass over the stream. The stream is borrowed for the life
// of the pass; the count starts at 0 for every reader.
struct XlsRecordReader {
    XlsRecordReader(std::span<const std::uint8_t> stream, core::DiagnosticsSink& sink, std::size_t position = 0)
        : stream(stream), position(position), sink(&sink) {}

    std::span<const std::uint8_t> stream;
    std::size_t position = 0;  // of the next record header
    std::uint32_t record_count = 0;
    core::DiagnosticsSink* sink;
};

// Reads the next logical record and moves past it and every CONTINUE it
// joined or dropped. The end of the stream is no record; 1 to 3 stray bytes
// at the end are a warning and also no record. A damaged length or
// CONTINUE is a warning with the header's offset, and the record is cut to
// what is there. The only error is the header-count cap.
core::Result<std::optional<XlsRecord>> xls_read_record(XlsRecordReader& reader);

}  // namespace zarn::xls
