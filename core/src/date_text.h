// The one text form of metadata dates: ISO 8601 in its extended form
// (2022-11-06T15:36:06-08:00), holding exactly the parts the source gives,
// from the year alone down to fractions of a second, and the offset from UTC
// when the source names one, a zero offset written "Z". Every reader turns
// its own notation into this form, so one document's dates read the same
// whichever format it was saved in.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zarn::core {

// A date and time with as many parts as the source gives: each part is
// present only when the one before it is.
struct DateTimeParts {
    std::int32_t year = 0;  // 0 to 9999
    std::optional<std::uint8_t> month = {};
    std::optional<std::uint8_t> day = {};
    std::optional<std::uint8_t> hour = {};
    std::optional<std::uint8_t> minute = {};
    std::optional<std::uint8_t> second = {};
    std::string fraction = {};  // digits after the second's decimal point
    // Minutes east of UTC; absent for a local time that names no zone. It is
    // written only when the time has an hour.
    std::optional<std::int32_t> offset_minutes = {};
    bool operator==(const DateTimeParts&) const = default;
};

// The parts as ISO 8601 text: "2022", "2022-11", "2022-11-06",
// "2022-11-06T15", "2022-11-06T15:36", "2022-11-06T15:36:06.25", then "Z" or
// "+01:00" when an offset is known. Parts after the first absent one are not
// written. Values out of their calendar ranges (a 13th month, a 31 April, a
// 24th hour) make the parts invalid: nothing is returned.
std::optional<std::string> iso_date_text(const DateTimeParts& parts);

// A PDF date, "D:YYYYMMDDHHmmSSOHH'mm'" with every part after the year
// optional and the "D:" prefix tolerated when missing, as ISO 8601 text:
// "D:20221106153606-08'00'" gives "2022-11-06T15:36:06-08:00", "D:2022"
// gives "2022". The offset may be "Z", a sign with hours, or a sign with
// hours and minutes with or without the apostrophes; "Z00'00'" and
// "+00'00'" give "Z". Text that is not a PDF date (odd digit counts, a 13th
// month, trailing words) comes back trimmed but otherwise as written, so a
// damaged date is kept rather than lost.
std::string iso_date_from_pdf(std::string_view text);

// An ISO 8601 date or date-time as the package formats write it (W3CDTF,
// xsd:dateTime: "2024-01-31T09:05:00Z", "2023-05-01T10:20:30.123456789",
// "2024-01-31T09:05:00+00:00") put into the common form: a zero offset
// becomes "Z", an offset without its colon gains one, a lower-case "t" or
// "z" or a space between date and time becomes "T" or "Z". Text that is not
// such a date comes back trimmed but otherwise as written.
std::string iso_date_normalized(std::string_view text);

}  // namespace zarn::core
