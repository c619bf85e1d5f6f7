#include "core/src/inflate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

namespace zarn::core {
namespace inflate_test {

using Bytes = std::vector<std::uint8_t>;

Bytes bytes_of(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

// Bytes that compress poorly, so the compressed form spans several input pieces.
Bytes noise(std::size_t length) {
    Bytes out(length);
    std::uint32_t state = 12345;
    for (auto& byte : out) {
        state = state * 1103515245u + 12345u;
        byte = static_cast<std::uint8_t>(state >> 24);
    }
    return out;
}

// Bytes that compress well but are not all alike, so every output piece has
// to land in its own place.
Bytes cycle(std::size_t length) {
    Bytes out(length);
    for (std::size_t i = 0; i < length; ++i)
        out[i] = static_cast<std::uint8_t>(i % 251);
    return out;
}

Bytes compress(const Bytes& plain, DeflateWrapper wrapper, int level = 6) {
    auto packed = wrapper == DeflateWrapper::Zlib ? deflate_zlib(plain, level) : deflate_raw(plain, level);
    EXPECT_TRUE(packed.ok());
    return packed.ok() ? std::move(packed).value() : Bytes{};
}

TEST(Inflate, RoundTripsBothWrappers) {
    struct Case {
        const char* name;
        Bytes plain;
    };
    const Case cases[] = {
        {"empty", {}},
        {"text", bytes_of("hello, hello, hello")},
        {"several pieces", noise(200'000)},  // > 64 KiB out and > 32 KiB in
        {"small in, growing pieces out", cycle(150'000)},  // pieces of 4 KiB doubling to 64 KiB
    };
    for (auto wrapper : {DeflateWrapper::Zlib, DeflateWrapper::Raw}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            Bytes out{9, 9, 9};  // emptied first
            auto outcome = inflate_buffer(compress(c.plain, wrapper), wrapper, 1 << 20, out);
            EXPECT_EQ(outcome.end, InflateEnd::Finished);
            EXPECT_FALSE(outcome.checksum_ignored);
            EXPECT_EQ(out, c.plain);
        }
    }
}

TEST(Inflate, OutputCapIsExactAndBoundsTheAllocation) {
    const Bytes plain(1000, 'x');
    const Bytes packed = compress(plain, DeflateWrapper::Zlib);
    struct Case {
        std::uint64_t cap;
        InflateEnd end;
        std::size_t length;
    };
    const Case cases[] = {
        {1000, InflateEnd::Finished, 1000}, {999, InflateEnd::OutputLimit, 1000}, {0, InflateEnd::OutputLimit, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cap);
        Bytes out;
        auto outcome = inflate_buffer(packed, DeflateWrapper::Zlib, c.cap, out);
        EXPECT_EQ(outcome.end, c.end);
        EXPECT_EQ(out.size(), c.length);
        EXPECT_LE(out.capacity(), c.cap + 1);
    }
}

// A large input is counted first and its output allocated once: the
// capacity stays within one output piece of the size, where doubling would
// leave up to twice the size. Ends and caps are those of a small input.
TEST(Inflate, LargeInputAllocatesItsOutputOnce) {
    const Bytes plain = noise(3 << 20);
    const Bytes packed = compress(plain, DeflateWrapper::Zlib);
    ASSERT_GE(packed.size(), inflate_sizing_threshold);
    const Bytes cut(packed.begin(), packed.begin() + std::ptrdiff_t(packed.size() - 100'000));
    struct Case {
        const char* name;
        const Bytes* input;
        std::uint64_t cap;
        InflateEnd end;
    };
    const Case cases[] = {
        {"whole", &packed, UINT64_MAX, InflateEnd::Finished},
        {"under the cap", &packed, plain.size(), InflateEnd::Finished},
        {"over the cap", &packed, plain.size() - 1, InflateEnd::OutputLimit},
        {"cut short", &cut, UINT64_MAX, InflateEnd::Truncated},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes out;
        auto outcome = inflate_buffer(*c.input, DeflateWrapper::Zlib, c.cap, out);
        EXPECT_EQ(outcome.end, c.end);
        const std::size_t expected = c.end == InflateEnd::OutputLimit ? plain.size() : out.size();
        ASSERT_EQ(out.size(), expected);
        EXPECT_TRUE(std::equal(out.begin(), out.end(), plain.begin()));
        EXPECT_LE(out.capacity(), out.size() + inflate_output_piece);
        if (c.cap != UINT64_MAX) {
            EXPECT_LE(out.capacity(), c.cap + 1);
        }
    }
}

TEST(Inflate, BombStopsAtTheCap) {
    const Bytes packed = compress(Bytes(64 << 20, 0), DeflateWrapper::Zlib, 1);
    Bytes out;
    auto outcome = inflate_buffer(packed, DeflateWrapper::Zlib, 1 << 20, out);
    EXPECT_EQ(outcome.end, InflateEnd::OutputLimit);
    EXPECT_EQ(out.size(), (1u << 20) + 1);
    EXPECT_LE(out.capacity(), (1u << 20) + 1);
}

TEST(Inflate, DamagedStreamsKeepWhatCameBefore) {
    const Bytes plain = noise(100'000);
    Bytes zlib = compress(plain, DeflateWrapper::Zlib);

    Bytes truncated(zlib.begin(), zlib.begin() + zlib.size() / 2);
    Bytes out;
    EXPECT_EQ(inflate_buffer(truncated, DeflateWrapper::Zlib, 1 << 20, out).end, InflateEnd::Truncated);
    ASSERT_FALSE(out.empty());
    EXPECT_TRUE(std::equal(out.begin(), out.end(), plain.begin()));

    // A stored block "abc" that is not the last, then a block of the reserved type 3.
    const Bytes bad_block = {0x00, 0x03, 0x00, 0xFC, 0xFF, 'a', 'b', 'c', 0x07};
    auto outcome = inflate_buffer(bad_block, DeflateWrapper::Raw, 1 << 20, out);
    EXPECT_EQ(outcome.end, InflateEnd::DataError);
    EXPECT_EQ(outcome.message, "invalid block type");
    EXPECT_EQ(out, bytes_of("abc"));

    outcome = inflate_buffer(compress(plain, DeflateWrapper::Raw), DeflateWrapper::Zlib, 1 << 20, out);
    EXPECT_EQ(outcome.end, InflateEnd::DataError);
    EXPECT_EQ(outcome.message, "incorrect header check");
}

// A wrong trailer is reported only when it is checked; either way the
// output is complete, and a trailer cut short still leaves the stream
// unfinished, as it does when checked.
TEST(Inflate, WrongChecksumKeepsTheCompleteOutput) {
    const Bytes plain = noise(100'000);
    const Bytes good = compress(plain, DeflateWrapper::Zlib);
    Bytes wrong = good;
    wrong.back() ^= 0xFF;
    const Bytes cut(good.begin(), good.end() - 2);
    struct Case {
        const char* name;
        const Bytes* input;
        ChecksumCheck check;
        InflateEnd end;
        bool ignored;
    };
    const Case cases[] = {
        {"wrong, verified", &wrong, ChecksumCheck::Verify, InflateEnd::Finished, true},
        {"wrong, skipped", &wrong, ChecksumCheck::Skip, InflateEnd::Finished, false},
        {"right, skipped", &good, ChecksumCheck::Skip, InflateEnd::Finished, false},
        {"cut, verified", &cut, ChecksumCheck::Verify, InflateEnd::Truncated, false},
        {"cut, skipped", &cut, ChecksumCheck::Skip, InflateEnd::Truncated, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes out;
        auto outcome = inflate_buffer(*c.input, DeflateWrapper::Zlib, 1 << 20, out, c.check);
        EXPECT_EQ(outcome.end, c.end);
        EXPECT_EQ(outcome.checksum_ignored, c.ignored);
        EXPECT_EQ(out, plain);
    }
}

TEST(Inflate, StreamsByteByByteAndIgnoresTrailingBytes) {
    const Bytes plain = bytes_of("streamed one byte at a time, streamed one byte at a time");
    Bytes packed = compress(plain, DeflateWrapper::Zlib);
    packed.push_back('\n');  // bytes after the end of the stream
    Inflater inflater(DeflateWrapper::Zlib);
    Bytes out;
    std::uint8_t piece[7];
    std::size_t position = 0;
    InflateStatus status = InflateStatus::NeedsInput;
    while (status != InflateStatus::Finished && status != InflateStatus::DataError && position < packed.size()) {
        auto step = inflater.inflate(std::span(packed).subspan(position, 1), piece);
        position += step.consumed;
        out.insert(out.end(), piece, piece + step.produced);
        status = step.status;
    }
    EXPECT_EQ(status, InflateStatus::Finished);
    EXPECT_EQ(out, plain);
    EXPECT_EQ(position, packed.size() - 1);
    EXPECT_EQ(inflater.inflate(std::span(packed).subspan(position), piece).status, InflateStatus::Finished);
}

TEST(Deflate, RejectsLevelsOutsideTheRange) {
    for (int level : {-1, 10}) {
        auto packed = deflate_raw(bytes_of("x"), level);
        ASSERT_FALSE(packed.ok());
        EXPECT_EQ(packed.error().message(), level < 0 ? "deflate compression failed: level -1 outside 0 to 9"
                                                      : "deflate compression failed: level 10 outside 0 to 9");
    }
}

// Streamed in uneven pieces (an empty one among them) into an output list
// that already holds bytes, the stream inflates back to the input for both
// wrappers; the noise case overflows the compressor's own output buffer.
TEST(Deflater, StreamsPiecesIntoTheCallersList) {
    struct Case {
        const char* name;
        Bytes plain;
    };
    const Case cases[] = {
        {"empty", {}},
        {"text", bytes_of("hello, hello, hello")},
        {"noise", noise(300'000)},
    };
    for (auto wrapper : {DeflateWrapper::Zlib, DeflateWrapper::Raw}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            auto deflater = Deflater::create(wrapper, 1);
            ASSERT_TRUE(deflater.ok());
            Bytes out{7, 7};
            const std::span<const std::uint8_t> all(c.plain);
            std::size_t position = 0;
            for (std::size_t piece : {std::size_t{0}, std::size_t{1}, std::size_t{70'000}, c.plain.size()}) {
                piece = std::min(piece, c.plain.size() - position);
                deflater.value().write(all.subspan(position, piece), out);
                position += piece;
            }
            deflater.value().finish(out);
            // Both are ignored once the stream has ended.
            deflater.value().write(bytes_of("late"), out);
            deflater.value().finish(out);
            ASSERT_GE(out.size(), 2u);
            EXPECT_EQ(out[0], 7);
            EXPECT_EQ(out[1], 7);
            Bytes plain;
            auto outcome = inflate_buffer(std::span(out).subspan(2), wrapper, 1 << 20, plain);
            EXPECT_EQ(outcome.end, InflateEnd::Finished);
            EXPECT_EQ(plain, c.plain);
        }
    }
}

TEST(Deflater, RejectsLevelsOutsideTheRange) {
    auto deflater = Deflater::create(DeflateWrapper::Raw, 10);
    ASSERT_FALSE(deflater.ok());
    EXPECT_EQ(deflater.error().message(), "deflate compression failed: level 10 outside 0 to 9");
}

TEST(Checksums, KnownValues) {
    struct Case {
        std::string_view text;
        std::uint32_t crc;
        std::uint32_t adler;
    };
    const Case cases[] = {
        {"", 0x00000000u, 0x00000001u},
        {"a", 0xE8B7BE43u, 0x00620062u},
        {"123456789", 0xCBF43926u, 0x091E01DEu},
        {"Wikipedia", 0xADAAC02Eu, 0x11E60398u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(crc32(bytes_of(c.text)), c.crc);
        EXPECT_EQ(adler32(bytes_of(c.text)), c.adler);
    }
}

// Both sums continue from a previous value, so a long input may be fed in
// pieces; the sums over pieces must equal the sum over the whole.
TEST(Checksums, InPiecesEqualWhole) {
    const Bytes data = noise(100'000);
    const std::span<const std::uint8_t> all(data);
    std::uint32_t crc = 0;
    std::uint32_t adler = 1;
    for (std::size_t position = 0; position < data.size(); position += 7'919) {
        auto piece = all.subspan(position, std::min<std::size_t>(7'919, data.size() - position));
        crc = crc32(piece, crc);
        adler = adler32(piece, adler);
    }
    EXPECT_EQ(crc, crc32(all));
    EXPECT_EQ(adler, adler32(all));
}

}  // namespace inflate_test
}  // namespace zarn::core
