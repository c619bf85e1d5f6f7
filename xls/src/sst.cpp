#include "xls/src/sst.h"

#include "xls/src/xls_common.h"

#include "core/src/format.h"
#include "core/src/unicode.h"

#include <algorithm>
#include <optional>

namespace zarn::xls {
namespace {

// The list is reserved for at most this many strings up front; a larger
// claimed count grows it only as strings actually arrive.
constexpr std::size_t sst_initial_reserve = 65'536;

constexpr std::uint8_t flag_high_byte = 0x01;
constexpr std::uint8_t flag_ext_st = 0x04;
constexpr std::uint8_t flag_rich_st = 0x08;

// A forward read position over the record payloads. Between calls it lies
// inside a non-empty segment, or at the end of the last one, so that a
// position on the first byte of a CONTINUE payload is always seen as such.
class SegmentCursor {
public:
    explicit SegmentCursor(std::span<const std::span<const std::uint8_t>> segments) : m_segments(segments) {
        for (std::span<const std::uint8_t> segment : segments)
            m_remaining += segment.size();
        settle();
    }

    std::size_t remaining() const { return m_remaining; }

    // Whether the position is the first byte of a CONTINUE payload.
    bool at_continue_start() const { return m_segment > 0 && m_offset == 0; }

    // What is left of the current record payload.
    std::span<const std::uint8_t> rest_of_segment() const { return m_segments[m_segment].subspan(m_offset); }

    // Fixed-width fields ignore record boundaries. The caller has checked
    // that `width` bytes remain.
    std::uint32_t take_le(int width) {
        std::uint32_t value = 0;
        for (int index = 0; index < width; ++index)
            value |= std::uint32_t(take_byte()) << (8 * index);
        return value;
    }

    std::uint8_t take_byte() {
        const std::uint8_t byte = m_segments[m_segment][m_offset];
        advance_in_segment(1);
        return byte;
    }

    // `count` is at most the size of rest_of_segment().
    void advance_in_segment(std::size_t count) {
        m_offset += count;
        m_remaining -= count;
        settle();
    }

    // Skips bytes across boundaries, stopping at the end of the payload.
    void skip(std::uint64_t count) {
        while (count > 0 && m_remaining > 0) {
            const std::size_t step = std::size_t(std::min<std::uint64_t>(count, rest_of_segment().size()));
            advance_in_segment(step);
            count -= step;
        }
    }

private:
    void settle() {
        while (m_segment + 1 < m_segments.size() && m_offset == m_segments[m_segment].size()) {
            ++m_segment;
            m_offset = 0;
        }
    }

