/*
 * Each call turns the bytes at the reader's position into one logical record; that position and
 * the header count are all that carries over between calls. A record with no CONTINUE header
 * behind it goes out as a view of the stream. Otherwise one walk over the chain sizes the buffer
 * and a second one fills it, so both must apply the same cap test. Damage is reported to the sink
 * and reading goes on with the bytes that are there.
 */
#include "xls/src/records.h"

#include "core/src/format.h"
#include "xls/src/xls_common.h"

#include <algorithm>

namespace zarn::xls {
namespace {

constexpr std::size_t header_size = 4;

// The position must not lie past the end, or the unsigned subtraction wraps; callers cut each
// length to the bytes left before adding it.
bool continue_header_at(std::span<const std::uint8_t> stream, std::size_t position) {
    return stream.size() - position >= header_size && u16_at(stream, position) == record_continue;
}

core::Result<void> count_header(XlsRecordReader& reader) {
    // Counts before comparing, so header 2,000,000 still passes and the next one fails.
    if (++reader.record_count > max_records_per_pass)
        return core::Error(core::format("exceeded maximum record count ({})", max_records_per_pass),
                           core::ErrorKind::ResourceLimit);
    return {};
}

// The bytes the record will hold once joined, so that its payload is copied
// once; stops where joining would stop at the size cap.
std::size_t joined_size(std::span<const std::uint8_t> stream, std::size_t position, std::size_t first) {
    std::size_t total = first;
    while (continue_header_at(stream, position)) {
        const std::size_t length = u16_at(stream, position + 2);
        // Tests the claimed length but adds only the bytes present: a piece claiming 100 with 40
        // left adds 40.
        if (total + length > max_joined_record_bytes)
            break;
        position += header_size;
        const std::size_t taken = std::min(length, stream.size() - position);
        total += taken;
        position += taken;
    }
    return total;
}

}  // namespace

core::Result<std::optional<XlsRecord>> xls_read_record(XlsRecordReader& reader) {
    const std::span<const std::uint8_t> stream = reader.stream;
    const std::size_t start = reader.position;
    const std::size_t size = stream.size();
    // The first test keeps size - start from wrapping. The position does not move here, so calling
    // again ends the same way.
    if (start >= size || size - start < header_size) {
        if (start < size)
            reader.sink->warning(xls_warning(
                "truncated_record_header",
                core::format("truncated record header at offset {} ({} bytes remaining, need {})", start,
                             size - start, header_size),
                start));
        return std::optional<XlsRecord>();
    }

    XlsRecord record;
    record.record_type = u16_at(stream, start);
    std::size_t length = u16_at(stream, start + 2);
    reader.position = start + header_size;
    ZARN_TRY(count_header(reader));

    const std::size_t remaining = size - reader.position;
    // A length of 100 with 60 bytes left gives a 60-byte view and puts the position at the end,
    // where no CONTINUE can follow.
    if (length > remaining) {
        reader.sink->warning(xls_warning("record_length_exceeds_data",
                                         core::format("record type {} at offset {} has length {} but only {} bytes remain",
                                                      record_type_hex(record.record_type), start, length, remaining),
                                         start));
        length = remaining;
    }
    record.data = stream.subspan(reader.position, length);
    reader.position += length;
    if (!continue_header_at(stream, reader.position))
        return std::optional<XlsRecord>(std::move(record));

    // Joined records are rare (shared strings, long formulas and drawings):
    // only they copy their payload.
    std::vector<std::uint8_t>& joined = record.joined;
    joined.reserve(joined_size(stream, reader.position, length));
    joined.assign(record.data.begin(), record.data.end());
    while (continue_header_at(stream, reader.position)) {
        const std::size_t header = reader.position;
        std::size_t piece = u16_at(stream, header + 2);
        reader.position += header_size;
        ZARN_TRY(count_header(reader));
        // Taken before the piece is appended: a first payload of 8000 bytes gives 8000 for the
        // first piece. An empty piece makes the next offset repeat.
        record.continue_offsets.push_back(std::uint32_t(joined.size()));

        const std::size_t left = size - reader.position;
        if (joined.size() + piece > max_joined_record_bytes) {
            reader.sink->warning(xls_warning("record_size_exceeded",
                                             core::format("reassembled record type {} exceeds {} bytes, truncating",
                                                          record_type_hex(record.record_type), max_joined_record_bytes),
                                             header));
            // Drop this piece and the rest of the chain: a part of a record
            // cut in the middle cannot be read as a record of its own.
            reader.position += std::min(piece, left);
            while (continue_header_at(stream, reader.position)) {
                reader.position += header_size;
                // The position is already past this header, so its length field is the two bytes
                // just behind.
                reader.position += std::min<std::size_t>(u16_at(stream, reader.position - 2), size - reader.position);
            }
            break;
        }
        if (piece > left) {
            reader.sink->warning(
                xls_warning("continue_truncated",
                            core::format("CONTINUE record truncated: expected {} bytes, have {}", piece, left), header));
            piece = left;
        }
        joined.insert(joined.end(), stream.begin() + reader.position, stream.begin() + reader.position + piece);
        reader.position += piece;
    }
    // Until here the view still points into the stream. It is set after the last insert, since a
    // buffer that grew would leave it dangling; moving the vector keeps the buffer.
    record.data = joined;
    return std::optional<XlsRecord>(std::move(record));
}

}  // namespace zarn::xls
