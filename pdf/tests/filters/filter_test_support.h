// Fixtures shared by the filter tests: a warning recorder and byte builders.
#pragma once

#include "pdf/src/object/filters/filter_warnings.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zarn::pdf::test {

using Bytes = std::vector<std::uint8_t>;

inline Bytes bytes_of(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

struct RecordingWarnings final : FilterWarnings {
    std::vector<std::pair<FilterWarningKind, std::string>> records;
    void warning(FilterWarningKind kind, std::string message) override {
        records.emplace_back(kind, std::move(message));
    }
    std::vector<std::string> messages() const {
        std::vector<std::string> out;
        for (const auto& record : records)
            out.push_back(record.second);
        return out;
    }
};

// Writes bits least significant first, as DEFLATE and (reversed per code) its
// Huffman codes need; or most significant first, as LZW codes need.
class BitWriter {
public:
    void lsb(std::uint32_t value, int count) {
        for (int i = 0; i < count; ++i)
            put((value >> i) & 1);
    }
    void huffman(std::uint32_t code, int count) {
        for (int i = count - 1; i >= 0; --i)
            put((code >> i) & 1);
    }
    Bytes finish() && { return std::move(m_bytes); }

private:
    void put(std::uint32_t bit) {
        if (m_used == 0)
            m_bytes.push_back(0);
        m_bytes.back() |= static_cast<std::uint8_t>(bit << m_used);
        m_used = (m_used + 1) % 8;
    }
    std::vector<std::uint8_t> m_bytes;
    int m_used = 0;
};

// A zlib stream that inflates to exactly `length` zero bytes in a few bytes
// per 258 of output: one fixed-Huffman block of length-258, distance-1
// matches. Lets a test reach hundreds of megabytes without compressing them.
inline Bytes zero_run_zlib(std::uint64_t length) {
    BitWriter bits;
    bits.lsb(1, 1);  // final block
    bits.lsb(1, 2);  // fixed Huffman codes
    std::uint64_t left = length;
    if (left > 0) {
        bits.huffman(0x30, 8);  // literal 0
        --left;
    }
    for (; left >= 258; left -= 258) {
        bits.huffman(0xC5, 8);  // length 258
        bits.huffman(0, 5);     // distance 1
    }
    for (; left > 0; --left)
        bits.huffman(0x30, 8);
    bits.huffman(0, 7);  // end of block
    Bytes out{0x78, 0x01};
    Bytes body = std::move(bits).finish();
    out.insert(out.end(), body.begin(), body.end());
    // Adler-32 of zeros: the low sum stays 1, the high sum counts the bytes.
    std::uint32_t adler = (static_cast<std::uint32_t>(length % 65521) << 16) | 1;
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(adler >> shift));
    return out;
}

// LZW codes of the given widths, most significant bit first.
inline Bytes lzw_codes(const std::vector<std::pair<std::uint32_t, int>>& codes) {
    Bytes out;
    std::uint64_t buffer = 0;
    int count = 0;
    for (auto [code, width] : codes) {
        buffer = (buffer << width) | code;
        count += width;
        while (count >= 8) {
            count -= 8;
            out.push_back(static_cast<std::uint8_t>(buffer >> count));
        }
    }
    if (count > 0)
        out.push_back(static_cast<std::uint8_t>(buffer << (8 - count)));
    return out;
}

}  // namespace zarn::pdf::test
