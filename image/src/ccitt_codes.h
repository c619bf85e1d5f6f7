// The code words of facsimile coding: the run-length codes of T.4 Tables 2
// and 3 (terminating, make-up, extended make-up, EOL) and the
// two-dimensional mode codes of T.4 Table 4, read from an MSB-first bit
// stream through lookup tables.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace zarn::image {

// MSB-first bits of a byte span; every bit past the end reads as 0. The
// accumulator holds at least 32 valid bits after refill(), so a code of up to
// 13 bits can be peeked without a bounds check.
class BitReader {
public:
    explicit BitReader(std::span<const std::uint8_t> data)
        : m_next(data.data()), m_end(data.data() + data.size()) {}

    void refill() {
        if (m_count >= 32)
            return;
        if (m_end - m_next >= 8) {
            std::uint64_t word = 0;
            for (int i = 0; i < 8; ++i)
                word = (word << 8) | m_next[i];
            // The low bits past the whole bytes counted here are loaded again,
            // to the same positions, by the next refill.
            m_bits |= word >> m_count;
            int bytes = (63 - m_count) >> 3;
            m_next += bytes;
            m_count += bytes * 8;
            return;
        }
        while (m_count <= 56 && m_next != m_end) {
            m_bits |= std::uint64_t{*m_next++} << (56 - m_count);
            m_count += 8;
        }
        // Past the end the stream is all zero bits, which the shifts supply.
        if (m_next == m_end)
            m_count = 64;
    }

    // The next `n` bits (1 to 32) as an integer, first bit highest.
    std::uint32_t peek(unsigned n) const { return static_cast<std::uint32_t>(m_bits >> (64 - n)); }

    void skip(unsigned n) {
        m_bits <<= n;
        m_count -= static_cast<int>(n);
    }

private:
    const std::uint8_t* m_next;
    const std::uint8_t* m_end;
    std::uint64_t m_bits = 0;
    int m_count = 0;
};

// Run-length lookup: indexed by the next 13 bits, an entry holds
// (value << 4) | code length. Length 0 marks bits that start no code; the
// value eol_value marks EOL. Values below 64 end a run, larger ones are
// make-up codes that another code follows.
inline constexpr unsigned run_peek_bits = 13;
inline constexpr std::uint16_t eol_value = 0xFFF;
using RunTable = std::array<std::uint16_t, 1u << run_peek_bits>;
extern const RunTable white_run_table;
extern const RunTable black_run_table;

enum class RunStatus : std::uint8_t {
    Run,      // `length` holds the run: any make-up codes plus the terminating code
    Eol,      // an EOL code; a make-up sum read before it is dropped
    Invalid,  // the next bits start no code of this colour
};

struct RunRead {
    RunStatus status;
    std::uint32_t length;
};

inline RunRead read_run(BitReader& in, const RunTable& table) {
    std::uint32_t sum = 0;
    for (;;) {
        in.refill();
        std::uint16_t entry = table[in.peek(run_peek_bits)];
        unsigned length = entry & 15u;
        if (length == 0)
            return {RunStatus::Invalid, 0};
        in.skip(length);
        std::uint32_t value = entry >> 4;
        if (value == eol_value)
            return {RunStatus::Eol, 0};
        // Held at the largest value: runs are cut to the row anyway, and a
        // long chain of make-up codes must not wrap around.
        sum = value > UINT32_MAX - sum ? UINT32_MAX : sum + value;
        if (value < 64)
            return {RunStatus::Run, sum};
    }
}

// Consumes an EOL when the next 12 bits are exactly one; fill bits before it
// are not skipped.
inline bool skip_eol(BitReader& in) {
    in.refill();
    if (in.peek(12) != 1)
        return false;
    in.skip(12);
    return true;
}

inline RunRead read_white_run(BitReader& in) { return read_run(in, white_run_table); }
inline RunRead read_black_run(BitReader& in) { return read_run(in, black_run_table); }

// Two-dimensional mode codes. Vertical modes are numbered by their offset
// a1 - b1 plus 3, so VL3..VR3 are 0..6.
enum class ModeCode : std::uint8_t {
    VerticalL3,
    VerticalL2,
    VerticalL1,
    Vertical0,
    VerticalR1,
    VerticalR2,
    VerticalR3,
    Pass,
    Horizontal,
    Eol,
    Invalid,  // the uncompressed-mode extension, or bits that start no code
};

struct ModeRead {
    ModeCode mode;
    std::uint8_t length;
};

// Indexed by the next 7 bits; 0000000 is only a candidate EOL, which
// read_mode confirms with 12 bits.
inline constexpr unsigned mode_peek_bits = 7;
extern const std::array<ModeRead, 1u << mode_peek_bits> mode_table;

inline ModeCode read_mode(BitReader& in) {
    in.refill();
    ModeRead read = mode_table[in.peek(mode_peek_bits)];
    if (read.mode == ModeCode::Eol && in.peek(12) != 1)
        return ModeCode::Invalid;
    in.skip(read.length);
    return read.mode;
}

}  // namespace zarn::image
