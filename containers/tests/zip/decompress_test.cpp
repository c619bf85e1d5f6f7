/*
 * Exercises the decompression of single ZIP entries: stored and DEFLATE data, checksums, size and
 * ratio limits, and damaged records. Most tests wrap one entry in OneEntry, which builds the
 * archive, opens it and reads the entry, and then compare either the bytes or the complete error
 * text. An entry is altered after stored_entry or deflated_entry has filled it in, so that its
 * records contradict its data in exactly one respect. Several cases also pin down the order of the
 * checks, since the expected text shows which of two possible errors is reported.
 */
#include "containers/src/zip/decompress.h"

#include "containers/src/limits.h"
#include "containers/tests/zip/zip_builder.h"
#include "core/src/format.h"

#include <gtest/gtest.h>

#include <memory>

namespace zarn::containers {
namespace decompress_test {

using testing::build_zip;
using testing::Bytes;
using testing::deflated_entry;
using testing::stored_entry;
using testing::TestEntry;

// Opens a one-entry archive and reads the entry with `limits`.
struct OneEntry {
    // Kept as a member so that the archive bytes stay alive while read works on them, and so that
    // a test can open them itself.
    Bytes bytes;
    std::shared_ptr<core::DiagnosticsCollector> sink = std::make_shared<core::DiagnosticsCollector>();

    explicit OneEntry(const TestEntry& entry) : bytes(build_zip({entry})) {}

    // Opens the archive anew on each call, so its decompressed total starts from zero, while
    // warnings gather in the one sink.
    ContainerResult<std::vector<std::uint8_t>> read(ZipLimits limits = default_zip_limits) {
        auto archive = zip_open(bytes, sink, limits);
        if (!archive.ok())
            return std::move(archive).error();
        return read_entry(archive.value(), archive.value().entries()[0]);
    }
    // Folds success into the word "read", so a table can hold accepted and refused cases in one
    // column.
    std::string error(ZipLimits limits = default_zip_limits) {
        auto result = read(limits);
        return result.ok() ? "read" : result.error().text();
    }
};

TEST(ZipCrc, StandardCheckValue) {
    // "123456789" is the customary check input for CRC algorithms, and CBF43926 is its CRC-32.
    const std::string_view text = "123456789";
    std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    EXPECT_EQ(core::crc32(bytes), 0xCBF43926u);
    // The second argument is the checksum of the bytes that came before, so data can be checked in
    // pieces: four bytes, then the other five, give the same value as all nine at once.
    EXPECT_EQ(core::crc32(bytes.subspan(4), core::crc32(bytes.first(4))), 0xCBF43926u);
    EXPECT_EQ(core::crc32({}), 0u);
}

TEST(ZipDecompress, StoredAndDeflatedRoundTrip) {
    // Text-like bytes from a fixed generator: several windows long, well below the ratio limit.
    Bytes content;
    std::uint32_t state = 12345;
    for (int i = 0; i < 100'000; ++i) {
        // Unsigned arithmetic wraps modulo 2^32, so the sequence is the same on every run and
        // platform. The letter comes from bits 16 to 19, because the lowest bits of such a
        // generator repeat after a few steps.
        state = state * 1103515245 + 12345;
        content.push_back(static_cast<std::uint8_t>('a' + (state >> 16) % 16));
    }
    for (const TestEntry& entry : {stored_entry("s", "stored bytes"), deflated_entry("d", content)}) {
        SCOPED_TRACE(entry.name);
        OneEntry one(entry);
        auto bytes = one.read();
        ASSERT_TRUE(bytes.ok()) << bytes.error().text();
        EXPECT_EQ(bytes.value(), entry.method == 0 ? testing::to_bytes("stored bytes") : content);
        // Inflated into the room reserved for the declared size: the last
        // window, which may reach one byte past it, grew nothing, so the
        // part was never held twice.
        EXPECT_LE(bytes.value().capacity(), bytes.value().size() + 1);
        EXPECT_TRUE(one.sink->warnings_snapshot().empty());
    }
}

TEST(ZipDecompress, StoredEntryReturnsExactlyTheCompressedBytes) {
    TestEntry entry = stored_entry("s", "hello");
    // The entry declares 3 bytes but holds 5. Stored data is taken by its compressed size, so the
    // result is neither cut to the declared size nor refused.
    entry.uncompressed_size = 3;
    OneEntry one(entry);
    auto bytes = one.read();
    ASSERT_TRUE(bytes.ok()) << bytes.error().text();
    EXPECT_EQ(bytes.value(), testing::to_bytes("hello"));
}

TEST(ZipDecompress, CrcMismatchWarnsAndKeepsTheBytes) {
    // An entry in front moves the damaged one away from offset 0, so the offset in the warning
    // cannot be right by accident.
    TestEntry first = stored_entry("first", "abc");
    TestEntry entry = stored_entry("s", "hello");
    // Flipping the lowest bit of the recorded checksum turns 3610A686 into 3610A687. The message
    // gives the recorded value as expected and the computed one as got.
    entry.crc ^= 1;
    auto bytes = build_zip({first, entry});
    auto sink = std::make_shared<core::DiagnosticsCollector>();
    auto archive = zip_open(bytes, sink, default_zip_limits);
    ASSERT_TRUE(archive.ok());
    auto read = read_entry(archive.value(), archive.value().entries()[1]);
    // A wrong checksum is only a warning; the read succeeds and the caller receives the bytes.
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read.value(), testing::to_bytes("hello"));
    auto warnings = sink->warnings_snapshot();
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(core::warning_kind_name(warnings[0].kind), "ZipCrcMismatch");
    EXPECT_EQ(warnings[0].message, "CRC-32 mismatch for 's': expected 3610A687, got 3610A686");
    EXPECT_EQ(warnings[0].offset, 38u);  // the second local header: 30 + 5 + 3