    std::span<const std::span<const std::uint8_t>> m_segments;
    std::size_t m_segment = 0;
    std::size_t m_offset = 0;
    std::size_t m_remaining = 0;
};

void append_latin1(std::string& out, std::span<const std::uint8_t> bytes) {
    for (std::uint8_t byte : bytes) {
        if (byte < 0x80) {
            out += char(byte);
        } else {
            out += char(0xC0 | (byte >> 6));
            out += char(0x80 | (byte & 0x3F));
        }
    }
}

// Unit by unit: a surrogate, paired or not, becomes U+FFFD.
void append_utf16le(std::string& out, std::span<const std::uint8_t> bytes) {
    for (std::size_t index = 0; index + 1 < bytes.size(); index += 2)
        core::append_utf8(out, char32_t(bytes[index] | (bytes[index + 1] << 8)));
}

using Failure = std::optional<std::string>;

// Appends `cch` characters to `out`. Where a CONTINUE record cuts them, its
// payload starts with a flags byte that sets the width of what follows,
// which may switch between 8-bit and UTF-16. That holds also when the cut
// falls right after the string's header, before its first character:
// writers put the flags byte there too.
Failure read_characters(SegmentCursor& in, std::uint32_t cch, bool high_byte, std::string& out) {
    std::uint32_t read = 0;
    while (read < cch) {
        if (in.at_continue_start()) {
            if (in.remaining() == 0)
                return "unexpected end of SST data";
            high_byte = (in.take_byte() & flag_high_byte) != 0;
            continue;
        }
        const std::span<const std::uint8_t> rest = in.rest_of_segment();
        const std::size_t available = high_byte ? rest.size() / 2 : rest.size();
        const std::uint32_t count = std::uint32_t(std::min<std::size_t>(available, cch - read));
        // An odd byte before a boundary in UTF-16 text, or the end of the
        // payload, leaves nothing to read.
        if (count == 0)
            return core::format("SST string truncated: read {} of {} chars", read, cch);
        const std::size_t bytes = high_byte ? std::size_t(count) * 2 : count;
        if (bytes > rest.size()) {
            return core::format(high_byte ? "SST string truncated reading UTF-16: read {} of {}"
                                          : "SST string truncated reading compressed: read {} of {}",
                                read, cch);
        }
        if (high_byte)
            append_utf16le(out, rest.first(bytes));
        else
            append_latin1(out, rest.first(bytes));
        in.advance_in_segment(bytes);
        read += count;
    }
    return std::nullopt;
}

// One string: header, characters, then the runs and extended data, which
// are skipped as plain bytes wherever the boundaries fall.
Failure read_string(SegmentCursor& in, std::string& out, core::DiagnosticsSink& sink) {
    if (in.remaining() < 2)
        return "unexpected end of SST data reading u16";
    std::uint32_t cch = in.take_le(2);
    if (cch >= 0x8000) {
        sink.warning(xls_warning("sst_string_length_exceeded",
                                 core::format("SST string claims {} chars, capping at {}", cch, sst_max_chars)));
        cch = sst_max_chars;
    }
    if (in.remaining() < 1)
        return "unexpected end of SST data";
    const std::uint8_t flags = in.take_byte();
    std::uint32_t run_count = 0;
    std::uint32_t ext_size = 0;
    if (flags & flag_rich_st) {
        if (in.remaining() < 2)
            return "unexpected end of SST data reading u16";
        run_count = in.take_le(2);
    }
    if (flags & flag_ext_st) {
        if (in.remaining() < 4)
            return "unexpected end of SST data reading u32";
        ext_size = in.take_le(4);
    }
    if (cch > 0) {
        if (Failure failure = read_characters(in, cch, (flags & flag_high_byte) != 0, out))
            return failure;
    }
    in.skip(std::uint64_t(run_count) * 4);
    in.skip(ext_size);
    return std::nullopt;
}

}  // namespace

core::Result<XlsSharedStrings> xls_read_sst(std::span<const std::span<const std::uint8_t>> segments,
                                            core::DiagnosticsSink& sink) {
    SegmentCursor in(segments);
    if (in.remaining() < 8)
        return core::Error("SST record too short (need at least 8 bytes)");
    in.take_le(4);  // cstTotal counts every use of a string; only the unique ones are stored
    std::uint32_t count = in.take_le(4);
    if (count > sst_max_strings) {
        sink.warning(xls_warning("sst_too_large",
                                 core::format("SST claims {} unique strings, capping at {}", count, sst_max_strings)));
        count = sst_max_strings;
    }

    XlsSharedStrings table;
    table.ends.reserve(std::min<std::size_t>(count, sst_initial_reserve));
    // Most text takes about as many bytes decoded as it did in the records.
    table.text.reserve(in.remaining());
    for (std::uint32_t index = 0; index < count; ++index) {
        if (Failure failure = read_string(in, table.text, sink)) {
            sink.warning(xls_warning("sst_string_truncated",
                                     core::format("SST string {} truncated: {}", index, *failure)));
            table.text.resize(table.ends.empty() ? 0 : table.ends.back());
            break;
        }
        table.ends.push_back(table.text.size());
    }
    return table;
}

}  // namespace zarn::xls
