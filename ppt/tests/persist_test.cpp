#include "ppt/src/persist.h"

#include "ppt/tests/record_builder.h"
#include "ppt/tests/recording_sink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace zarn::ppt {
namespace persist_test {

using test::Bytes;
using test::persist_directory_atom;
using test::persist_entry;

using IdMap = std::map<std::uint32_t, std::uint64_t>;

// Appends records to a stream and tells where each went. The stream starts
// with four filler bytes, since offset 0 ends an edit chain.
struct Layout {
    Bytes stream = Bytes(4, 0xEE);
    std::uint32_t add(const Bytes& record) {
        const auto at = std::uint32_t(stream.size());
        stream.insert(stream.end(), record.begin(), record.end());
        return at;
    }
};

// One saved edit: its DocumentContainer ID and its PersistDirectoryAtom.
struct Edit {
    std::uint32_t doc_persist_id;
    Bytes directory;
};

struct Chain {
    Bytes stream;
    std::uint64_t newest = 0;
    std::vector<std::uint32_t> atoms;  // oldest first
};

// Lays out the edits oldest first, each directory before its UserEditAtom,
// the stream padded to `min_size` bytes.
Chain build_chain(const std::vector<Edit>& edits, std::size_t min_size = 0) {
    Layout layout;
    Chain chain;
    std::uint32_t previous = 0;
    for (const Edit& edit : edits) {
        const std::uint32_t directory = layout.add(edit.directory);
        previous = layout.add(test::user_edit_atom(previous, directory, edit.doc_persist_id));
        chain.atoms.push_back(previous);
    }
    if (layout.stream.size() < min_size)
        layout.stream.resize(min_size, 0);
    chain.stream = std::move(layout.stream);
    chain.newest = previous;
    return chain;
}

// Where the offsetLastEdit field of the UserEditAtom at `atom` lies.
std::size_t last_edit_field(std::uint32_t atom) { return atom + 8 + 8; }

IdMap sorted(const PersistDirectory& directory) { return IdMap(directory.offsets.begin(), directory.offsets.end()); }

// "Kind @offset: message", the offset left out when there is none.
std::vector<std::string> described(const test::RecordingSink& sink) {
    std::vector<std::string> out;
    for (const core::Warning& warning : sink.warnings) {
        std::string text = warning.kind.custom_name;
        if (warning.offset)
            text += " @" + std::to_string(*warning.offset);
        out.push_back(text + ": " + warning.message);
    }
    return out;
}

TEST(ParsePersistDirectory, MergesTheEditChainNewestFirst) {
    struct Case {
        const char* name;
        std::vector<Edit> edits;  // oldest first
        IdMap offsets;
        std::uint32_t doc_persist_id;
    };
    const Case cases[] = {
        {"one edit", {{7, persist_directory_atom({persist_entry(1, {10, 20, 30})})}}, {{1, 10}, {2, 20}, {3, 30}}, 7},
        {"the newer edit wins",
         {{1, persist_directory_atom({persist_entry(2, {11}), persist_entry(3, {12})})},
          {2, persist_directory_atom({persist_entry(3, {22})})}},
         {{2, 11}, {3, 22}},
         2},
        // The DocumentContainer ID comes from the newest edit only.
        {"three edits",
         {{1, persist_directory_atom({persist_entry(5, {100})})},
          {1, persist_directory_atom({persist_entry(6, {200})})},
          {9, persist_directory_atom({persist_entry(5, {900})})}},
         {{5, 900}, {6, 200}},
         9},
        {"an entry without offsets", {{1, persist_directory_atom({persist_entry(4, {}), persist_entry(8, {40})})}},
         {{8, 40}},
         1},
        // The IDs of an entry run on past the 20 bits of its first ID.
        {"IDs past 20 bits", {{1, persist_directory_atom({persist_entry(0xFFFFF, {10, 20})})}},
         {{0xFFFFF, 10}, {0x100000, 20}},
         1},
        {"stray bytes after the last entry",
         {{1, persist_directory_atom({persist_entry(1, {50}), Bytes{1, 2, 3}})}},
         {{1, 50}},
         1},
        // Only the record type of a directory is checked.
        {"a directory header with version and instance",
         {{1, test::concat({test::header(0xF, 3, 0x1772, 8), persist_entry(1, {50})})}},
         {{1, 50}},
         1},
        // The record's length bounds the directory, not the stream.
        {"bytes after the directory record",
         {{1, test::concat({persist_directory_atom({persist_entry(1, {50})}), persist_entry(2, {60})})}},
         {{1, 50}},
         1},
        {"an empty directory", {{3, persist_directory_atom({})}}, {}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Chain chain = build_chain(c.edits, 1000);
        test::RecordingSink sink;
        auto directory = parse_persist_directory(chain.stream, chain.newest, sink);
        ASSERT_TRUE(directory.ok()) << directory.error().text();
        EXPECT_EQ(sorted(directory.value()), c.offsets);
        EXPECT_EQ(directory.value().doc_persist_id, c.doc_persist_id);
        EXPECT_TRUE(sink.warnings.empty()) << described(sink).front();
    }
}

struct WarnCase {
    std::string name;
    Bytes stream;
    std::uint64_t start;
    IdMap offsets;
    std::vector<std::string> warnings;
};

WarnCase offset_at_the_stream_end() {
    Chain chain = build_chain({{1, persist_directory_atom({persist_entry(1, {0, 0})})}});
    const auto length = std::uint32_t(chain.stream.size());
    // The directory sits at 4: header, entry word, then the two offsets.
    test::patch_u32(chain.stream, 4 + 8 + 4, length);
    test::patch_u32(chain.stream, 4 + 8 + 8, length - 1);
    return {"an offset equal to the stream length",
            chain.stream,
            chain.newest,
            {{1, length}, {2, length - 1}},
            {"InvalidPersistOffset: persist ID 1 offset " + std::to_string(length) + " exceeds stream length " +
             std::to_string(length)}};
}

// The newest directory announces 3 offsets and holds 2; the older one is
// still read.
WarnCase truncated_entry() {
    Bytes cut;
    test::put_u32(cut, 1 | 3u << 20);
    test::put_u32(cut, 10);
    test::put_u32(cut, 20);
    const Chain chain = build_chain({{1, persist_directory_atom({persist_entry(1, {99}), persist_entry(9, {30})})},
                                     {1, persist_directory_atom({cut})}});
    // The newest directory follows the oldest atom; its offset slots follow
    // its header and entry word.
    const std::uint64_t slots = chain.atoms[0] + 36 + 8 + 4;
    return {"a truncated entry",
            chain.stream,
            chain.newest,
            {{1, 10}, {2, 20}, {9, 30}},
            {"TruncatedPersistEntry @" + std::to_string(slots) + ": persist directory entry truncated at offset " +
             std::to_string(slots) + ": need 12 bytes for 3 offsets, have 8"}};
}

WarnCase truncated_entry_without_offsets() {
    Bytes cut;
    test::put_u32(cut, 4 | 2u << 20);
    const Chain chain = build_chain({{1, persist_directory_atom({persist_entry(1, {10}), cut})}});
    const std::uint64_t slots = 4 + 8 + 8 + 4;
    return {"a truncated entry with no whole offset",
            chain.stream,
            chain.newest,
            {{1, 10}},
            {"TruncatedPersistEntry @" + std::to_string(slots) + ": persist directory entry truncated at offset " +
             std::to_string(slots) + ": need 8 bytes for 2 offsets, have 0"}};
}

// The last record of the stream claims 100 data bytes and has 14: the
// directory ends with the stream, in the middle of its second entry.
WarnCase directory_cut_at_the_stream_end() {
    Layout layout;
    const std::uint32_t atom = layout.add(test::user_edit_atom(0, 4 + 36, 1));
    Bytes second;
    test::put_u32(second, 2 | 2u << 20);
    test::put_u32(second, 30);
    const std::uint32_t directory = layout.add(test::concat({test::header(0, 0, 0x1772, 100),
                                                             persist_entry(1, {20}), second, Bytes{7, 7}}));
    const std::uint64_t slots = directory + 8 + 8 + 4;
    return {"a directory cut at the stream end",
            layout.stream,
            atom,
            {{1, 20}, {2, 30}},
            {"TruncatedPersistEntry @" + std::to_string(slots) + ": persist directory entry truncated at offset " +
             std::to_string(slots) + ": need 8 bytes for 2 offsets, have 6"}};
}

WarnCase cycle_to_the_newest() {
    Chain chain = build_chain({{1, persist_directory_atom({persist_entry(1, {10})})},
                               {2, persist_directory_atom({persist_entry(2, {20})})},
                               {3, persist_directory_atom({persist_entry(3, {30})})}});
    test::patch_u32(chain.stream, last_edit_field(chain.atoms[0]), std::uint32_t(chain.newest));
    const std::string at = std::to_string(chain.newest);
    return {"the oldest edit links back to the newest",
            chain.stream,
            chain.newest,
            {{1, 10}, {2, 20}, {3, 30}},
            {"CircularEditChain @" + at + ": UserEditAtom chain cycle detected at offset " + at}};
}

WarnCase edit_linking_to_itself() {
    Chain chain = build_chain({{1, persist_directory_atom({persist_entry(1, {10})})}});
    test::patch_u32(chain.stream, last_edit_field(chain.atoms[0]), std::uint32_t(chain.newest));
    const std::string at = std::to_string(chain.newest);
    return {"an edit linking to itself",
            chain.stream,
            chain.newest,
            {{1, 10}},
            {"CircularEditChain @" + at + ": UserEditAtom chain cycle detected at offset " + at}};
}

// Two edits name one directory: its faults are reported once.
WarnCase shared_directory() {
    Layout layout;
    const std::uint32_t directory = layout.add(persist_directory_atom({persist_entry(1, {5000})}));
    const std::uint32_t older = layout.add(test::user_edit_atom(0, directory, 1));
    const std::uint32_t newer = layout.add(test::user_edit_atom(older, directory, 2));
    return {"a directory shared by two edits",
            layout.stream,
            newer,
            {{1, 5000}},
            {"InvalidPersistOffset: persist ID 1 offset 5000 exceeds stream length " +
             std::to_string(layout.stream.size())}};
}

TEST(ParsePersistDirectory, WarnsAndKeepsWhatItRead) {
    const WarnCase cases[] = {
        offset_at_the_stream_end(),
        truncated_entry(),
        truncated_entry_without_offsets(),
        directory_cut_at_the_stream_end(),
        cycle_to_the_newest(),
        edit_linking_to_itself(),
        shared_directory(),
        {"start offset 0", build_chain({{4, persist_directory_atom({persist_entry(1, {10})})}}).stream, 0, {}, {}},
    };
    for (const WarnCase& c : cases) {
        SCOPED_TRACE(c.name);
        test::RecordingSink sink;
        auto directory = parse_persist_directory(c.stream, c.start, sink);
        ASSERT_TRUE(directory.ok()) << directory.error().text();
        EXPECT_EQ(sorted(directory.value()), c.offsets);
        EXPECT_EQ(described(sink), c.warnings);
    }
}

TEST(ParsePersistDirectory, ReadsAtMostAThousandEdits) {
    for (const std::uint32_t count : {1000u, 1001u}) {
        SCOPED_TRACE(count);
        // Edit i (oldest first) lists ID i + 1.
        std::vector<Edit> edits;
        for (std::uint32_t i = 0; i < count; ++i)
            edits.push_back({i + 1, persist_directory_atom({persist_entry(i + 1, {8})})});
        const Chain chain = build_chain(edits);
        test::RecordingSink sink;
        auto directory = parse_persist_directory(chain.stream, chain.newest, sink);
        ASSERT_TRUE(directory.ok()) << directory.error().text();
        EXPECT_EQ(directory.value().doc_persist_id, count);
        EXPECT_EQ(directory.value().offsets.size(), 1000u);
        EXPECT_EQ(directory.value().offsets.count(count), 1u);
        if (count == 1000) {
            EXPECT_EQ(directory.value().offsets.count(1), 1u);
            EXPECT_TRUE(sink.warnings.empty());
        } else {
            EXPECT_EQ(directory.value().offsets.count(1), 0u);
            const std::string at = std::to_string(chain.atoms[0]);
            EXPECT_EQ(described(sink), std::vector<std::string>{"EditChainTooLong @" + at +
                                                                ": UserEditAtom chain exceeded 1000 entries, stopping"});
        }
    }
}

TEST(ParsePersistDirectory, FailsOnAnUnreadableChain) {
    // A directory at 4, its edit at 20.
    const Chain good = build_chain({{1, persist_directory_atom({persist_entry(1, {8})})}});
    ASSERT_EQ(good.newest, 20u);

    Layout odd_type;
    odd_type.add(test::atom(3, Bytes(28, 0)));

    const Bytes whole = test::concat({Bytes(4, 0), test::user_edit_atom(0, 0, 0)});
    const Bytes ten_data_bytes(whole.begin(), whole.begin() + 4 + 8 + 10);
    const Bytes header_only(whole.begin(), whole.begin() + 4 + 8);

    Layout self_directory;
    self_directory.add(test::user_edit_atom(0, 4, 0));

    Layout far_directory;
    far_directory.add(test::user_edit_atom(0, 700, 0));

    // The newest edit reads well; the one it links to is the directory.
    Bytes old_fails = good.stream;
    test::patch_u32(old_fails, last_edit_field(20), 4);

    struct Case {
        const char* name;
        Bytes stream;
        std::uint64_t start;
        std::string message;
        std::vector<std::string> context;  // innermost first
    };
    const Case cases[] = {
        {"a directory where the edit should be", good.stream, 4,
         "expected UserEditAtom (0x0FF5) at offset 4, found 0x1772", {"parsing UserEditAtom at offset 4"}},
        {"a small record type", odd_type.stream, 4, "expected UserEditAtom (0x0FF5) at offset 4, found 0x0003",
         {"parsing UserEditAtom at offset 4"}},
        {"start past the stream", good.stream, 500, "truncated record header at offset 500: need 8 bytes, have 0",
         {"reading UserEditAtom header", "parsing UserEditAtom at offset 500"}},
        {"start at the top of the offsets", good.stream, std::numeric_limits<std::uint64_t>::max(),
         "record header offset overflow at 18446744073709551615",
         {"reading UserEditAtom header", "parsing UserEditAtom at offset 18446744073709551615"}},
        {"an edit with 10 data bytes", ten_data_bytes, 4,
         "truncated UserEditAtom at offset 4: need 20 bytes of data, have 10", {"parsing UserEditAtom at offset 4"}},
        {"an edit with a header only", header_only, 4,
         "truncated UserEditAtom at offset 4: need 20 bytes of data, have 0", {"parsing UserEditAtom at offset 4"}},
        {"an edit where the directory should be", self_directory.stream, 4,
         "expected PersistDirectoryAtom (0x1772) at offset 4, found 0x0FF5",
         {"parsing PersistDirectoryAtom at offset 4"}},
        {"a directory past the stream", far_directory.stream, 4,
         "truncated record header at offset 700: need 8 bytes, have 0",
         {"reading PersistDirectoryAtom header", "parsing PersistDirectoryAtom at offset 700"}},
        {"an older edit that is not one", old_fails, 20, "expected UserEditAtom (0x0FF5) at offset 4, found 0x1772",
         {"parsing UserEditAtom at offset 4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::RecordingSink sink;
        auto directory = parse_persist_directory(c.stream, c.start, sink);
        ASSERT_FALSE(directory.ok());
        EXPECT_EQ(directory.error().message(), c.message);
        EXPECT_EQ(directory.error().context(), c.context);
        EXPECT_EQ(core::classified_kind(directory.error()), core::ErrorKind::Malformed);
    }
}

// Directory headers four bytes apart, each reaching to the end of a long run
// of zero words: every directory holds all those after it. Read one after
// the other they would cost a pass over the run each; the walk stops once it
// has read more words than the stream holds.
TEST(ParsePersistDirectory, StopsOnDirectoriesNestedInOneAnother) {
    constexpr std::uint32_t nested = 50;
    constexpr std::uint32_t tail_words = 2000;
    const std::uint32_t base = 4 + 36 * nested;  // after the filler and the edits
    Layout layout;
    std::uint32_t previous = 0;
    for (std::uint32_t j = nested; j-- > 0;)  // the newest edit names the first directory
        previous = layout.add(test::user_edit_atom(previous, base + 4 * j, 1));
    ASSERT_EQ(layout.stream.size(), base);
    // Each word reads as a header: type 0x1772 and, from the next word, a
    // length of 0x17720000.
    for (std::uint32_t i = 0; i <= nested; ++i)
        test::put_u32(layout.stream, 0x17720000);
    layout.stream.resize(layout.stream.size() + 4 * tail_words, 0);

    test::RecordingSink sink;
    auto directory = parse_persist_directory(layout.stream, previous, sink);
    ASSERT_TRUE(directory.ok()) << directory.error().text();
    const std::vector<std::string> kinds = sink.kinds();
    ASSERT_FALSE(kinds.empty());
    EXPECT_EQ(kinds.back(), "PersistDirectoryOverlap");
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), "PersistDirectoryOverlap"), 1);
    // The header words read as offsets past the stream: a pass over every
    // directory would warn about them about nested² / 2 times.
    EXPECT_LT(std::count(kinds.begin(), kinds.end(), "InvalidPersistOffset"), 2 * nested);
    // Whatever was read stands: the first directory's entry at its data start.
    EXPECT_EQ(directory.value().offsets.count(0x20000), 1u);
}

}  // namespace persist_test
}  // namespace zarn::ppt