    // Read again (a reader may read a part twice): the bytes, no second warning.
    auto again = read_entry(archive.value(), archive.value().entries()[1]);
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(again.value(), testing::to_bytes("hello"));
    EXPECT_EQ(sink->warnings_snapshot().size(), 1u);
}

TEST(ZipDecompress, LimitsAndStructuralFaults) {
    struct Case {
        const char* label;
        TestEntry entry;
        ZipLimits limits;
        std::string text;  // "read" for success
    };
    // Takes the entry by value, so a change for one case does not leak into the entries that other
    // cases start from.
    auto with = [](TestEntry e, auto change) {
        change(e);
        return e;
    };
    const TestEntry one_byte = stored_entry("r", "x");
    // The ratio only counts past limits::ratio_check_floor: 110,000 stored
    // bytes declaring 101 times as many pass it.
    const TestEntry large = stored_entry("r", std::string(110'000, 'x'));
    // The floor is 10,485,760 bytes. 110,000 * 100 = 11,000,000 is past it, so that case passes
    // because a ratio equal to the limit is allowed. One byte declaring 101 has too high a ratio
    // but is far below the floor. An empty entry has no compressed bytes to divide by, so no ratio
    // is taken. In the case with data past the end, the data starts at 30 + 1 = 31, and 31 + 500
    // goes beyond the 101 bytes of the archive.
    const Case cases[] = {
        {"ratio 101 of 100 past the floor", with(large, [](TestEntry& e) { e.uncompressed_size = 110'000 * 101; }),
         default_zip_limits,
         "resource limit: compression ratio 101:1 exceeds limit 100:1 for 'r'\n  while reading ZIP entry 'r'"},
        {"ratio 100 of 100 past the floor", with(large, [](TestEntry& e) { e.uncompressed_size = 110'000 * 100; }),
         default_zip_limits, "read"},
        {"ratio 101 of 100 under the floor", with(one_byte, [](TestEntry& e) { e.uncompressed_size = 101; }),
         default_zip_limits, "read"},
        {"one byte declaring one past the floor",
         with(one_byte, [](TestEntry& e) { e.uncompressed_size = limits::ratio_check_floor + 1; }), default_zip_limits,
         "resource limit: compression ratio 10485761:1 exceeds limit 100:1 for 'r'\n  while reading ZIP entry 'r'"},
        {"one byte declaring the floor",
         with(one_byte, [](TestEntry& e) { e.uncompressed_size = limits::ratio_check_floor; }), default_zip_limits,
         "read"},
        {"encrypted entry", with(one_byte, [](TestEntry& e) { e.flags = 0x0001; }), default_zip_limits,
         "ZIP error: at offset 0: encrypted ZIP entries are not supported\n  while reading ZIP entry 'r'"},
        {"ratio test off", with(one_byte, [](TestEntry& e) { e.uncompressed_size = 1000; }),
         ZipLimits{262'144'000, 524'288'000, 0}, "read"},
        {"no ratio for an empty entry",
         with(stored_entry("e", ""), [](TestEntry& e) { e.uncompressed_size = 5000; }), default_zip_limits, "read"},
        // Checked before the local header, which here points nowhere.
        {"declared size over the limit", with(one_byte, [](TestEntry& e) {
             // One byte more than the default limit for a single entry.
             e.uncompressed_size = 262'144'001;
             e.local_header_offset = 0xFFFFFFF0;
         }),
         default_zip_limits,
         "resource limit: entry size 262144001 exceeds limit 262144000\n  while reading ZIP entry 'r'"},
        {"local header past the end", with(one_byte, [](TestEntry& e) { e.local_header_offset = 1000; }),
         default_zip_limits,
         "ZIP error: at offset 1000: local header truncated\n  while reading local file header\n"
         "  while reading ZIP entry 'r'"},
        {"local header signature", with(one_byte, [](TestEntry& e) { e.local_header_offset = 1; }),
         default_zip_limits,
         "ZIP error: at offset 1: invalid local header signature\n  while reading local file header\n"
         "  while reading ZIP entry 'r'"},
        {"data past the end", with(one_byte, [](TestEntry& e) { e.compressed_size = 500; }),
         default_zip_limits,
         "ZIP error: at offset 31: compressed data extends beyond archive (31 + 500 > 101)\n"
         "  while reading ZIP entry 'r'"},
        {"unknown method", with(one_byte, [](TestEntry& e) { e.method = 12; }), default_zip_limits,
         "ZIP error: unsupported compression method 12\n  while reading ZIP entry 'r'"},
        {"corrupt DEFLATE", with(one_byte, [](TestEntry& e) {
             e.method = 8;
             // The low three bits of FF announce a final block of type 3, which DEFLATE reserves,
             // so decoding fails at the first block header.
             e.payload = {0xFF};
         }),
         default_zip_limits,
         "ZIP error: DEFLATE error: deflate decompression error\n  while decompressing DEFLATE data\n"
         "  while reading ZIP entry 'r'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        OneEntry one(c.entry);
        EXPECT_EQ(one.error(c.limits), c.text);
    }
}

TEST(ZipDecompress, InflationStopsAtTheEntryLimit) {
    // Declaring the limit itself passes the test of the declared sizes, so
    // only inflation finds the excess.
    const Bytes zeros(5000, 0);
    // The declared size is set equal to the entry limit in each call. Data that goes past both at
    // once is reported as a limit error, not as a mismatch with the declared size.
    auto declaring = [&](std::uint32_t size) {
        TestEntry entry = deflated_entry("z", zeros);
        entry.uncompressed_size = size;
        return OneEntry(entry);
    };
    EXPECT_EQ(declaring(1000).error(ZipLimits{1000, 1'000'000, 100}),
              "resource limit: decompressed size exceeds limit 1000 during inflation\n"
              "  while decompressing DEFLATE data\n  while reading ZIP entry 'z'");
    // Output of exactly the limit is accepted.
    EXPECT_EQ(declaring(5000).error(ZipLimits{5000, 1'000'000, 100}), "read");
    EXPECT_EQ(declaring(4999).error(ZipLimits{4999, 1'000'000, 100}),
              "resource limit: decompressed size exceeds limit 4999 during inflation\n"
              "  while decompressing DEFLATE data\n  while reading ZIP entry 'z'");
}

TEST(ZipDecompress, EncryptedEntryIsAnEncryptionError) {
    TestEntry entry = stored_entry("secret", "not really secret");
    // Only the flag marks the entry as encrypted; the payload is plain. The refusal therefore
    // rests on the flag and not on a failed attempt to decode.
    entry.flags = 0x0001;
    auto read = OneEntry(entry).read();
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error().error_kind(), core::ErrorKind::Encryption);
    // The kind has to survive the conversion to the general error type, so that callers further up
    // can still tell encryption from damage.
    EXPECT_EQ(core::classified_kind(container_error_to_error(std::move(read).error())), core::ErrorKind::Encryption);
}

TEST(ZipDecompress, InflationStopsAtTheDeclaredSize) {
    const Bytes zeros(5000, 0);
    struct Case {
        std::uint32_t declared;
        std::string text;
    };
    // The stream inflates to 5000 bytes. A declared 0 is a real bound and does not mean "unknown".
    // Declaring too much is accepted, and the default limits are too high to interfere, so the
    // declared size alone decides.
    const Case cases[] = {
        {10, "ZIP error: DEFLATE data inflates past the declared uncompressed size 10\n"
             "  while decompressing DEFLATE data\n  while reading ZIP entry 'z'"},
        {0, "ZIP error: DEFLATE data inflates past the declared uncompressed size 0\n"
            "  while decompressing DEFLATE data\n  while reading ZIP entry 'z'"},
        {4999, "ZIP error: DEFLATE data inflates past the declared uncompressed size 4999\n"
               "  while decompressing DEFLATE data\n  while reading ZIP entry 'z'"},
        {5000, "read"},
        // A stream that ends early is simply shorter.
        {9000, "read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.declared);
        TestEntry entry = deflated_entry("z", zeros);
        entry.uncompressed_size = c.declared;
        OneEntry one(entry);
        EXPECT_EQ(one.error(), c.text);
    }
}

TEST(ZipDecompress, RatioPastTheFloorIsRefusedBeforeInflating) {
    // 11 MiB of zeros deflate about 1000:1; a smaller part at that ratio reads.
    const Bytes zeros(11 * 1024 * 1024, 0);
    TestEntry entry = deflated_entry("big", zeros);
    OneEntry one(entry);
    auto archive = zip_open(one.bytes, nullptr, default_zip_limits);
    ASSERT_TRUE(archive.ok());
    auto read = read_entry(archive.value(), archive.value().entries()[0]);
    ASSERT_FALSE(read.ok());
    // The ratio is computed here by the same whole-number division, because the compressed size
    // depends on the compressor and is not a fixed number.
    EXPECT_EQ(read.error().text(), core::format("resource limit: compression ratio {}:1 exceeds limit 100:1 for 'big'\n"
                                                "  while reading ZIP entry 'big'",
                                                zeros.size() / entry.compressed_size));
    // A total of zero shows that the refusal came from the declared sizes, before a byte was
    // inflated.
    EXPECT_EQ(archive.value().total_decompressed(), 0u);

    // Exactly the floor, which the ratio check still lets through; only larger sizes are tested.
    TestEntry small = deflated_entry("small", Bytes(limits::ratio_check_floor, 0));
    EXPECT_EQ(OneEntry(small).error(), "read");
}

TEST(ZipDecompress, ShortDeflateStreams) {
    Bytes content(70'000, 'q');
    // Changing every third byte keeps the content from being one long run, so the stream is not
    // trivially small and half of it is a real cut.
    for (std::size_t i = 0; i < content.size(); i += 3)
        content[i] = static_cast<std::uint8_t>(i % 97);
    TestEntry entry = deflated_entry("t", content);
    // Cut the stream in half: the decompressor runs out of input.
    entry.payload.resize(entry.payload.size() / 2);
    // The compressed size has to shrink with the payload; otherwise the entry's data would run on
    // into the records that follow it. The cut stream lacks its final block, which makes this an
    // error, unlike a complete stream that is shorter than declared.
    entry.compressed_size = static_cast<std::uint32_t>(entry.payload.size());
    OneEntry one(entry);
    EXPECT_EQ(one.error(),
              "ZIP error: DEFLATE decompression stalled\n  while decompressing DEFLATE data\n"
              "  while reading ZIP entry 't'");
}

TEST(ZipDecompress, TextBufferHoldsTheSameBytes) {
    const Bytes content = testing::to_bytes("<w:document>text</w:document>");
    auto bytes = build_zip({deflated_entry("d.xml", content)});
    auto archive = zip_open(bytes, nullptr, default_zip_limits);
    ASSERT_TRUE(archive.ok());
    core::NullDiagnostics sink;
    // Called with the archive bytes and the entry directly, so the sink and the limits are passed
    // here and not taken from the opened archive.
    auto text = decompress_entry_text(bytes, archive.value().entries()[0], sink, default_zip_limits);
    ASSERT_TRUE(text.ok()) << text.error().text();
    EXPECT_EQ(text.value(), "<w:document>text</w:document>");
}

}  // namespace decompress_test
}  // namespace zarn::containers
