/*
 * Checks a byte reader that moves forward through a view of bytes and, after its first failed
 * step, stays failed at the offset where that step began. Tables of small cases drive the
 * fixed-width reads through one shared template, which tries each read on full and on shortened
 * data. Further tests cover variable widths, skipping and seeking, sub-readers, counts large
 * enough to wrap, and empty input. The last test covers the free functions that read at a given
 * offset and return an empty result where the reader would fail.
 */
#include "core/src/byte_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

namespace zarn::core {
namespace byte_reader_test {

using Bytes = std::vector<std::uint8_t>;

// The largest count a caller can pass; added to a nonzero offset it wraps around, which the bounds
// checks must withstand.
constexpr std::size_t size_max = std::numeric_limits<std::size_t>::max();

// The lambdas in the table capture nothing, so they convert to plain function pointers. Widening
// each result to 64 bits lets one table hold every width.
struct UnsignedCase {
    std::string_view name;
    std::uint64_t (*read)(ByteReader&);
    std::size_t width;
    Bytes bytes;  // exactly `width` bytes
    std::uint64_t value;
};

// Widening to 64 bits keeps the sign only if the read itself returns a signed type: an `i8` that
// returned 0xF1 unsigned would arrive as 241 instead of -15.
struct SignedCase {
    std::string_view name;
    std::int64_t (*read)(ByteReader&);
    std::size_t width;
    Bytes bytes;
    std::int64_t value;
};

// Reads the value from exactly its bytes, then from one byte fewer, where it
// must fail, give 0, stay at offset 0 and keep failing.
template <class Case>
void check_width_and_truncation(const Case& c) {
    SCOPED_TRACE(c.name);
    // The shortened copy below drops exactly one byte, so it is one too few only if the case holds
    // `width` bytes. A failed ASSERT leaves this helper, and the caller's loop goes on to the next
    // case.
    ASSERT_EQ(c.bytes.size(), c.width);
    ByteReader whole(c.bytes);
    EXPECT_EQ(c.read(whole), c.value);
    EXPECT_FALSE(whole.failed());
    EXPECT_EQ(whole.offset(), c.width);
    EXPECT_EQ(whole.remaining(), 0u);

    // Needs a width of at least 1, since `end() - 1` is not valid for an empty vector.
    Bytes short_bytes(c.bytes.begin(), c.bytes.end() - 1);
    ByteReader truncated(short_bytes);
    // The zero takes the type of the case's value, so signed is compared with signed and unsigned
    // with unsigned.
    EXPECT_EQ(c.read(truncated), decltype(c.value)(0));
    EXPECT_TRUE(truncated.failed());
    EXPECT_EQ(truncated.offset(), 0u);
    EXPECT_EQ(truncated.remaining(), 0u);
    // A byte may be left, but a failed reader gives nothing more.
    EXPECT_EQ(truncated.u8(), 0);
    EXPECT_TRUE(truncated.failed());
    EXPECT_EQ(truncated.offset(), 0u);
}

// The bytes of a multi-byte case differ from each other, so a swapped order shows: 0xF1 0x02 is
// 0x02F1 in little-endian and 0xF102 in big-endian. The 32-bit values have their top bit set, so a
// sign extension on the way to 64 bits would show too.
TEST(ByteReader, UnsignedReadsOfEveryWidthAndOrder) {
    const UnsignedCase cases[] = {
        {"u8", [](ByteReader& in) -> std::uint64_t { return in.u8(); }, 1, {0xF1}, 0xF1},
        {"u16_le", [](ByteReader& in) -> std::uint64_t { return in.u16_le(); }, 2, {0xF1, 0x02}, 0x02F1},
        {"u16_be", [](ByteReader& in) -> std::uint64_t { return in.u16_be(); }, 2, {0xF1, 0x02}, 0xF102},
        {"u32_le", [](ByteReader& in) -> std::uint64_t { return in.u32_le(); }, 4, {0xF1, 0x02, 0x03, 0x84},
         0x840302F1},
        {"u32_be", [](ByteReader& in) -> std::uint64_t { return in.u32_be(); }, 4, {0xF1, 0x02, 0x03, 0x84},
         0xF1020384},
        {"u64_le", [](ByteReader& in) -> std::uint64_t { return in.u64_le(); }, 8,
         {0xF1, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x88}, 0x88070605040302F1},
        {"u64_be", [](ByteReader& in) -> std::uint64_t { return in.u64_be(); }, 8,
         {0xF1, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x88}, 0xF102030405060788},
        {"u16_le all ones", [](ByteReader& in) -> std::uint64_t { return in.u16_le(); }, 2, {0xFF, 0xFF}, 0xFFFF},
        {"u32_be all ones", [](ByteReader& in) -> std::uint64_t { return in.u32_be(); }, 4,
         {0xFF, 0xFF, 0xFF, 0xFF}, 0xFFFFFFFF},
        {"u64_le all ones", [](ByteReader& in) -> std::uint64_t { return in.u64_le(); }, 8, Bytes(8, 0xFF),
         0xFFFFFFFFFFFFFFFF},
    };
    for (const auto& c : cases)
        check_width_and_truncation(c);
}

// Covers both signs for the narrower widths, and the lowest value where only the top bit is set.
// The order matters here as well: 0xFE 0xFF is -257 read big-endian but would be -2 read
// little-endian.
TEST(ByteReader, SignedReadsOfEveryWidthAndOrder) {
    const SignedCase cases[] = {
        {"i8 negative", [](ByteReader& in) -> std::int64_t { return in.i8(); }, 1, {0xF1}, -15},
        {"i8 positive", [](ByteReader& in) -> std::int64_t { return in.i8(); }, 1, {0x7F}, 127},
        {"i16_le negative", [](ByteReader& in) -> std::int64_t { return in.i16_le(); }, 2, {0x00, 0x80}, -32768},
        {"i16_le positive", [](ByteReader& in) -> std::int64_t { return in.i16_le(); }, 2, {0xFF, 0x7F}, 32767},
        {"i16_be negative", [](ByteReader& in) -> std::int64_t { return in.i16_be(); }, 2, {0xFE, 0xFF}, -257},
        {"i16_be positive", [](ByteReader& in) -> std::int64_t { return in.i16_be(); }, 2, {0x01, 0x02}, 258},
        {"i32_le negative", [](ByteReader& in) -> std::int64_t { return in.i32_le(); }, 4, {0xFE, 0xFF, 0xFF, 0xFF},
         -2},
        {"i32_le positive", [](ByteReader& in) -> std::int64_t { return in.i32_le(); }, 4, {0x01, 0x02, 0x03, 0x04},
         0x04030201},
        {"i32_be negative", [](ByteReader& in) -> std::int64_t { return in.i32_be(); }, 4, {0x80, 0x00, 0x00, 0x00},
         -2147483648LL},
        {"i32_be positive", [](ByteReader& in) -> std::int64_t { return in.i32_be(); }, 4, {0x01, 0x02, 0x03, 0x04},
         0x01020304},
        {"i64_le negative", [](ByteReader& in) -> std::int64_t { return in.i64_le(); }, 8,
         {0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, -2},
        {"i64_be negative", [](ByteReader& in) -> std::int64_t { return in.i64_be(); }, 8,
         {0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, -72057594037927937LL},
        {"i64_be lowest", [](ByteReader& in) -> std::int64_t { return in.i64_be(); }, 8,
         {0x80, 0, 0, 0, 0, 0, 0, 0}, std::numeric_limits<std::int64_t>::min()},
        {"i64_le positive", [](ByteReader& in) -> std::int64_t { return in.i64_le(); }, 8,
         {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08}, 0x0807060504030201},
    };
    for (const auto& c : cases)
        check_width_and_truncation(c);
}

TEST(ByteReader, VariableWidthBigEndian) {
    const Bytes bytes = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09};
    struct Case {
        std::size_t width;
        std::uint64_t value;
        bool failed;
    };
    // Width 0 reads nothing and succeeds, and width 8 is the widest that fits the 64-bit result.
    const Case cases[] = {
        {0, 0, false},
        {1, 0x01, false},
        {3, 0x010203, false},
        {4, 0x01020304, false},
        {8, 0x0102030405060708, false},
        {9, 0, true},  // wider than any integer: fails even though the bytes are there
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        // A new reader for each width, because the failure at width 9 would otherwise stick, and
        // each read must begin at offset 0.
        ByteReader in(bytes);
        EXPECT_EQ(in.uint_be(c.width), c.value);
        EXPECT_EQ(in.failed(), c.failed);
        EXPECT_EQ(in.offset(), c.failed ? 0 : c.width);
    }
    // Width 3 is allowed in itself, so this failure comes from the lack of bytes, unlike that of
    // width 9 above.
    ByteReader short_reader{std::span(bytes).first(2)};
    EXPECT_EQ(short_reader.uint_be(3), 0u);
    EXPECT_TRUE(short_reader.failed());
}

TEST(ByteReader, RecordReadFieldByFieldAndCheckedOnce) {
    // A 2-byte and a 4-byte field, then a field the data does not hold.
    const Bytes bytes = {0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 0xAA, 0xBB};
    ByteReader in(bytes);
    EXPECT_EQ(in.u16_le(), 0x1234);
    EXPECT_EQ(in.u32_le(), 0x12345678u);
    EXPECT_EQ(in.u32_le(), 0u);  // two bytes left
    EXPECT_TRUE(in.failed());
    EXPECT_EQ(in.offset(), 6u);  // where the failing read began
    // Every later read, skip, seek and view keeps failing and stays put.
    EXPECT_EQ(in.u8(), 0);
    EXPECT_EQ(in.u16_be(), 0);
    in.skip(1);
    // Offset 0 is in range, so only the earlier failure can refuse this seek. A reader that
    // accepted it would report offset 0 below instead of 6.
    in.seek(0);
    EXPECT_TRUE(in.bytes(1).empty());
    EXPECT_TRUE(in.failed());
    EXPECT_EQ(in.offset(), 6u);
    // After a failure `remaining()` is not `size()` minus `offset()`: that would be 8 - 6 = 2, yet
    // 0 is reported, so a loop that runs while bytes remain comes to an end.
    EXPECT_EQ(in.remaining(), 0u);
    EXPECT_EQ(in.size(), bytes.size());
}

TEST(ByteReader, SkipSeekAndBytes) {
    const Bytes bytes = {10, 11, 12, 13, 14};
    ByteReader in(bytes);
    // The offsets run 2 after the skip, 3 after reading 12, 1 after the seek back, 2 after reading
    // 11, and 5 after the view of three bytes.
    in.skip(2);
    EXPECT_EQ(in.u8(), 12);
    in.seek(1);
    EXPECT_EQ(in.u8(), 11);
    std::span<const std::uint8_t> view = in.bytes(3);
    ASSERT_EQ(view.size(), 3u);
    EXPECT_EQ(view.data(), bytes.data() + 2);  // a view, not a copy
    EXPECT_EQ(in.offset(), 5u);
    // Asking for no bytes at the very end is within bounds, so the reader must not fail here.
    EXPECT_TRUE(in.bytes(0).empty());
    EXPECT_FALSE(in.failed());
    in.seek(5);  // the end is a valid position
    EXPECT_FALSE(in.failed());
    in.seek(0);
    EXPECT_EQ(in.u8(), 10);

    struct Case {
        std::string_view name;
        void (*step)(ByteReader&);
        std::size_t offset;
    };
    const Case failing[] = {
        {"skip past the end", [](ByteReader& r) { r.skip(5); }, 1},
        {"seek past the end", [](ByteReader& r) { r.seek(6); }, 1},
        {"seek to size max", [](ByteReader& r) { r.seek(size_max); }, 1},
        {"bytes past the end", [](ByteReader& r) { (void)r.bytes(5); }, 1},
    };
    for (const auto& c : failing) {
        SCOPED_TRACE(c.name);
        ByteReader reader(bytes);
        // Starting at offset 1 leaves 4 of the 5 bytes, so a count of 5 is one too many. It also
        // makes a wrong move to 0 or to the end visible, since the offset must stay 1.
        reader.skip(1);
        c.step(reader);
        EXPECT_TRUE(reader.failed());
        EXPECT_EQ(reader.offset(), c.offset);
        EXPECT_EQ(reader.u8(), 0);
    }
}

TEST(ByteReader, SubReaderBounds) {
    const Bytes bytes = {1, 2, 3, 4, 5, 6};
    ByteReader in(bytes);
    in.skip(1);
    // The sub-reader covers the bytes 2, 3, 4, and the parent steps over all three at once,
    // however many of them are read later.
    ByteReader record = in.sub_reader(3);
    EXPECT_FALSE(in.failed());
    EXPECT_EQ(in.offset(), 4u);
    EXPECT_EQ(record.size(), 3u);
    EXPECT_EQ(record.offset(), 0u);
    EXPECT_EQ(record.u16_be(), 0x0203);
    // The sub-reader ends at its own end, not at the parent's.
    EXPECT_EQ(record.u16_be(), 0);
    EXPECT_TRUE(record.failed());
    EXPECT_EQ(record.offset(), 2u);
    // A failure inside the record stays there, so the parent can go on with what follows it.
    EXPECT_FALSE(in.failed());
    EXPECT_EQ(in.u16_be(), 0x0506);

    ByteReader whole(bytes);
    ByteReader exact = whole.sub_reader(6);
    EXPECT_FALSE(whole.failed());
    EXPECT_EQ(exact.remaining(), 6u);

    // Four bytes are left and five are asked for. Both readers fail, so the error is seen
    // whichever of them the caller checks.
    ByteReader over(bytes);
    over.skip(2);
    ByteReader beyond = over.sub_reader(5);
    EXPECT_TRUE(over.failed());
    EXPECT_EQ(over.offset(), 2u);
    EXPECT_TRUE(beyond.failed());
    EXPECT_EQ(beyond.u8(), 0);

    // Even an empty sub-reader of a failed reader has failed.
    ByteReader empty_of_failed = over.sub_reader(0);
    EXPECT_TRUE(empty_of_failed.failed());
}

TEST(ByteReader, HugeCountsNeverWrap) {
    const Bytes bytes = {1, 2, 3, 4, 5, 6, 7, 8};
    constexpr std::size_t at = 3;
    struct Case {
        std::string_view name;
        std::size_t n;
    };
    // at + n wraps to at - 1, to 0 and to 1: a test of `at + n > size`
    // passes all three; only `n > remaining` refuses them.
    const Case counts[] = {
        {"size max", size_max},
        {"wraps to zero", size_max - at + 1},
        {"wraps to one", size_max - at + 2},
        {"one past the end", bytes.size() - at + 1},
    };
    struct Operation {
        std::string_view name;
        void (*apply)(ByteReader&, std::size_t);
    };
    // The lambdas check what each operation returns; the loop below checks the state it leaves in
    // the reader.
    const Operation operations[] = {
        {"skip", [](ByteReader& in, std::size_t n) { in.skip(n); }},
        {"bytes", [](ByteReader& in, std::size_t n) { EXPECT_TRUE(in.bytes(n).empty()); }},
        {"sub_reader", [](ByteReader& in, std::size_t n) { EXPECT_TRUE(in.sub_reader(n).failed()); }},
    };
    for (const auto& operation : operations) {
        for (const auto& c : counts) {
            SCOPED_TRACE(std::string(operation.name) + " " + std::string(c.name));
            ByteReader in(bytes);
            // Five bytes are left from here, so each of the counts is too large.
            in.skip(at);
            operation.apply(in, c.n);
            EXPECT_TRUE(in.failed());
            // A wrapped sum would have put the offset at 2, 0 or 1.
            EXPECT_EQ(in.offset(), at);
            EXPECT_EQ(in.u8(), 0);
        }
    }
}

TEST(ByteReader, EmptyViews) {
    ByteReader defaulted;
    // The reader only views these bytes, so the vector must outlive it.
    const Bytes none;
    ByteReader empty(none);
    // A reader made without data and one over an empty vector must act alike.
    for (ByteReader* in : {&defaulted, &empty}) {
        EXPECT_EQ(in->size(), 0u);
        EXPECT_EQ(in->remaining(), 0u);
        EXPECT_TRUE(in->bytes(0).empty());
        EXPECT_FALSE(in->sub_reader(0).failed());
        // Offset 0 is also the end here, so the seek succeeds; the first read that needs a byte is
        // what fails.
        in->seek(0);
        EXPECT_FALSE(in->failed());
        EXPECT_EQ(in->u8(), 0);
        EXPECT_TRUE(in->failed());
    }
}

// The random-access reads give nothing rather than read past the end, also
// for an offset whose sum with the width would wrap.
TEST(ReadAt, LittleEndianWithinTheBytesOnly) {
    const std::vector<std::uint8_t> bytes{1, 2, 3, 4, 5};
    // Offset 3 is the last one with two bytes left, and offset 1 the last with four; one further
    // gives nothing.
    EXPECT_EQ(read_u16_at(bytes, 3), 0x0504u);
    EXPECT_FALSE(read_u16_at(bytes, 4));
    EXPECT_EQ(read_u32_at(bytes, 1), 0x05040302u);
    EXPECT_FALSE(read_u32_at(bytes, 2));
    // The largest offset plus the width 4 wraps to 3, which a test of the sum against the size 5
    // would accept.
    EXPECT_FALSE(read_u32_at(bytes, std::numeric_limits<std::uint64_t>::max()));
}

}  // namespace byte_reader_test
}  // namespace zarn::core
