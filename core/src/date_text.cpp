#include "core/src/date_text.h"

#include "core/src/format.h"
#include "core/src/unicode.h"

namespace zarn::core {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_leap_year(std::int32_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

std::uint8_t days_in_month(std::int32_t year, std::uint8_t month) {
    constexpr std::uint8_t days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && is_leap_year(year) ? 29 : days[month - 1];
}

// A left-to-right reader over the text of one date.
class DateCursor {
public:
    explicit DateCursor(std::string_view text) : m_text(text) {}

    bool at_end() const { return m_at == m_text.size(); }
    bool next_is(char c) const { return !at_end() && m_text[m_at] == c; }
    bool next_is_digit() const { return !at_end() && is_digit(m_text[m_at]); }
    char peek() const { return at_end() ? '\0' : m_text[m_at]; }
    void skip() { ++m_at; }
    bool take(char c) {
        if (!next_is(c))
            return false;
        ++m_at;
        return true;
    }

    // Exactly `count` digits as a number, or nothing (the cursor stays).
    std::optional<std::int32_t> digits(std::size_t count) {
        if (m_text.size() - m_at < count)
            return std::nullopt;
        std::int32_t value = 0;
        for (std::size_t i = 0; i < count; ++i) {
            const char c = m_text[m_at + i];
            if (!is_digit(c))
                return std::nullopt;
            value = value * 10 + (c - '0');
        }
        m_at += count;
        return value;
    }

    // The run of digits that starts here.
    std::string_view digit_run() {
        const std::size_t start = m_at;
        while (next_is_digit())
            ++m_at;
        return m_text.substr(start, m_at - start);
    }

private:
    std::string_view m_text;
    std::size_t m_at = 0;
};

std::uint8_t narrow(std::int32_t value) { return std::uint8_t(value); }

// Two digits when they are there; a single digit where two were expected
// makes the date malformed.
enum class PartRead : std::uint8_t { Absent, Read, Malformed };

PartRead read_two_digits(DateCursor& in, std::optional<std::uint8_t>& part) {
    if (!in.next_is_digit())
        return PartRead::Absent;
    std::optional<std::int32_t> value = in.digits(2);
    if (!value)
        return PartRead::Malformed;
    part = narrow(*value);
    return PartRead::Read;
}

// The offset after a PDF date's time: "Z", "+HH", "+HH'mm'", "+HH'mm",
// "+HHmm", and "Z" followed by an apostrophe or a zero offset, as some
// writers put it.
// False when what follows the time is not one of these.
bool read_pdf_offset(DateCursor& in, DateTimeParts& parts) {
    if (in.at_end())
        return true;
    int sign = 0;
    if (in.take('Z')) {
        parts.offset_minutes = 0;
        // Some writers close a bare "Z" with the apostrophe of an offset.
        in.take('\'');
        if (in.at_end())
            return true;
        sign = 1;
    } else if (in.take('+')) {
        sign = 1;
    } else if (in.take('-')) {
        sign = -1;
    } else {
        return false;
    }
    std::optional<std::int32_t> hours = in.digits(2);
    if (!hours || *hours > 23)
        return false;
    std::int32_t minutes = 0;
    in.take('\'');
    if (in.next_is_digit()) {
        std::optional<std::int32_t> read = in.digits(2);
        if (!read || *read > 59)
            return false;
        minutes = *read;
        in.take('\'');
    }
    if (!in.at_end())
        return false;
    // A "Z" already said UTC; the zero offset after it adds nothing.
    if (parts.offset_minutes && (*hours != 0 || minutes != 0))
        return false;
    parts.offset_minutes = sign * (*hours * 60 + minutes);
    return true;
}

std::optional<DateTimeParts> parse_pdf_date(std::string_view text) {
    if (text.starts_with("D:"))
        text.remove_prefix(2);
    DateCursor in(text);
    DateTimeParts parts;
    std::optional<std::int32_t> year = in.digits(4);
    if (!year)
        return std::nullopt;
    parts.year = *year;
    std::optional<std::uint8_t>* const fields[] = {&parts.month, &parts.day, &parts.hour, &parts.minute,
                                                   &parts.second};
    for (std::optional<std::uint8_t>* field : fields) {
        const PartRead read = read_two_digits(in, *field);
        if (read == PartRead::Malformed)
            return std::nullopt;
        if (read == PartRead::Absent)
            break;
    }
    if (!read_pdf_offset(in, parts))
        return std::nullopt;
    return parts;
}

// "Z", "+HH:MM", "+HHMM" or "+HH" ending an ISO time. False for anything else.
bool read_iso_offset(DateCursor& in, DateTimeParts& parts) {
    if (in.at_end())
        return true;
    if (in.take('Z') || in.take('z')) {
        parts.offset_minutes = 0;
        return in.at_end();
    }
    int sign = 0;
    if (in.take('+'))
        sign = 1;
    else if (in.take('-'))
        sign = -1;
    else
        return false;
    std::optional<std::int32_t> hours = in.digits(2);
    if (!hours || *hours > 23)
        return false;
    std::int32_t minutes = 0;
    const bool colon = in.take(':');
    if (colon || in.next_is_digit()) {
        std::optional<std::int32_t> read = in.digits(2);
        if (!read || *read > 59)
            return false;
        minutes = *read;
    }
    parts.offset_minutes = sign * (*hours * 60 + minutes);
    return in.at_end();
}

std::optional<DateTimeParts> parse_iso_date(std::string_view text) {
    DateCursor in(text);
    DateTimeParts parts;
    std::optional<std::int32_t> year = in.digits(4);
    if (!year)
        return std::nullopt;
    parts.year = *year;
    if (in.at_end())
        return parts;
    // Each part comes after its separator; a separator with no part after
    // it, or a part of the wrong length, is no date.
    if (!in.take('-') || read_two_digits(in, parts.month) != PartRead::Read)
        return std::nullopt;
    if (in.at_end())
        return parts;
    if (!in.take('-') || read_two_digits(in, parts.day) != PartRead::Read)
        return std::nullopt;
    if (in.at_end())
        return parts;
    if (!in.take('T') && !in.take('t') && !in.take(' '))
        return std::nullopt;
    if (read_two_digits(in, parts.hour) != PartRead::Read)
        return std::nullopt;
    if (in.take(':')) {
        if (read_two_digits(in, parts.minute) != PartRead::Read)
            return std::nullopt;
        if (in.take(':')) {
            if (read_two_digits(in, parts.second) != PartRead::Read)
                return std::nullopt;
            if (in.take('.') || in.take(',')) {
                std::string_view fraction = in.digit_run();
                if (fraction.empty())
                    return std::nullopt;
                parts.fraction = std::string(fraction);
            }
        }
    }
    if (!read_iso_offset(in, parts))
        return std::nullopt;
    return parts;
}

void append_offset(std::string& out, std::int32_t offset_minutes) {
    if (offset_minutes == 0) {
        out += 'Z';
        return;
    }
    const char sign = offset_minutes < 0 ? '-' : '+';
    const std::int32_t magnitude = offset_minutes < 0 ? -offset_minutes : offset_minutes;
    out += core::format("{}{:02}:{:02}", sign, magnitude / 60, magnitude % 60);
}

}  // namespace

std::optional<std::string> iso_date_text(const DateTimeParts& parts) {
    if (parts.year < 0 || parts.year > 9999)
        return std::nullopt;
    std::string out = core::format("{:04}", parts.year);
    if (!parts.month)
        return out;
    if (*parts.month < 1 || *parts.month > 12)
        return std::nullopt;
    out += core::format("-{:02}", *parts.month);
    if (!parts.day)
        return out;
    if (*parts.day < 1 || *parts.day > days_in_month(parts.year, *parts.month))
        return std::nullopt;
    out += core::format("-{:02}", *parts.day);
    // An offset means nothing to a date without a time of day.
    if (!parts.hour)
        return out;
    if (*parts.hour > 23)
        return std::nullopt;
    out += core::format("T{:02}", *parts.hour);
    if (parts.minute) {
        if (*parts.minute > 59)
            return std::nullopt;
        out += core::format(":{:02}", *parts.minute);
        if (parts.second) {
            // 60 is the leap second a UTC minute may end with.
            if (*parts.second > 60)
                return std::nullopt;
            out += core::format(":{:02}", *parts.second);
            if (!parts.fraction.empty()) {
                out += '.';
                out += parts.fraction;
            }
        }
    }
    if (parts.offset_minutes)
        append_offset(out, *parts.offset_minutes);
    return out;
}

std::string iso_date_from_pdf(std::string_view text) {
    const std::string_view trimmed = trim_white_space(text);
    if (std::optional<DateTimeParts> parts = parse_pdf_date(trimmed)) {
        if (std::optional<std::string> iso = iso_date_text(*parts))
            return std::move(*iso);
    }
    return std::string(trimmed);
}

std::string iso_date_normalized(std::string_view text) {
    const std::string_view trimmed = trim_white_space(text);
    if (std::optional<DateTimeParts> parts = parse_iso_date(trimmed)) {
        if (std::optional<std::string> iso = iso_date_text(*parts))
            return std::move(*iso);
    }
    return std::string(trimmed);
}

}  // namespace zarn::core
