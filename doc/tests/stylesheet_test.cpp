/*
 * Builds stylesheet tables in memory, parses them and checks what can be read from the result:
 * errors, stored styles, heading levels, paragraph formats and hidden text ranges. The builders
 * nest: property groups go into a style, styles into a sheet, and the sheet's bytes into the
 * parser. A style is named elsewhere by its position in the sheet, so the order of the list given
 * to the sheet builder decides which base a style gets and which index a test asks for.
 */
#include "doc/src/stylesheet.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zarn::doc {
namespace stylesheet_test {

using Bytes = std::vector<std::uint8_t>;

// Low byte first: 0x0FFE is stored as FE 0F.
void put_u16(Bytes& out, std::uint16_t value) {
    out.push_back(std::uint8_t(value));
    out.push_back(std::uint8_t(value >> 8));
}

constexpr std::uint16_t paragraph_kind = 1;
constexpr std::uint16_t character_kind = 2;
constexpr std::uint16_t user_style = 0x0FFE;

// One style (STD) as Word 97 writes it: the 10-byte base, the name and the
// property groups, each padded to an even length.
Bytes style(std::uint16_t sti, std::uint16_t kind, std::uint16_t base, const std::vector<Bytes>& groups,
            std::u16string name = u"S") {
    Bytes out;
    put_u16(out, sti);
    // The kind takes the low four bits and the base style's index the bits above them: kind 1 on
    // base 3 gives 0x0031.
    put_u16(out, std::uint16_t(kind | base << 4));
    put_u16(out, std::uint16_t(groups.size()));
    put_u16(out, 0);
    put_u16(out, 0);
    // The length counts 16-bit units without the zero unit written after the name, so "S" is
    // stored as length 1 and takes six bytes in all.
    put_u16(out, std::uint16_t(name.size()));
    for (char16_t unit : name)
        put_u16(out, unit);
    put_u16(out, 0);
    for (const Bytes& group : groups) {
        // The size is the one before padding: a three-byte group says 3 but takes up four bytes,
        // so a reader has to skip the pad byte itself.
        put_u16(out, std::uint16_t(group.size()));
        out.insert(out.end(), group.begin(), group.end());
        if (group.size() % 2 != 0)
            out.push_back(0);
    }
    return out;
}

// A paragraph style's groups: the PAPX (istd, then sprms) and the CHPX.
std::vector<Bytes> paragraph_groups(std::uint16_t istd, Bytes papx_sprms, Bytes chpx_sprms = {}) {
    // The style's own index leads the group, low byte first. Without character sprms the second
    // group is still there with size 0, so a paragraph style has two groups in every case.
    Bytes papx = {std::uint8_t(istd), std::uint8_t(istd >> 8)};
    papx.insert(papx.end(), papx_sprms.begin(), papx_sprms.end());
    return {papx, chpx_sprms};
}

// The sheet: an 18-byte header, then each style with its size; an empty
// style is a size of 0.
Bytes sheet(const std::vector<Bytes>& styles, std::uint16_t base_size = 10) {
    Bytes out;
    // The 18 leaves out these two size bytes, so a sheet without styles is 20 bytes long: three
    // 16-bit values and 14 zero bytes.
    put_u16(out, 18);
    put_u16(out, std::uint16_t(styles.size()));
    put_u16(out, base_size);
    out.resize(out.size() + 14, 0);
    for (const Bytes& std_bytes : styles) {
        // The builder above yields an even number of bytes for each style, so the next size can
        // follow directly without padding.
        put_u16(out, std::uint16_t(std_bytes.size()));
        out.insert(out.end(), std_bytes.begin(), std_bytes.end());
    }
    return out;
}

// Reports a parse error as a test failure and returns an empty sheet, because gtest's fatal
// assertions can't be used in a function that returns a value. Tests therefore check the number of
// styles before they index them.
DocStyleSheet parsed(const Bytes& table) {
    auto result = parse_stylesheet(table, 0, std::uint32_t(table.size()));
    if (!result.ok()) {
        ADD_FAILURE() << result.error().text();
        return {};
    }
    return std::move(result).value();
}

// Each of these is a property code of two bytes, low byte first, and then a value of one byte.
const Bytes outline_0 = {0x40, 0x26, 0x00};
const Bytes outline_9 = {0x40, 0x26, 0x09};
const Bytes vanish_on = {0x3C, 0x08, 0x01};
const Bytes vanish_off = {0x3C, 0x08, 0x00};

TEST(DocStyleSheet, DamagedSheetsFail) {
    Bytes too_many = sheet({});
    // Bytes 2 and 3 hold the style count. This makes it 0x0FFF, or 4095, one more than the
    // maximum, though no style follows.
    too_many[2] = 0xFF;
    too_many[3] = 0x0F;
    struct Case {
        const char* name;
        Bytes table;
        std::uint32_t lcb;
        std::string text;
    };
    const Case cases[] = {
        {"past the stream", sheet({}), 100, "STSH out of bounds: offset 0..100, table stream length 20"},
        {"header cut", Bytes{18, 0, 1}, 3, "STSH header too short: 3 bytes"},
        {"base under 10 bytes", sheet({}, 8), 20, "STSH style base too small: 8 bytes, need at least 10"},
        {"too many styles", too_many, 20, "STSH has too many styles: 4095, maximum is 4094"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto result = parse_stylesheet(c.table, 0, c.lcb);
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error().text(), c.text);
    }
    // A length of zero is no error: it gives a sheet without styles, even when the table itself is
    // empty.
    auto empty = parse_stylesheet({}, 0, 0);
    ASSERT_TRUE(empty.ok());
    EXPECT_TRUE(empty.value().styles.empty());
}

TEST(DocStyleSheet, StylesKeepKindBaseAndTheirProperties) {
    // The empty second entry still takes up index 1, so the two user styles after it are found at
    // 2 and 3.
    const Bytes table = sheet({
        style(0, paragraph_kind, no_style, paragraph_groups(0, {})),
        {},
        style(user_style, paragraph_kind, 0, paragraph_groups(2, {0x40, 0x26, 0x02, 0x0B, 0x46, 0x03, 0x00}),
              u"Chapter"),
        style(user_style, character_kind, no_style, {vanish_on}, u"Hid"),
    });
    const DocStyleSheet styles = parsed(table);
    ASSERT_EQ(styles.styles.size(), 4u);
    EXPECT_FALSE(styles.styles[1]);
    ASSERT_TRUE(styles.styles[2]);
    EXPECT_EQ(*styles.styles[2], (DocStyle{user_style, DocStyleKind::Paragraph, 0, {2, 3, {}}, {}}));
    ASSERT_TRUE(styles.styles[3]);
    EXPECT_EQ(*styles.styles[3], (DocStyle{user_style, DocStyleKind::Character, no_style, {}, true}));
}

TEST(DocStyleSheet, ASheetCutShortKeepsTheStylesBeforeTheCut) {
    Bytes table = sheet({style(1, paragraph_kind, no_style, paragraph_groups(1, outline_0)),
                         style(2, paragraph_kind, no_style, paragraph_groups(2, {}))});
    // The last style is 22 bytes long. The cut takes its empty character group's size and half of
    // its index, while the header still promises two styles.
    table.resize(table.size() - 3);
    const DocStyleSheet styles = parsed(table);
    ASSERT_EQ(styles.styles.size(), 1u);
    EXPECT_EQ(doc_style_heading_level(styles, 0), 1);
}

TEST(DocStyleSheet, HeadingLevelsFollowOutlineLevelsAndBuiltInHeadings) {
    // 0 Normal; 1 heading 1; 2 heading 9; 3 a user style with outline level
    // 0; 4 based on 3; 5 heading 2 set to body text; 6 and 7 based on each
    // other; 8 based on heading 1 with outline level 3.
    const Bytes table = sheet({
        style(0, paragraph_kind, no_style, paragraph_groups(0, {})),
        style(1, paragraph_kind, 0, paragraph_groups(1, {})),
        style(9, paragraph_kind, 0, paragraph_groups(2, {})),
        style(user_style, paragraph_kind, 0, paragraph_groups(3, outline_0)),
        style(user_style, paragraph_kind, 3, paragraph_groups(4, {})),
        style(2, paragraph_kind, 0, paragraph_groups(5, outline_9)),
        style(user_style, paragraph_kind, 7, paragraph_groups(6, {})),
        style(user_style, paragraph_kind, 6, paragraph_groups(7, {})),
        style(user_style, paragraph_kind, 1, paragraph_groups(8, {0x40, 0x26, 0x03})),
    });
    const DocStyleSheet styles = parsed(table);
    struct Case {
        std::uint16_t istd;
        std::optional<std::uint8_t> level;
    };
    // Outline level n means heading n + 1, so style 8 gives 4 from its own level 3, not 1 from its
    // base. Built-in heading 9 is capped at 6, and outline level 9 cancels the built-in heading of
    // style 5. Style 6 must end without a level despite the loop in its bases, and so must indexes
    // outside the sheet.
    const Case cases[] = {{0, {}}, {1, 1}, {2, 6}, {3, 1}, {4, 1}, {5, {}}, {6, {}}, {8, 4}, {9, {}}, {no_style, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.istd);
        EXPECT_EQ(doc_style_heading_level(styles, c.istd), c.level);
    }
}

TEST(DocStyleSheet, ParagraphFormatTakesWhatTheParagraphLeavesFromItsStyles) {
    const Bytes table = sheet({
        style(0, paragraph_kind, no_style, paragraph_groups(0, {0x0B, 0x46, 0x01, 0x00, 0x0A, 0x26, 0x02})),
        style(user_style, paragraph_kind, 0, paragraph_groups(1, {0x40, 0x26, 0x04})),
    });
    const DocStyleSheet styles = parsed(table);
    struct Case {
        const char* name;
        DocParagraphFormat own;
        DocParagraphFormat resolved;
    };
    // Each field is settled by itself: 4 comes from style 1, and 1 and 2 from its base, style 0. A
    // zero counts as a set value, so the 0 in the last case isn't replaced by the 1 from style 0.
    const Case cases[] = {
        {"all from the styles, nearest first", {}, {4, 1, 2}},
        {"the paragraph's own values win", {1, 3, 0}, {1, 3, 0}},
        {"numbering turned off stays off", {{}, 0, {}}, {4, 0, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(doc_resolve_paragraph_format(styles, 1, c.own), c.resolved);
    }
    // Index 7 isn't in the sheet, so nothing is filled in.
    EXPECT_EQ(doc_resolve_paragraph_format(styles, 7, {}), DocParagraphFormat{});
}

TEST(DocStyleSheet, HiddenRangesJoinDeletedAndHiddenRuns) {
    // 0 a character style that hides; 1 based on it; 2 based on it but
    // shown again.
    const DocStyleSheet styles = parsed(sheet({
        style(user_style, character_kind, no_style, {vanish_on}),
        style(user_style, character_kind, 0, {{}}),
        style(user_style, character_kind, 0, {vanish_off}),
    }));
    // An empty optional means the run says nothing on that point, which differs from false: false
    // overrides a style that hides.
    auto run = [](std::uint32_t start, std::uint32_t end, std::optional<bool> deleted, std::optional<bool> vanish,
                  std::optional<std::uint16_t> character_style) {
        DocCharRun r;
        r.cp_start = start;
        r.cp_end = end;
        r.deleted = deleted;
        r.vanish = vanish;
        r.style = character_style;
        return r;
    };
    const std::vector<DocCharRun> runs = {
        run(0, 2, {}, {}, {}),        // plain
        run(2, 4, true, {}, {}),      // deleted
        run(4, 5, {}, true, {}),      // hidden, touching: joined
        run(6, 7, {}, {}, 1),         // hidden by its style's base
        run(7, 8, {}, {}, 2),         // the style shows it
        run(8, 9, {}, false, 0),      // the run's own mark wins
        run(9, 10, false, {}, {}),    // deletion turned off
        run(10, 11, {}, {}, 9),       // unknown style
    };
    // Runs 2 to 4 and 4 to 5 share a boundary and merge, though one is deleted and the other
    // hidden. Nothing covers 5 to 6, so the range from 6 to 7 stays separate.
    EXPECT_EQ(doc_hidden_ranges(runs, styles), (std::vector<CpRange>{{2, 5}, {6, 7}}));
}

}  // namespace stylesheet_test
}  // namespace zarn::doc
