/*
 * Builds small font files in memory and checks how a face is found in them and how its tables are
 * then read. sfnt_face_directory turns a face index into the offset of that face's table
 * directory, and sfnt_face_table takes this offset and a tag to return the table's bytes. A bad
 * header is an error with a text, whereas a table that can't be read is just empty.
 */
#include "font/src/ttf/sfnt_collection.h"

#include "font/tests/sfnt_builder.h"

#include <gtest/gtest.h>

#include <string>

namespace zarn::font {
namespace sfnt_collection_test {

using test::Bytes;
using test::put16;
using test::put32;

// The offset counts from the start of the file, not from the directory, which is what lets two
// faces point at the same bytes.
struct TableRecord {
    std::string tag;
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
};

// Writes 12 bytes of header and 16 per record, so two records take 44. Tags must have exactly four
// characters, or every later offset shifts.
void put_directory(Bytes& out, std::initializer_list<TableRecord> records) {
    put32(out, 0x4F54544F);  // "OTTO"
    put16(out, unsigned(records.size()));
    put16(out, 0);
    put16(out, 0);
    put16(out, 0);
    for (const TableRecord& record : records) {
        out.insert(out.end(), record.tag.begin(), record.tag.end());
        // The checksum, left at zero.
        put32(out, 0);
        put32(out, record.offset);
        put32(out, record.length);
    }
}

// Two faces that share their "CFF " table and have a cmap each, as the
// faces of one family for several languages do: header (20 bytes), two
// directories of two records (44 bytes each), then "abcd", "xy", "zw".
Bytes two_face_collection() {
    // The offsets are worked out by hand: directories at 20 and 64, "abcd" at 108, "xy" at 112,
    // "zw" at 114, 116 bytes in all. A change of layout must be carried into them and into the
    // tests' numbers.
    Bytes out;
    put32(out, 0x74746366);  // "ttcf"
    put32(out, 0x00010000);
    put32(out, 2);
    put32(out, 20);
    put32(out, 64);
    put_directory(out, {{"CFF ", 108, 4}, {"cmap", 112, 2}});
    put_directory(out, {{"CFF ", 108, 4}, {"cmap", 114, 2}});
    for (char c : std::string("abcdxyzw"))
        out.push_back(std::uint8_t(c));
    return out;
}

std::string text_of(std::span<const std::uint8_t> bytes) { return std::string(bytes.begin(), bytes.end()); }

TEST(SfntCollection, EachFaceFindsItsOwnAndTheSharedTables) {
    const Bytes file = two_face_collection();
    struct Case {
        std::uint32_t index;
        std::size_t directory;
        const char* cmap;
    };
    for (const Case& c : {Case{0, 20, "xy"}, Case{1, 64, "zw"}}) {
        const auto directory = sfnt_face_directory(file, c.index);
        // The streamed message is evaluated only on failure, so error() is not called on a good
        // result.
        ASSERT_TRUE(directory.ok()) << c.index << ": " << directory.error().text();
        EXPECT_EQ(directory.value(), c.directory);
        EXPECT_EQ(text_of(sfnt_face_table(file, directory.value(), "CFF ")), "abcd") << c.index;
        EXPECT_EQ(text_of(sfnt_face_table(file, directory.value(), "cmap")), c.cmap) << c.index;
        EXPECT_TRUE(sfnt_face_table(file, directory.value(), "glyf").empty()) << c.index;
    }
}

TEST(SfntCollection, AFileOfOneFaceIsFaceZero) {
    Bytes file;
    // One record makes a directory of 12 + 16 = 28 bytes, so the table starts at 28.
    put_directory(file, {{"cmap", 28, 2}});
    file.push_back('x');
    file.push_back('y');
    const auto directory = sfnt_face_directory(file, 0);
    ASSERT_TRUE(directory.ok()) << directory.error().text();
    EXPECT_EQ(directory.value(), 0u);
    EXPECT_EQ(text_of(sfnt_face_table(file, 0, "cmap")), "xy");
    EXPECT_FALSE(sfnt_face_directory(file, 1).ok());
}

TEST(SfntCollection, DamagedHeadersFailWithTheirReason) {
    Bytes many_faces = two_face_collection();
    // Low byte of the big-endian face count at bytes 8 to 11. Index 3 is then below the count, so
    // the call gets as far as the size: 12 + 4 · 255 = 1,032 bytes of header against 116.
    many_faces[11] = 0xFF;  // 255 faces, whose offsets the file cannot hold
    Bytes far_directory = two_face_collection();
    // Low byte of the second directory offset at bytes 16 to 19, turning 64 into 255.
    far_directory[19] = 0xFF;  // face 1's directory at 255, past the end
    struct Case {
        const char* label;
        Bytes file;
        std::uint32_t index;
        std::string error;
    };
    const Case cases[] = {
        {"short", Bytes{'t', 't', 'c', 'f'}, 0, "font file of 4 bytes is too short for a table directory"},
        {"index past the faces", two_face_collection(), 2, "font collection has 2 faces, not face 2"},
        {"offsets past the file", many_faces, 3, "font collection of 116 bytes cannot hold 255 face offsets"},
        {"directory past the file", far_directory, 1,
         "face 1 of the font collection has its directory at 255, past the file's 116 bytes"},
    };
    for (const Case& c : cases) {
        const auto directory = sfnt_face_directory(c.file, c.index);
        ASSERT_FALSE(directory.ok()) << c.label;
        EXPECT_EQ(directory.error().text(), c.error) << c.label;
    }
}

TEST(SfntCollection, ATablePastTheEndOfTheFileIsAbsent) {
    Bytes file = two_face_collection();
    // "abcd" ends at 112 and still fits; "xy" would need bytes 112 and 113.
    file.resize(113);  // "cmap" of face 0 now ends one byte past the file
    EXPECT_EQ(text_of(sfnt_face_table(file, 20, "CFF ")), "abcd");
    EXPECT_TRUE(sfnt_face_table(file, 20, "cmap").empty());
    // A directory offset beyond the file also gives an empty table.
    EXPECT_TRUE(sfnt_face_table(file, 500, "cmap").empty());
}

}  // namespace sfnt_collection_test
}  // namespace zarn::font
