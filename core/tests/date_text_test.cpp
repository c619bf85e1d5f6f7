/*
 * Tables of inputs and expected outputs fix how dates written in PDF form, in the package form and
 * as separate parts turn into ISO 8601 text. Each test walks its own table and calls one
 * conversion per row. The two conversions that start from text answer unreadable input with that
 * same input, while the one that starts from parts answers with an absent value.
 */
#include "core/src/date_text.h"

#include <gtest/gtest.h>

#include <string_view>

namespace zarn::core {
namespace date_text_test {

// The number of digits sets the precision: "D:202211" stops after the month and gives "2022-11".
// Seven digits, as in "D:2022110", leave half a day field, so the whole text counts as malformed.
// A zero offset of either sign is written as "Z", and offset minutes that are left out become
// "00".
TEST(IsoDateFromPdf, KeepsThePrecisionAndOffsetGiven) {
    struct Case {
        std::string_view pdf;
        std::string_view iso;
    };
    const Case cases[] = {
        {"D:20221106153606-08'00'", "2022-11-06T15:36:06-08:00"},
        {"D:2022", "2022"},
        {"D:202211", "2022-11"},
        {"D:20221106", "2022-11-06"},
        {"D:2022110615", "2022-11-06T15"},
        {"D:202211061536", "2022-11-06T15:36"},
        {"D:20221106153606", "2022-11-06T15:36:06"},
        {"D:20231114221320Z", "2023-11-14T22:13:20Z"},
        {"D:20231114221320Z00'00'", "2023-11-14T22:13:20Z"},
        {"D:20261212091137Z'", "2026-12-12T09:11:37Z"},
        {"D:20240102030405+00'00'", "2024-01-02T03:04:05Z"},
        {"D:20240102030405-00'00'", "2024-01-02T03:04:05Z"},
        {"D:20240102030405+05'30'", "2024-01-02T03:04:05+05:30"},
        {"D:20240102030405+05'30", "2024-01-02T03:04:05+05:30"},
        {"D:20240102030405+0530", "2024-01-02T03:04:05+05:30"},
        {"D:20240102030405+05", "2024-01-02T03:04:05+05:00"},
        {"D:20240102030405+05'", "2024-01-02T03:04:05+05:00"},
        {"  D:20240229  ", "2024-02-29"},     // white space around, a leap day
        {"20240102030405Z", "2024-01-02T03:04:05Z"},  // no "D:"
        // An offset without a time of day says nothing.
        {"D:20240102+01'00'", "2024-01-02"},
        // Malformed: kept as written.
        {"D:2022110", "D:2022110"},
        {"D:20221306", "D:20221306"},
        {"D:20230229", "D:20230229"},
        {"D:20221106250000", "D:20221106250000"},
        {"D:20221106153606-08'00' extra", "D:20221106153606-08'00' extra"},
        {"D:20221106153606+24'00'", "D:20221106153606+24'00'"},
        {"D:20221106153606Z05'00'", "D:20221106153606Z05'00'"},
        {"D:22", "D:22"},
        {"Tuesday", "Tuesday"},
        {"", ""},
    };
    for (const Case& c : cases) {
        // A failed EXPECT_EQ prints the two outputs; the trace adds the input that led to them.
        SCOPED_TRACE(c.pdf);
        EXPECT_EQ(iso_date_from_pdf(c.pdf), c.iso);
    }
}

// Variants in spelling are evened out: a small "t" or a space becomes "T", and "+0530" gains its
// colon. A fraction of a second is kept digit for digit, but a point with no digits after it makes
// the text malformed.
TEST(IsoDateNormalized, PackageDatesInTheCommonForm) {
    struct Case {
        std::string_view text;
        std::string_view iso;
    };
    const Case cases[] = {
        {"2024-01-31T09:05:00Z", "2024-01-31T09:05:00Z"},
        {"2024-01-31T09:05:00+00:00", "2024-01-31T09:05:00Z"},
        {"2024-01-31T09:05:00-05:00", "2024-01-31T09:05:00-05:00"},
        {"2024-01-31T09:05:00+0530", "2024-01-31T09:05:00+05:30"},
        {"2024-01-31T09:05:00+01", "2024-01-31T09:05:00+01:00"},
        {"2023-05-01T10:20:30.123456789", "2023-05-01T10:20:30.123456789"},  // no zone stays local
        {"2024-01-31t09:05:00z", "2024-01-31T09:05:00Z"},
        {"2024-01-31 09:05", "2024-01-31T09:05"},
        {"2024", "2024"},
        {"2024-01", "2024-01"},
        {"2024-01-31", "2024-01-31"},
        {" 2024-01-31T09:05:00Z\n", "2024-01-31T09:05:00Z"},
        // Malformed: kept as written.
        {"2024-1-31", "2024-1-31"},
        {"2024-02-30T00:00:00Z", "2024-02-30T00:00:00Z"},
        {"2024-01-31T09:05:00.Z", "2024-01-31T09:05:00.Z"},
        {"2024-01-31T09:05:00Z later", "2024-01-31T09:05:00Z later"},
        {"31/01/2024", "31/01/2024"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(iso_date_normalized(c.text), c.iso);
    }
}

// Offsets are signed minutes: 90 is one hour and 30 minutes, "+01:30", and -480 is eight whole
// hours, "-08:00". Writing stops at the first absent part, so a day without a month leaves just
// the year. 1900 divides by 100 but not by 400 and has no 29 February; 2000 has one.
TEST(IsoDateText, WritesThePartsGivenAndRejectsImpossibleOnes) {
    struct Case {
        const char* name;
        DateTimeParts parts;
        // Absent for parts that form no date.
        std::optional<std::string_view> iso;
    };
    const Case cases[] = {
        {"year", {.year = 1999}, "1999"},
        {"local minute", {.year = 2024, .month = 1, .day = 31, .hour = 9, .minute = 5}, "2024-01-31T09:05"},
        {"second east of UTC",
         {.year = 2024, .month = 1, .day = 31, .hour = 9, .minute = 5, .second = 7, .offset_minutes = 90},
         "2024-01-31T09:05:07+01:30"},
        {"west of UTC", {.year = 2024, .month = 1, .day = 31, .hour = 9, .offset_minutes = -480}, "2024-01-31T09-08:00"},
        {"a day without its month is not written", {.year = 2024, .day = 5}, "2024"},
        {"month 0", {.year = 2024, .month = 0}, std::nullopt},
        {"31 April", {.year = 2024, .month = 4, .day = 31}, std::nullopt},
        {"29 February 1900", {.year = 1900, .month = 2, .day = 29}, std::nullopt},
        {"29 February 2000", {.year = 2000, .month = 2, .day = 29}, "2000-02-29"},
        {"minute 60", {.year = 2024, .month = 1, .day = 1, .hour = 1, .minute = 60}, std::nullopt},
        {"year 10000", {.year = 10000}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<std::string> iso = iso_date_text(c.parts);
        // The table holds a string_view and the result a string, so the expected value is rebuilt
        // in the result's type; two absent values compare equal.
        EXPECT_EQ(iso, c.iso ? std::optional<std::string>(*c.iso) : std::nullopt);
    }
}

}  // namespace date_text_test
}  // namespace zarn::core
