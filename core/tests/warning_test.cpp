/*
 * Pins down the number and name of each warning kind, the name and key derived from a WarningKind,
 * its equality, and the functions that make and place a Warning. A kind is a code plus data that
 * counts only for some codes: a suppressed count for WarningsTruncated and a name for Custom.
 * Naming, comparing and keying are all checked against that rule.
 */
#include "core/src/warning.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace zarn::core {
namespace warning_test {

TEST(WarningKind, CodesNamesAndLookupFollowTheVariantOrder) {
    struct Case {
        std::uint8_t code;
        std::string_view name;
    };
    // The numbers are written out rather than taken from the enumeration, so inserting or
    // reordering a variant shows up here as a changed code.
    const Case cases[] = {
        {0, "MalformedXref"},           {1, "MalformedToken"},
        {2, "MalformedString"},         {3, "GarbageBytes"},
        {4, "UnknownKeyword"},          {5, "UnexpectedToken"},
        {6, "UnterminatedCollection"},  {7, "StreamLengthMismatch"},
        {8, "StreamExtendsPastEof"},    {9, "UnsupportedFilter"},
        {10, "DecodeError"},            {11, "ObjectHeaderMismatch"},
        {12, "MissingEndObj"},          {13, "PageTreeCycle"},
        {14, "InvalidPageTree"},        {15, "FontError"},
        {16, "FontLoaded"},             {17, "FontMetricsDisagreement"},
        {18, "FallbackFontSubstitution"}, {19, "InvalidState"},
        {20, "InvalidImageMetadata"},   {21, "UnsupportedFeature"},
        {22, "UnsupportedShadingType"}, {23, "UnsupportedPatternType"},
        {24, "MissingGlyph"},           {25, "TierSelection"},
        {26, "ReadingOrder"},           {27, "EncryptedDocument"},
        {28, "ResourceLimit"},          {29, "WarningLimitReached"},
        {30, "WarningsTruncated"},      {31, "Custom"},
    };
    // Ties the table to the number of kinds: a variant added without a row stops the test instead
    // of going unchecked.
    ASSERT_EQ(std::size(cases), warning_kind_count);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto code = static_cast<WarningKindCode>(c.code);
        EXPECT_EQ(warning_kind_code_name(code), c.name);
        // Only the data-less kinds can be found by name alone.
        auto found = warning_kind_code_from_name(c.name);
        // Codes 30 and 31, WarningsTruncated and Custom, need a count or a name besides the code,
        // so the lookup must find nothing for them.
        if (c.code < 30) {
            ASSERT_TRUE(found.has_value());
            EXPECT_EQ(*found, code);
        } else {
            EXPECT_FALSE(found.has_value());
        }
    }
}

