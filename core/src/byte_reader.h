// ByteReader: bounds-checked reads of fixed binary layouts from a view of
// bytes. Integers come in little- and big-endian forms; a read that would run
// past the end fails the reader, returns 0 and leaves the position where the
// read began, and every later read fails too. A record is read field by field
// and checked once:
//
//   core::ByteReader in(table);
//   head.units_per_em = in.u16_be();
//   head.index_to_loc_format = in.i16_be();
//   if (in.failed())
//       return FontError::truncated("head", in.offset());
//
// Everything is inline and allocates nothing: a read is one comparison, the
// loads and one pointer step.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace zarn::core {

class ByteReader {
public:
    ByteReader() = default;
    // A reader at offset 0 of `bytes`, which must outlive it.
    explicit ByteReader(std::span<const std::uint8_t> bytes)
        : m_begin(bytes.data()), m_position(bytes.data()), m_end(bytes.data() + bytes.size()), m_size(bytes.size()) {}

    // Length of the whole view.
    std::size_t size() const { return m_size; }
    // Where the next read starts; after a failure, where the failing read began.
    std::size_t offset() const { return std::size_t(m_position - m_begin); }
    // Bytes left to read; 0 once the reader has failed.
    std::size_t remaining() const { return std::size_t(m_end - m_position); }
    bool failed() const { return m_failed; }

    std::uint8_t u8() {
        const std::uint8_t* p = m_position;
        return advance(1) ? p[0] : 0;
    }
    std::int8_t i8() { return std::int8_t(u8()); }

    std::uint16_t u16_le() {
        const std::uint8_t* p = m_position;
        return advance(2) ? std::uint16_t(p[0] | p[1] << 8) : 0;
    }
    std::uint32_t u32_le() {
        const std::uint8_t* p = m_position;
        return advance(4) ? load_u32_le(p) : 0;
    }
    std::uint64_t u64_le() {
        const std::uint8_t* p = m_position;
        return advance(8) ? std::uint64_t(load_u32_le(p)) | std::uint64_t(load_u32_le(p + 4)) << 32 : 0;
    }
    std::uint16_t u16_be() {
        const std::uint8_t* p = m_position;
        return advance(2) ? std::uint16_t(p[0] << 8 | p[1]) : 0;
    }
    std::uint32_t u32_be() {
        const std::uint8_t* p = m_position;
        return advance(4) ? load_u32_be(p) : 0;
    }
    std::uint64_t u64_be() {
        const std::uint8_t* p = m_position;
        return advance(8) ? std::uint64_t(load_u32_be(p)) << 32 | load_u32_be(p + 4) : 0;
    }

    // Two's complement: the unsigned value taken modulo the width.
    std::int16_t i16_le() { return std::int16_t(u16_le()); }
    std::int32_t i32_le() { return std::int32_t(u32_le()); }
    std::int64_t i64_le() { return std::int64_t(u64_le()); }
    std::int16_t i16_be() { return std::int16_t(u16_be()); }
    std::int32_t i32_be() { return std::int32_t(u32_be()); }
    std::int64_t i64_be() { return std::int64_t(u64_be()); }

    // A big-endian unsigned integer `width` bytes wide, for layouts whose
    // field widths are themselves data. Width 0 reads nothing and gives 0; a
    // width above 8 fails the reader.
    std::uint64_t uint_be(std::size_t width) {
        if (width > 8) {
            fail();
            return 0;
        }
        const std::uint8_t* p = m_position;
        if (!advance(width))
            return 0;
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < width; ++i)
            value = value << 8 | p[i];
        return value;
    }

    // Moves on `n` bytes.
    void skip(std::size_t n) { advance(n); }

    // Moves to `offset` from the start of the view; an offset past the end
    // fails. A failed reader stays where it failed.
    void seek(std::size_t offset) {
        if (m_failed)
            return;
        if (offset > m_size) {
            fail();
            return;
        }
        m_position = m_begin + offset;
    }

    // A view of the next `n` bytes; empty when they are not all there.
    std::span<const std::uint8_t> bytes(std::size_t n) {
        const std::uint8_t* p = m_position;
        return advance(n) ? std::span<const std::uint8_t>(p, n) : std::span<const std::uint8_t>();
    }

    // A reader over the next `n` bytes, this one moving past them. When they
    // are not all there, both readers have failed.
    ByteReader sub_reader(std::size_t n) {
        const std::uint8_t* p = m_position;
        if (!advance(n) || m_failed) {
            ByteReader failed;
            failed.m_failed = true;
            return failed;
        }
        return ByteReader(std::span<const std::uint8_t>(p, n));
    }

private:
    static std::uint32_t load_u32_le(const std::uint8_t* p) {
        return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
               std::uint32_t(p[3]) << 24;
    }
    static std::uint32_t load_u32_be(const std::uint8_t* p) {
        return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | std::uint32_t(p[3]);
    }

    // Moves past the next `n` bytes, or fails when they are not all there.
    // `n` is compared with what is left, never added to the position, so no
    // value of `n` can wrap round.
    bool advance(std::size_t n) {
        if (n > remaining()) {
            fail();
            return false;
        }
        m_position += n;
        return true;
    }

    // Leaves nothing to read, so every later read fails on its comparison alone.
    void fail() {
        m_failed = true;
        m_end = m_position;
    }

    const std::uint8_t* m_begin = nullptr;     // the caller's bytes
    const std::uint8_t* m_position = nullptr;
    const std::uint8_t* m_end = nullptr;        // the position itself once failed
    std::size_t m_size = 0;
    bool m_failed = false;
};

// Little-endian integers at `offset` of `bytes`, or nothing when they do not
// fit. Offsets are 64-bit so that sums of file values never wrap.
inline std::optional<std::uint16_t> read_u16_at(std::span<const std::uint8_t> bytes, std::uint64_t offset) {
    if (offset > bytes.size() || bytes.size() - offset < 2)
        return std::nullopt;
    return std::uint16_t(bytes[offset] | bytes[offset + 1] << 8);
}
inline std::optional<std::uint32_t> read_u32_at(std::span<const std::uint8_t> bytes, std::uint64_t offset) {
    if (offset > bytes.size() || bytes.size() - offset < 4)
        return std::nullopt;
    return std::uint32_t(bytes[offset]) | std::uint32_t(bytes[offset + 1]) << 8 |
           std::uint32_t(bytes[offset + 2]) << 16 | std::uint32_t(bytes[offset + 3]) << 24;
}

}  // namespace zarn::core
