#include "xlsx/src/formats.h"

#include "core/src/number_display.h"
#include "xlsx/src/xlsx_common.h"

#include <algorithm>
#include <cmath>

namespace zarn::xlsx {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool all_digits(std::string_view text) { return std::all_of(text.begin(), text.end(), is_digit); }

// Whether `value` is already the general text of the number it names: an
// integer or a decimal with a fraction, no exponent, no redundant zero and
// at most 15 significant digits. Any decimal of at most 15 significant
// digits reads back from its double unchanged, so rounding to 15 digits
// gives it back. Spreadsheets write most values so; this spares them a
// parse and a print.
bool is_general_text(std::string_view value) {
    std::size_t sign = value.starts_with('-') ? 1 : 0;
    std::string_view unsigned_part = value.substr(sign);
    std::size_t point = unsigned_part.find('.');
    std::string_view whole = unsigned_part.substr(0, point);
    if (whole.empty() || !all_digits(whole) || (whole.size() > 1 && whole.front() == '0'))
        return false;
    if (point == std::string_view::npos)
        // "-0" is the general text of no number: zero has no sign.
        return whole.size() <= 15 && !(sign == 1 && whole == "0");
    std::string_view fraction = unsigned_part.substr(point + 1);
    if (fraction.empty() || fraction.back() == '0' || !all_digits(fraction))
        return false;
    std::size_t significant = whole == "0" ? fraction.size() - fraction.find_first_not_of('0')
                                           : whole.size() + fraction.size();
    return significant <= 15;
}

}  // namespace

std::string_view format_cell_number(std::string_view value, std::optional<std::uint32_t> style,
                                    const XlsxStyles& styles, bool date1904, std::string& scratch) {
    if (!style || *style >= styles.xf_num_fmt_ids.size())
        return format_general_number(value, scratch);
    // The styles reader classifies every cell format; a record built some
    // other way is classified here.
    core::NumberDisplay display = *style < styles.xf_number_display.size()
                                      ? styles.xf_number_display[*style]
                                      : core::builtin_number_display(styles.xf_num_fmt_ids[*style],
                                                                     xlsx_number_format_for_style(styles, *style));
    if (display.kind == core::NumberKind::General)
        return format_general_number(value, scratch);
    std::optional<double> number = parse_xlsx_real(value);
    // Infinities and NaN are neither days nor percentages.
    if (!number || !std::isfinite(*number))
        return format_general_number(value, scratch);
    scratch.clear();
    core::append_cell_number(scratch, *number, display,
                             date1904 ? core::DateSystem::From1904 : core::DateSystem::From1900);
    return scratch;
}

std::string_view format_general_number(std::string_view value, std::string& scratch) {
    if (is_general_text(value))
        return value;
    std::optional<double> number = parse_xlsx_real(value);
    // Only an overflowing exponent ("1.5e400") reads as an infinity here
    // among numbers; its text is the one honest spelling, so it stays as
    // written, like the words inf and nan.
    if (!number || !std::isfinite(*number))
        return value;
    scratch.clear();
    core::append_general_number(scratch, *number);
    return scratch;
}

}  // namespace zarn::xlsx
