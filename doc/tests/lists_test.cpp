/*
 * The tests write list tables and override tables as bytes, parse them, and look up the kind,
 * start and numbering of a paragraph's list level. tables_of joins both tables in one stream and
 * records where each lies, and parse hands these places to the reader. The lookup goes from a
 * paragraph's override number to the override, from there to its list, and then to the level,
 * which the override may change. The damage tests alter the bytes or the recorded places of a good
 * stream, so they depend on the exact layout written here.
 */
#include "doc/src/lists.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zarn::doc {
namespace lists_test {

using Bytes = std::vector<std::uint8_t>;

void put_u16(Bytes& out, std::uint16_t value) {
    out.push_back(std::uint8_t(value));
    out.push_back(std::uint8_t(value >> 8));
}
void put_u32(Bytes& out, std::uint32_t value) {
    // The low half goes first, so the four bytes are little-endian as a whole.
    put_u16(out, std::uint16_t(value));
    put_u16(out, std::uint16_t(value >> 16));
}

// Values of a level's format byte, which follows its four-byte start. Both bullet and no_number
// are expected to give an unordered list.
constexpr std::uint8_t decimal = 0;
constexpr std::uint8_t lower_letter = 4;
constexpr std::uint8_t bullet = 23;
constexpr std::uint8_t no_number = 255;

// One LVL: the fixed part, a paragraph and a character sprm area and the
// number text, which the reader only steps over.
Bytes level(std::int32_t start, std::uint8_t format) {
    // A level takes 41 bytes: 28 fixed, 3 + 4 of sprms, 2 for the text length and 4 for two units.
    // Levels follow each other without offsets, so a reader that misjudges one of these sizes
    // misreads the levels behind it.
    Bytes out;
    put_u32(out, std::uint32_t(start));
    out.push_back(format);
    out.resize(24, 0);
    out.push_back(3);  // character sprms
    out.push_back(4);  // paragraph sprms
    out.push_back(0);
    out.push_back(0);
    out.insert(out.end(), 7, 0xAA);
    put_u16(out, 2);
    put_u16(out, 0);
    put_u16(out, u'.');
    return out;
}

// The number of levels picks the form: exactly one sets the simple flag in list_table. Other lists
// must have nine, which nine() fills up.
struct ListSpec {
    std::int32_t id;
    std::vector<std::pair<std::int32_t, std::uint8_t>> levels;  // one for a simple list, else nine
};

// The PlfLst and the levels after it; its lcb leaves the levels out.
Bytes list_table(const std::vector<ListSpec>& lists, std::uint32_t& lcb) {
    Bytes out;
    put_u16(out, std::uint16_t(lists.size()));
    for (const ListSpec& list : lists) {
        put_u32(out, std::uint32_t(list.id));
        out.resize(out.size() + 22, 0);
        out.push_back(list.levels.size() == 1 ? 0x01 : 0x00);
        out.push_back(0);
    }
    // Taken before the levels are added: one list gives 2 + 28 = 30 bytes, the number in the
    // message about too many lists for the bytes.
    lcb = std::uint32_t(out.size());
    for (const ListSpec& list : lists)
        for (const auto& [start, format] : list.levels) {
            const Bytes bytes = level(start, format);
            out.insert(out.end(), bytes.begin(), bytes.end());
        }
    return out;
}

// A change with start restarts a level and keeps its format; one with whole brings a complete
// level that takes its place.
struct LevelChange {
    std::uint8_t level;
    std::optional<std::int32_t> start;
    std::optional<std::pair<std::int32_t, std::uint8_t>> whole;
};
struct OverrideSpec {
    std::int32_t list_id;
    std::vector<LevelChange> changes;
};

Bytes override_table(const std::vector<OverrideSpec>& overrides) {
    // All 16-byte entries come first, then for each override four more bytes and its changes.
    // Those four bytes are there even when an override has no changes.
    Bytes out;
    put_u32(out, std::uint32_t(overrides.size()));
    for (const OverrideSpec& entry : overrides) {
        put_u32(out, std::uint32_t(entry.list_id));
        out.resize(out.size() + 8, 0);
        out.push_back(std::uint8_t(entry.changes.size()));
        out.resize(out.size() + 3, 0);
    }
    for (const OverrideSpec& entry : overrides) {
        put_u32(out, 0);
        for (const LevelChange& change : entry.changes) {
            put_u32(out, std::uint32_t(change.start.value_or(0)));
            // The low bits hold the level, 0x10 marks a new start and 0x20 a full level behind the
            // change. Replacing level 1 without a restart gives 0x21.
            put_u32(out, change.level | (change.start ? 0x10u : 0u) | (change.whole ? 0x20u : 0u));
            if (change.whole) {
                const Bytes bytes = level(change.whole->first, change.whole->second);
                out.insert(out.end(), bytes.begin(), bytes.end());
            }
        }
    }
    return out;
}

// Fills up with decimal levels from 1, which is what a lookup of an unlisted level then finds.
std::vector<std::pair<std::int32_t, std::uint8_t>> nine(std::vector<std::pair<std::int32_t, std::uint8_t>> first) {
    first.resize(9, {1, decimal});
    return first;
}

// A table stream holding the list table, then the overrides.
struct Tables {
    Bytes table;
    std::uint32_t list_lcb = 0;
    std::uint32_t override_fc = 0;
    std::uint32_t override_lcb = 0;
};
Tables tables_of(const std::vector<ListSpec>& lists, const std::vector<OverrideSpec>& overrides) {
    Tables t;
    t.table = list_table(lists, t.list_lcb);
    // The overrides start after the levels, not at list_lcb, which stops before them.
    t.override_fc = std::uint32_t(t.table.size());
    const Bytes more = override_table(overrides);
    t.override_lcb = std::uint32_t(more.size());
    t.table.insert(t.table.end(), more.begin(), more.end());
    return t;
}

core::Result<DocListTables> parse(const Tables& t) {
    return parse_list_tables(t.table, 0, t.list_lcb, t.override_fc, t.override_lcb);
}

TEST(DocListTables, PlaceOfAParagraphByOverrideAndLevel) {
    const Tables t = tables_of(
        {
            {7, nine({{3, decimal}, {1, lower_letter}})},
            {8, nine({{1, bullet}, {1, bullet}})},
            {9, {{5, decimal}}},  // simple: one level for all
            {10, nine({{1, no_number}, {-4, decimal}})},
        },
        {
            {7, {}},
            {8, {}},
            {9, {}},
            {10, {}},
            {7, {{0, 10, {}}, {1, {}, {{2, bullet}}}}},  // restarts level 0, level 1 made bullets
            {99, {}},                                    // a list the table lacks
        });
    auto parsed = parse(t);
    ASSERT_TRUE(parsed.ok()) << parsed.error().text();
    const DocListTables& tables = parsed.value();
    struct Case {
        const char* name;
        std::uint16_t ilfo;
        std::uint8_t level;
        std::optional<core::ListKind> kind;
        std::uint64_t start;
        core::ListNumbering numbering = core::ListNumbering::Decimal;
    };
    using enum core::ListKind;
    // Override numbers count from 1, so 5 is the entry that restarts list 7 and 7 is one past the
    // six given. A case without a kind expects no place at all.
    const Case cases[] = {
        {"numbered from 3", 1, 0, Ordered, 3},
        {"lettered sublevel", 1, 1, Ordered, 1, core::ListNumbering::LowerLetter},
        {"bullets", 2, 0, Unordered, 1},
        {"a simple list's one level serves every level", 3, 4, Ordered, 5},
        {"a level without numbers is unordered", 4, 0, Unordered, 1},
        {"a negative start counts from 0", 4, 1, Ordered, 0},
        {"override restarts", 5, 0, Ordered, 10},
        {"override replaces a level", 5, 1, Unordered, 2},
        {"override leaves other levels", 5, 2, Ordered, 1},
        {"no list", 0, 0, {}, 0},
        {"override names a missing list", 6, 0, {}, 0},
        {"past the overrides", 7, 0, {}, 0},
        {"numbering turned off", 0xF801, 0, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<DocListPlace> place = doc_list_place(tables, c.ilfo, c.level);
        // Both must agree before the values are read, since either optional may be empty.
        ASSERT_EQ(place.has_value(), c.kind.has_value());
        if (!place)
            continue;
        EXPECT_EQ(place->kind, *c.kind);
        EXPECT_EQ(place->start, c.start);
        EXPECT_EQ(place->numbering, c.numbering);
    }
}

TEST(DocListTables, DamagedTablesFail) {
    // One list and one override without changes; each damaged copy below starts from it.
    const Tables good = tables_of({{7, nine({})}}, {{7, {}}});
    struct Case {
        const char* name;
        Tables tables;
        std::string text;
    };
    Tables past = good;
    // A single byte too long is enough to be refused.
    past.override_lcb += 1;
    Tables too_many_lists = good;
    too_many_lists.table[0] = 0x11;
    too_many_lists.table[1] = 0x27;  // 10,001
    Tables lists_past_lcb = good;
    // Two lists would need 2 + 56 bytes, but the length still covers 30.
    lists_past_lcb.table[0] = 2;
    Tables levels_cut = good;
    // 100 bytes hold two levels of 41 bytes and part of a third, where nine are due. The override
    // table is cut off as well, so its length is set to 0 to leave the levels as the damage under
    // test.
    levels_cut.table.resize(levels_cut.list_lcb + 100);
    levels_cut.override_lcb = 0;
    Tables too_many_overrides = good;
    // The list count has two bytes but this count has four; the upper two stay zero, so it reads
    // 10,001.
    too_many_overrides.table[too_many_overrides.override_fc] = 0x11;
    too_many_overrides.table[too_many_overrides.override_fc + 1] = 0x27;
    const Case cases[] = {
        {"overrides past the stream", past,
         "PlfLfo out of bounds: offset " + std::to_string(good.override_fc) + ".." +
             std::to_string(good.override_fc + good.override_lcb + 1) + ", table stream length " +
             std::to_string(good.table.size())},
        {"too many lists", too_many_lists, "PlfLst has too many lists: 10001, maximum is 10000"},
        {"more lists than bytes", lists_past_lcb, "PlfLst of 2 lists runs past its 30 bytes"},
        {"levels cut", levels_cut, "list 0 of PlfLst: its levels run past the table stream"},
        {"too many overrides", too_many_overrides,
         "PlfLfo has too many list overrides: 10001, maximum is 10000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto parsed = parse(c.tables);
        ASSERT_FALSE(parsed.ok());
        EXPECT_EQ(parsed.error().text(), c.text);
    }
}

TEST(DocListTables, DamagedLevelChangesKeepTheOverrides) {
    Tables t = tables_of({{7, nine({{2, decimal}})}}, {{7, {{0, 6, {}}}}, {7, {{0, 9, {}}}}});
    // Cut the second override's level change: the first keeps its restart.
    t.table.resize(t.table.size() - 4);
    // The length must shrink with the stream, otherwise the whole table would be refused as out of
    // bounds. What is lost is the change's level and flags; its start value, 9, is still there.
    t.override_lcb -= 4;
    auto parsed = parse(t);
    ASSERT_TRUE(parsed.ok()) << parsed.error().text();
    ASSERT_EQ(parsed.value().overrides.size(), 2u);
    EXPECT_EQ(doc_list_place(parsed.value(), 1, 0)->start, 6u);
    // The cut change has no effect, so the start is the list's own 2 and not 9.
    EXPECT_EQ(doc_list_place(parsed.value(), 2, 0)->start, 2u);
}

}  // namespace lists_test
}  // namespace zarn::doc
