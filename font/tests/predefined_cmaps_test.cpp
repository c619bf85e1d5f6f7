/*
 * Checks the CMaps that are found by name: the record for a name, the program behind a record, and
 * what that program does with string bytes. Each test starts from predefined_cmap, and all but the
 * last go on to predefined_cmap_program, whose CMap splits a string into codes and maps codes to
 * CIDs. An unknown name gives a null record, so the table loops assert the record before they read
 * it.
 */
#include "font/src/predefined_cmaps.h"

#include "font/tests/font_test_support.h"

#include <gtest/gtest.h>

#include <vector>

namespace zarn::font {
namespace predefined_cmaps_test {

using test::code_lengths;
using test::hex;

TEST(PredefinedCMap, KnowsTheNamesExactly) {
    struct Case {
        std::string_view name;
        bool vertical;
        bool identity;
    };
    const Case known[] = {
        {"Identity-H", false, true},      {"Identity-V", true, true},      {"90ms-RKSJ-H", false, false},
        {"90ms-RKSJ-V", true, false},     {"UniJIS-UTF16-H", false, false}, {"UniJIS-UTF16-V", true, false},
        {"UniJIS-UCS2-H", false, false},  {"UniJIS-UCS2-V", true, false},  {"GBK-EUC-H", false, false},
        {"GBK-EUC-V", true, false},       {"UniGB-UTF16-H", false, false}, {"UniGB-UTF16-V", true, false},
        {"UniGB-UCS2-H", false, false},   {"UniGB-UCS2-V", true, false},   {"ETen-B5-H", false, false},
        {"ETen-B5-V", true, false},       {"UniCNS-UTF16-H", false, false}, {"UniCNS-UTF16-V", true, false},
        {"UniCNS-UCS2-H", false, false},  {"UniCNS-UCS2-V", true, false},  {"KSCms-UHC-H", false, false},
        {"KSCms-UHC-V", true, false},     {"UniKS-UTF16-H", false, false}, {"UniKS-UTF16-V", true, false},
        {"UniKS-UCS2-H", false, false},   {"UniKS-UCS2-V", true, false},  {"H", false, false},
        {"V", true, false},
    };
    for (const auto& c : known) {
        SCOPED_TRACE(c.name);
        const PredefinedCMap* record = predefined_cmap(c.name);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->name, c.name);
        // The field is 2 even for 90ms-RKSJ-H, whose program also accepts one-byte codes, so it
        // cannot be used to split a string; the program's codespace decides that.
        EXPECT_EQ(record->code_length, 2);
        EXPECT_EQ(record->vertical, c.vertical);
        EXPECT_EQ(record->identity, c.identity);
        // The writing direction is held by both the record and its program, and the two have to
        // agree.
        EXPECT_EQ(predefined_cmap_program(*record).vertical, c.vertical);
    }
    // Case, a trailing space or a missing suffix each make a name unknown, and "HV" is not found
    // although "H" and "V" are.
    for (std::string_view unknown : {"identity-h", "Identity-H ", "Identity", "UniJIS-UTF8-H", "", "B5-H", "h", "HV"}) {
        SCOPED_TRACE(unknown);
        EXPECT_EQ(predefined_cmap(unknown), nullptr);
    }
}

// The CMaps with codes of several lengths carry their real codespace, so one-
// byte codes are not glued to the next byte.
TEST(PredefinedCMapProgram, SplitsByTheRealCodespace) {
    struct Case {
        std::string_view name;
        std::string bytes;
        std::vector<std::size_t> lengths;
        bool mixed;
    };
    // The first row splits as 41, 8140, A5, E040, 31. A lead byte at the end of the string, as in
    // 4181, still comes out as a code of length one, and so does the odd last byte under
    // Identity-H. The surrogate pair D83D DE00 is one four-byte code in a UTF16 CMap but two codes
    // in a UCS2 one, while E000 lies just past the surrogates and stays at two bytes.
    const Case cases[] = {
        {"90ms-RKSJ-H", hex("418140A5E04031"), {1, 2, 1, 2, 1}, true},
        {"90ms-RKSJ-V", hex("4181"), {1, 1}, true},
        {"GBK-EUC-H", hex("41B0A1FF"), {1, 2, 1}, true},
        {"ETen-B5-V", hex("41A44081"), {1, 2, 1}, true},
        {"KSCms-UHC-H", hex("41B0A1"), {1, 2}, true},
        {"UniJIS-UTF16-H", hex("0041D83DDE000042"), {2, 4, 2}, true},
        {"UniKS-UTF16-V", hex("0041E000"), {2, 2}, true},
        {"Identity-H", hex("004142"), {2, 1}, false},
        {"UniGB-UCS2-H", hex("D83DDE00"), {2, 2}, false},
        {"UniCNS-UCS2-V", hex("41"), {1}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PredefinedCMap* record = predefined_cmap(c.name);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(code_lengths(predefined_cmap_program(*record), c.bytes), c.lengths);
        EXPECT_EQ(predefined_mixed_length_cmap(c.name) != nullptr, c.mixed);
    }
    // Null answers both an unknown name and a known CMap of fixed length, such as Identity-H
    // above, so it does not tell the two apart.
    EXPECT_EQ(predefined_mixed_length_cmap("Foo"), nullptr);
}

TEST(PredefinedCMapProgram, IdentityRecordsMapCodesToThemselves) {
    const CMap& identity = predefined_cmap_program(*predefined_cmap("Identity-V"));
    // The two codes are the ends of the two-byte range.
    EXPECT_EQ(cmap_code_to_cid(identity, hex("0000")), 0u);
    EXPECT_EQ(cmap_code_to_cid(identity, hex("FFFF")), 0xFFFFu);
    // An identity code is only a CID and says nothing about characters, so the map to Unicode
    // stays empty.
    EXPECT_TRUE(identity.to_unicode.exact.empty());

    // The copy lives at another address yet must lead to the same program object, so the program
    // cannot depend on where the record is stored, and repeated calls must not build a new one.
    PredefinedCMap copy = *predefined_cmap("Identity-H");
    EXPECT_EQ(&predefined_cmap_program(copy), &predefined_cmap_program(*predefined_cmap("Identity-H")));
}

// The CMaps whose codes are neither CIDs nor Unicode carry the mapping of
// their CMap files; a vertical one reads its own ranges, then its parent's.
TEST(PredefinedCMapProgram, CarriesTheCodeToCidMappings) {
    struct Case {
        std::string_view name;
        std::string code;
        std::optional<std::uint32_t> cid;
    };
    // In 90ms-RKSJ-H the single bytes A0 to DF span 63 codes and CIDs 326 to 389, and E0 is past
    // that run. The vertical CMap replaces 8141, giving 7887 instead of 634, but takes 889F from
    // its parent as 1125. The CMaps with Unicode codes give no CID here.
    const Case cases[] = {
        {"90ms-RKSJ-H", hex("8140"), 633u},
        {"90ms-RKSJ-H", hex("889F"), 1125u},
        {"90ms-RKSJ-H", hex("A0"), 326u},
        {"90ms-RKSJ-H", hex("DF"), 389u},
        {"90ms-RKSJ-H", hex("E0"), std::nullopt},
        {"90ms-RKSJ-H", hex("0081"), std::nullopt},
        {"90ms-RKSJ-H", hex("8141"), 634u},
        {"90ms-RKSJ-V", hex("8141"), 7887u},
        {"90ms-RKSJ-V", hex("889F"), 1125u},
        {"H", hex("2121"), 633u},
        {"V", hex("3021"), 1125u},
        {"GBK-EUC-H", hex("A1A2"), 97u},
        {"GBK-EUC-V", hex("A1A2"), 575u},
        {"GBK-EUC-V", hex("B0A1"), 940u},
        {"ETen-B5-H", hex("A440"), 595u},
        {"KSCms-UHC-V", hex("B0A1"), 1086u},
        {"UniJIS-UCS2-H", hex("4E9C"), std::nullopt},
        {"UniKS-UTF16-H", hex("AC00"), std::nullopt},
    };
    for (const auto& c : cases) {
        // The code is raw binary, so the trace shows its length instead of its bytes.
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.code.size()) + " bytes");
        const PredefinedCMap* record = predefined_cmap(c.name);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(cmap_code_to_cid(predefined_cmap_program(*record), c.code), c.cid);
    }
}

// Each record knows whether its codes are Unicode and which collection its
// CIDs belong to.
TEST(PredefinedCMap, CodesAndCollections) {
    using enum CidCollection;
    struct Case {
        std::string_view name;
        bool unicode;
        CidCollection collection;
    };
    // The two fields are independent: H and UniJIS-UCS2-H share Japan1, but only the second has
    // Unicode codes. Identity-H names no collection, hence Unknown.
    const Case cases[] = {
        {"Identity-H", false, Unknown}, {"H", false, Japan1},           {"90ms-RKSJ-V", false, Japan1},
        {"UniJIS-UCS2-H", true, Japan1}, {"GBK-EUC-H", false, GB1},      {"UniGB-UTF16-V", true, GB1},
        {"ETen-B5-V", false, CNS1},      {"UniCNS-UCS2-V", true, CNS1}, {"KSCms-UHC-H", false, Korea1},
        {"UniKS-UTF16-H", true, Korea1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PredefinedCMap* record = predefined_cmap(c.name);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->unicode, c.unicode);
        EXPECT_EQ(record->collection, c.collection);
    }
}

}  // namespace predefined_cmaps_test
}  // namespace zarn::font
