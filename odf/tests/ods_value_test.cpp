/*
 * Table-driven tests for turning the typed values of spreadsheet cells into data and into text.
 * The first two tables feed strings straight to the date and duration parsers, with an empty
 * optional marking a form that must be refused. The third passes a cell's attributes and an
 * optional number display to the function that writes the cell's text, and checks both its return
 * value and its output string. The tables are independent and share no state, so a new case is
 * just one more row.
 */
#include "odf/src/ods_value.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::odf {
namespace ods_value_test {

using core::NumberDisplay;
using core::NumberKind;

// A time becomes whole seconds after midnight: 14:30:00 is 14 * 3600 + 30 * 60 = 52200. Fractions
// round to the nearest second but are held at 86399, so 23:59:59.9 keeps its date instead of
// reaching 86400.
TEST(OdsDateValue, DayAndSecondsOfTheDay) {
    struct Case {
        std::string_view text;
        // The seconds are 0 both for a bare date and for T00:00:00, so the parsed value cannot
        // tell the two apart.
        std::optional<OdsDateValue> value;
    };
    const Case cases[] = {
        {"2024-03-15", OdsDateValue{{2024, 3, 15}, 0}},
        {"2024-03-15T14:30:00", OdsDateValue{{2024, 3, 15}, 52'200}},
        {"2024-03-15T00:00:00", OdsDateValue{{2024, 3, 15}, 0}},
        {"2024-03-15T14:30:00.5", OdsDateValue{{2024, 3, 15}, 52'201}},  // halves away from zero
        {"2024-03-15T14:30:00.49", OdsDateValue{{2024, 3, 15}, 52'200}},
        {"2024-03-15T23:59:59.9", OdsDateValue{{2024, 3, 15}, 86'399}},  // never the next day
        {"1899-12-30", OdsDateValue{{1899, 12, 30}, 0}},
        {"12345-01-02", OdsDateValue{{12345, 1, 2}, 0}},
        {"0000-01-01", OdsDateValue{{0, 1, 1}, 0}},
        // Other forms stay as written.
        {"24-03-15", std::nullopt},
        {"1234567890-01-01", std::nullopt},
        {"-2024-03-15", std::nullopt},
        {"2024-3-15", std::nullopt},
        {"2024-13-01", std::nullopt},
        {"2024-00-01", std::nullopt},
        {"2024-01-32", std::nullopt},
        {"2024-01-00", std::nullopt},
        {"2024-03-15 14:30:00", std::nullopt},
        {"2024-03-15T14:30", std::nullopt},
        {"2024-03-15T24:00:00", std::nullopt},
        {"2024-03-15T14:60:00", std::nullopt},
        {"2024-03-15T14:30:00Z", std::nullopt},
        {"2024-03-15T14:30:00+01:00", std::nullopt},
        {"2024-03-15T14:30:00.", std::nullopt},
        {"2024-03-15x", std::nullopt},
        {"2024-03-1", std::nullopt},
        {"", std::nullopt},
    };
    // Comparing the optionals directly covers refusal as well, since an empty one equals only
    // another empty one.
    for (const Case& c : cases)
        EXPECT_EQ(parse_ods_date_value(c.text), c.value) << c.text;
}

// Hours, minutes and seconds are summed as fractions of a day, and a leading minus negates the
// total: PT1.5H is 1.5 / 24 = 0.0625 and -PT6H is -0.25. Hours may exceed 24, as in PT36H15M00S,
// which is 36.25 / 24 days.
TEST(OdsDuration, DaysOfADuration) {
    struct Case {
        std::string_view text;
        std::optional<double> days;
    };
    const Case cases[] = {
        {"PT12H", 0.5},
        {"PT08H30M00S", 0.3541666666666667},
        {"PT36H15M00S", 1.5104166666666667},
        {"P1DT12H", 1.5},
        {"P2D", 2.0},
        {"PT30M", 30.0 / 1440},
        {"PT0.5S", 0.5 / 86'400},
        {"PT1.5H", 0.0625},
        {"-PT6H", -0.25},
        {"PT1088798H24M00S", 45366.6},
        // Years, months and weeks, and anything malformed, do not read.
        {"P1Y", std::nullopt},
        {"P1M", std::nullopt},
        {"P1W", std::nullopt},
        {"PT", std::nullopt},
        {"P", std::nullopt},
        {"", std::nullopt},
        {"T12H", std::nullopt},
        {"PT12", std::nullopt},
        {"PTH", std::nullopt},
        {"PT1D", std::nullopt},
        {"P1H", std::nullopt},
        {"PTT1H", std::nullopt},
        {"PT1.2.3S", std::nullopt},
        {"PT12h", std::nullopt},
        {"+PT1H", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<double> days = parse_ods_duration(c.text);
        // A mismatch here ends the whole test, so later rows do not run; it also guarantees that
        // the expected value exists before it is dereferenced below.
        ASSERT_EQ(days.has_value(), c.days.has_value());
        if (days) {
            // The tolerance is absolute. Near 45366.6 neighbouring doubles lie about 7e-12 apart,
            // so that row passes only on exactly the expected double, and reordering the parser's
            // arithmetic could break it.
            EXPECT_NEAR(*days, *c.days, 1e-12);
        }
    }
}

// A start tag's attributes, as the XML reader gives them: by local name.
std::vector<containers::XmlAttribute> attributes(std::vector<std::pair<std::string_view, std::string_view>> pairs) {
    // The pairs hold views of string literals, so the characters outlive this by-value parameter.
    std::vector<containers::XmlAttribute> out;
    for (const auto& [name, value] : pairs)
        out.push_back(containers::XmlAttribute{name, "office", value, {}});
    return out;
}

// The display can override the value type: a float of 0.125 under a percentage style gives 12.50%,
// and a date with a time under the clock style gives only 14:30:00.
TEST(OdsTypedCellText, ValueUnderItsDataStyle) {
    const NumberDisplay percent2{NumberKind::Percent, 2};
    const NumberDisplay percent0{NumberKind::Percent, 0};
    // Time of day drops whole days while elapsed time keeps them, so PT36H15M00S reads 12:15:00
    // under this display and 36:15:00 under the next.
    const NumberDisplay clock{NumberKind::TimeOfDay, std::nullopt};
    const NumberDisplay elapsed{NumberKind::Elapsed, std::nullopt};
    const NumberDisplay date{NumberKind::Date, std::nullopt};
    const NumberDisplay general{};
    struct Case {
        std::vector<std::pair<std::string_view, std::string_view>> attributes;
        // Empty means that no display is passed at all, which is distinct from the
        // default-constructed one, though 0.125 as a percentage gives 12.5% under both.
        std::optional<NumberDisplay> display;
        std::optional<std::string> text;  // none: the paragraphs are the text
    };
    const Case cases[] = {
        {{{"value-type", "percentage"}, {"value", "0.125"}}, percent2, "12.50%"},
        {{{"value-type", "percentage"}, {"value", "0.125"}}, percent0, "13%"},
        {{{"value-type", "percentage"}, {"value", "0.125"}}, std::nullopt, "12.5%"},
        {{{"value-type", "percentage"}, {"value", "0.125"}}, general, "12.5%"},
        // A float under a percentage style is one too.
        {{{"value-type", "float"}, {"value", "0.125"}}, percent2, "12.50%"},
        {{{"value-type", "float"}, {"value", "0.35416666666666669"}}, general, "0.354166666666667"},
        {{{"value-type", "float"}, {"value", "1.23456789012346E+016"}}, std::nullopt, "12345678901234600"},
        {{{"value-type", "currency"}, {"value", "1234.5"}, {"currency", "EUR"}}, general, "1234.5"},
        {{{"value-type", "time"}, {"time-value", "PT08H30M00S"}}, clock, "08:30:00"},
        {{{"value-type", "time"}, {"time-value", "PT17H45M"}}, clock, "17:45:00"},
        {{{"value-type", "time"}, {"time-value", "PT36H15M00S"}}, clock, "12:15:00"},
        {{{"value-type", "time"}, {"time-value", "PT36H15M00S"}}, elapsed, "36:15:00"},
        {{{"value-type", "time"}, {"time-value", "PT36H15M00S"}}, std::nullopt, "36:15:00"},
        {{{"value-type", "time"}, {"time-value", "-PT1H30M"}}, elapsed, "-01:30:00"},
        {{{"value-type", "time"}, {"time-value", "PT1H"}}, date, "01:00:00"},
        {{{"value-type", "date"}, {"date-value", "2024-03-15"}}, date, "2024-03-15"},
        {{{"value-type", "date"}, {"date-value", "2024-03-15T14:30:00"}}, date, "2024-03-15T14:30:00"},
        {{{"value-type", "date"}, {"date-value", "2024-03-15T00:00:00"}}, std::nullopt, "2024-03-15"},
        {{{"value-type", "date"}, {"date-value", "2024-03-15T14:30:00"}}, clock, "14:30:00"},
        {{{"value-type", "boolean"}, {"boolean-value", "true"}}, std::nullopt, "TRUE"},
        // Values that do not read stay as written; a time's paragraphs say more.
        {{{"value-type", "float"}, {"value", "inf"}}, general, "inf"},
        {{{"value-type", "date"}, {"date-value", "2024-03-15Z"}}, date, "2024-03-15Z"},
        {{{"value-type", "time"}, {"time-value", "P1Y"}}, clock, std::nullopt},
        // No typed value.
        {{{"value-type", "float"}}, general, std::nullopt},
        {{{"value-type", "time"}}, clock, std::nullopt},
        {{{"value-type", "string"}, {"value", "1"}}, general, std::nullopt},
        {{{"value", "1"}}, general, std::nullopt},
    };
    for (const Case& c : cases) {
        // Each row needs at least one attribute because of front(); the second is optional, as in
        // the rows that lack a value.
        SCOPED_TRACE(std::string(c.attributes.front().second) + " " +
                     std::string(c.attributes.size() > 1 ? c.attributes[1].second : ""));
        // The sentinel shows that a false return leaves the output alone, and that a true return
        // replaces the old content instead of appending to it.
        std::string out = "untouched";
        const bool typed = ods_typed_cell_text(attributes(c.attributes), c.display, out);
        EXPECT_EQ(typed, c.text.has_value());
        EXPECT_EQ(out, c.text.value_or("untouched"));
    }
}

}  // namespace ods_value_test
}  // namespace zarn::odf
