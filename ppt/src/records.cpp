/*
 * Decodes record headers and steps through the records of a stream without copying their data. A
 * caller reads a container's header, turns it into a data range with ppt_container_bounds, walks
 * that range, and passes each record with the same stream and range to ppt_record_data. Lengths
 * come from the input, so they are cut to the range or stream, and sums are checked before use.
 */
#include "ppt/src/records.h"

#include "core/src/checked.h"
#include "core/src/format.h"
#include "ppt/src/ppt_common.h"

#include <algorithm>
#include <limits>

namespace zarn::ppt {
namespace {

constexpr std::uint64_t max_offset = std::numeric_limits<std::uint64_t>::max();

}  // namespace

core::Result<PptRecordHeader> ppt_read_record_header(std::span<const std::uint8_t> stream, std::uint64_t offset) {
    // This has to come first: it keeps the sum in the next check from wrapping to a small number
    // that would pass.
    if (offset > max_offset - record_header_size)
        return core::Error(core::format("record header offset overflow at {}", offset), core::ErrorKind::Malformed);
    if (offset + record_header_size > stream.size()) {
        const std::uint64_t left = offset < stream.size() ? stream.size() - offset : 0;
        return core::Error(core::format("truncated record header at offset {}: need {} bytes, have {}", offset,
                                        record_header_size, left),
                           core::ErrorKind::Malformed);
    }
    // The eight bytes are known to be present, so these reads can be dereferenced. The low four
    // bits are the version and the upper twelve the instance: 0x001F gives version 15 and instance
    // 1.
    const std::uint16_t version_and_instance = *core::read_u16_at(stream, offset);
    PptRecordHeader header;
    header.rec_ver = std::uint8_t(version_and_instance & 0x0F);
    header.rec_instance = std::uint16_t(version_and_instance >> 4);
    header.rec_type = *core::read_u16_at(stream, offset + 2);
    header.rec_len = *core::read_u32_at(stream, offset + 4);
    return header;
}

core::Result<PptDataRange> ppt_container_bounds(std::span<const std::uint8_t> stream, std::uint64_t offset,
                                                const PptRecordHeader& header) {
    if (header.rec_ver != container_rec_ver)
        return core::Error(core::format("record at offset {} is not a container (rec_ver={})", offset, header.rec_ver),
                           core::ErrorKind::Malformed);
    const std::optional<std::uint64_t> start = core::checked_add(offset, record_header_size);
    if (!start)
        return core::Error(core::format("container data start overflow at offset {}", offset),
                           core::ErrorKind::Malformed);
    const std::optional<std::uint64_t> end = core::checked_add(*start, header.rec_len);
    if (!end)
        return core::Error(
            core::format("container data end overflow at offset {}: rec_len={}", offset, header.rec_len),
            core::ErrorKind::Malformed);
    const std::uint64_t stop = std::min<std::uint64_t>(*end, stream.size());
    // A start equal to the stream size passes and gives an empty range. Anything beyond it must be
    // refused, since `stop` would then lie below `start` and the subtraction would wrap.
    if (*start > stream.size())
        return core::Error(core::format("container data region [{}..{}] out of bounds (data len={})", *start, stop,
                                        stream.size()),
                           core::ErrorKind::Malformed);
    return PptDataRange{*start, stop - *start};
}

core::Result<std::optional<PptWalkRecord>> PptRecordWalk::next() {
    // Testing the length against the header size first keeps the subtraction from wrapping. In a
    // range of 20 bytes, 12 is the last position at which a header still fits.
    if (m_done || m_range.length < record_header_size || m_range.length - record_header_size < m_position) {
        m_done = true;
        return std::optional<PptWalkRecord>();
    }
    const std::optional<std::uint64_t> absolute = core::checked_add(m_range.start, m_position);
    auto header = absolute ? ppt_read_record_header(m_stream, *absolute)
                           : core::Result<PptRecordHeader>(core::Error(
                                 core::format("record header offset overflow at {}", m_position),
                                 core::ErrorKind::Malformed));
    if (!header.ok()) {
        m_done = true;
        return core::Failure{std::move(header).error()};
    }
    // The record's end, relative to the range and in the stream.
    const std::uint64_t end = m_position + record_header_size;
    // The relative end is never larger than this absolute one, so passing the check also means the
    // sum that advances m_position cannot wrap.
    if (!core::checked_add(*absolute + record_header_size, header.value().rec_len)) {
        m_done = true;
        return core::Error(
            core::format("record length overflow at offset {}: rec_len={}", *absolute, header.value().rec_len),
            core::ErrorKind::Malformed);
    }
    PptWalkRecord record{m_position, header.value()};
    // Each step moves at least 8 bytes, even for a rec_len of 0, so the walk always ends. In a
    // 20-byte range, a record at 0 with rec_len 100 moves the position to 20, and the next call
    // reports the end.
    m_position = std::min(end + header.value().rec_len, m_range.length);
    return std::optional<PptWalkRecord>(record);
}

PptRecordWalk ppt_record_walk(std::span<const std::uint8_t> stream, PptDataRange range) { return {stream, range}; }

// The result is a view into `stream`, not a copy, and is valid only as long as those bytes are.
std::span<const std::uint8_t> ppt_record_data(std::span<const std::uint8_t> stream, PptDataRange range,
                                              const PptWalkRecord& record) {
    if (range.start > stream.size() || record.offset > range.length)
        return {};
    const std::uint64_t range_end = range.start + std::min<std::uint64_t>(range.length, stream.size() - range.start);
    if (range_end - range.start - record.offset < record_header_size)
        return {};
    const std::uint64_t start = range.start + record.offset + record_header_size;
    // With a range of 50 bytes starting at 100 in a longer stream, a record at offset 30 has its
    // data at 138; a rec_len of 40 is cut to the 12 bytes before 150.
    const std::uint64_t length = std::min<std::uint64_t>(record.header.rec_len, range_end - start);
    return stream.subspan(start, length);
}

}  // namespace zarn::ppt
