#include "app/src/output/spill_buffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace zarn::app {
namespace spill_buffer_test {

// Bytes come back in order however they were appended and read: in memory
// only, across the file and the part still in memory, in pieces that start
// and end inside a chunk, and a byte at a time. read_append keeps what its
// target held.
TEST(SpillBuffer, ReadsBackAppendedBytesInOrderInAnyPieces) {
    std::string written;
    for (int i = 0; i < 300; ++i)
        written += std::to_string(i) + ",";
    struct Case {
        std::size_t memory_limit;
        std::size_t append_piece;
        std::size_t read_piece;
    };
    const Case cases[] = {
        {1, 1, 1}, {1, 7, 64}, {40, 13, 5}, {40, 40, 40}, {40, 100, 33}, {4096, 17, 100}, {4096, 4096, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.memory_limit << " " << c.append_piece << " " << c.read_piece);
        SpillBuffer buffer(c.memory_limit);
        for (std::size_t at = 0; at < written.size(); at += c.append_piece)
            buffer.append(std::string_view(written).substr(at, c.append_piece));
        std::string appended = "head:";
        std::string replaced;
        for (std::size_t at = 0; at < written.size(); at += c.read_piece) {
            const std::size_t length = std::min(c.read_piece, written.size() - at);
            // Alternate the reads over one stream; single bytes also come
            // by read_byte.
            const std::size_t turn = at / c.read_piece;
            if (length == 1 && turn % 3 == 2) {
                auto byte = buffer.read_byte();
                ASSERT_TRUE(byte.ok());
                appended += char(byte.value());
            } else if (turn % 2 == 0) {
                ASSERT_TRUE(buffer.read_append(length, appended).ok());
            } else {
                ASSERT_TRUE(buffer.read(length, replaced).ok());
                EXPECT_EQ(replaced.size(), length);
                appended += replaced;
            }
        }
        EXPECT_EQ(appended, "head:" + written);
        auto past_end = buffer.read_append(1, appended);
        ASSERT_FALSE(past_end.ok());
        EXPECT_EQ(past_end.error().message(), "reading a temporary file back: it ended early");
        EXPECT_FALSE(buffer.read_byte().ok());
    }
}

// Once the bytes go to the file, large pieces are written from the
// caller's bytes and read into the caller's string, small ones through the
// buffer's own memory; mixed in any order they still come back in order,
// and a read past the end fails, adding nothing.
TEST(SpillBuffer, MixedPieceSizesAroundTheFileKeepTheirOrder) {
    struct Case {
        std::size_t memory_limit;
        std::vector<std::size_t> append_pieces;  // used in turn
        std::vector<std::size_t> read_pieces;    // used in turn
    };
    const Case cases[] = {
        {64, {3, 50, 1, 9}, {2, 40}},
        {64, {70, 2}, {100, 1, 1, 9}},
        {64, {5, 5, 5, 200}, {64}},
        {64, {8}, {7, 8, 9}},
    };
    std::string written;
    for (int i = 0; i < 400; ++i)
        written += std::to_string(i) + ";";
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.append_pieces.front() << " " << c.read_pieces.front());
        SpillBuffer buffer(c.memory_limit);
        for (std::size_t at = 0, i = 0; at < written.size(); ++i) {
            const std::size_t piece = c.append_pieces[i % c.append_pieces.size()];
            buffer.append(std::string_view(written).substr(at, piece));
            at += piece;
        }
        std::string read = ">";
        for (std::size_t at = 0, i = 0; at < written.size(); ++i) {
            const std::size_t piece = std::min(c.read_pieces[i % c.read_pieces.size()], written.size() - at);
            ASSERT_TRUE(buffer.read_append(piece, read).ok());
            at += piece;
        }
        EXPECT_EQ(read, ">" + written);
        ASSERT_FALSE(buffer.read_append(100, read).ok());
        EXPECT_EQ(read, ">" + written);
    }
}

}  // namespace spill_buffer_test
}  // namespace zarn::app