TEST(WarningKind, NameIsTheVariantOrTheCustomName) {
    struct Case {
        WarningKind kind;
        std::string_view name;
    };
    // The count 7 does not show in the name, and a custom kind gives its own name even when that
    // is also the name of a shared variant. A name alone therefore does not identify a kind; the
    // key does.
    const Case cases[] = {
        {WarningKindCode::MissingGlyph, "MissingGlyph"},
        {WarningKind::warnings_truncated(7), "WarningsTruncated"},
        {WarningKind::custom("DocxNestedTable"), "DocxNestedTable"},
        {WarningKind::custom("MalformedXref"), "MalformedXref"},
        {WarningKind::custom(""), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(warning_kind_name(c.kind), c.name);
    }
}

TEST(WarningKind, KeysAndEqualityAgreeOnSameVariantWithEqualData) {
    // A unit kind whose unused fields are filled in. They belong to other variants, so neither
    // equality nor the key may take them into account.
    WarningKind unit_with_stray_data(WarningKindCode::DecodeError);
    unit_with_stray_data.suppressed = 9;
    unit_with_stray_data.custom_name = "ignored";

    struct Case {
        std::string_view label;
        WarningKind a;
        WarningKind b;
        bool equal;
    };
    // The rows that mix custom and shared kinds guard against keys that collide: a custom name may
    // be spelled just like a shared variant or like the key of a truncated kind with its count,
    // and must still give a different key. Custom names are compared with case.
    const Case cases[] = {
        {"same unit variant", WarningKindCode::DecodeError, WarningKindCode::DecodeError, true},
        {"different unit variants", WarningKindCode::DecodeError, WarningKindCode::FontError, false},
        {"unit variant ignores fields of other variants", unit_with_stray_data, WarningKindCode::DecodeError,
         true},
        {"truncated, same count", WarningKind::warnings_truncated(3), WarningKind::warnings_truncated(3), true},
        {"truncated, other count", WarningKind::warnings_truncated(3), WarningKind::warnings_truncated(4), false},
        {"truncated vs limit reached", WarningKind::warnings_truncated(0), WarningKindCode::WarningLimitReached,
         false},
        {"custom, same name", WarningKind::custom("XlsxRowLimit"), WarningKind::custom("XlsxRowLimit"), true},
        {"custom, other name", WarningKind::custom("XlsxRowLimit"), WarningKind::custom("xlsxrowlimit"), false},
        {"custom named like a shared variant", WarningKind::custom("MalformedXref"), WarningKindCode::MalformedXref,
         false},
        {"custom named like the truncated key", WarningKind::custom("WarningsTruncated(3)"),
         WarningKind::warnings_truncated(3), false},
        {"custom named Custom vs empty custom", WarningKind::custom("Custom"), WarningKind::custom(""), false},
        {"empty custom vs a unit variant", WarningKind::custom(""), WarningKindCode::MalformedXref, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.a == c.b, c.equal);
        // Equality and keys are held to the same answer, so collecting warnings by key groups
        // exactly the pairs that compare equal in this table.
        EXPECT_EQ(warning_kind_key(c.a) == warning_kind_key(c.b), c.equal);
    }
}

TEST(NewWarning, MakesACustomWarningWithNoPosition) {
    struct Case {
        std::string_view kind_name;
        std::string_view message;
    };
    const Case cases[] = {
        {"DocxNestedTable", "table nested 12 deep; inner tables flattened"},
        {"", ""},
        {"MalformedXref", "a custom kind may reuse a shared name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind_name);
        // Both functions must give the same result for the same arguments. The braced list lives
        // until the loop ends, so the reference to each warning stays valid.
        for (const Warning& warning : {new_warning(c.kind_name, c.message), new_custom_warning(c.kind_name, c.message)}) {
            // The code stays Custom even for the name MalformedXref; a shared name is not turned
            // into the shared kind.
            EXPECT_EQ(warning.kind.code, WarningKindCode::Custom);
            EXPECT_EQ(warning.kind.custom_name, c.kind_name);
            EXPECT_EQ(warning.message, c.message);
            EXPECT_EQ(warning.level, WarningLevel::Warning);
            EXPECT_FALSE(warning.offset.has_value());
            EXPECT_FALSE(warning.location.page_index.has_value());
            EXPECT_FALSE(warning.missing_glyph.has_value());
        }
    }
}

TEST(SetWarningLocation, ReplacesTheWholeLocationAndNothingElse) {
    Warning original = new_warning("PptxSlideLimit", "slide limit reached");
    // An offset and a page are set beforehand so that losing the one or keeping the other becomes
    // visible; with both unset, the checks below could pass by accident.
    original.offset = 40;
    original.location.page_index = 3;

    struct Case {
        std::string_view label;
        WarningLocation location;
    };
    // Page index 0 is a real page and differs from an absent one. The empty location must clear
    // page 3 rather than leave it in place.
    const Case cases[] = {
        {"new page", WarningLocation{5}},
        {"page zero", WarningLocation{0}},
        {"empty location clears the page", WarningLocation{}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Warning placed = set_warning_location(original, c.location);
        EXPECT_EQ(placed.location, c.location);
        // Putting the old location back into a copy must restore the original. For the first row,
        // page 5 goes back to 3, and any other compared field that had changed, such as the offset
        // 40, would make the two differ.
        Warning rest = placed;
        rest.location = original.location;
        EXPECT_EQ(rest, original);
    }
}

}  // namespace warning_test
}  // namespace zarn::core
