/*
 * Turns the bytes of a summary-information property set into texts and times that the result owns.
 * parse_summary_information checks the header, has read_property_section list the ids with their
 * value positions, looks in that list for the code page, then walks it again to decode the values
 * by id. Positions count from the start of the stream, so each value gets a fresh reader and pairs
 * may come in any order. A broken header fails the parse, while an unreadable value is only passed
 * over.
 */
#include "containers/src/cfb/summary.h"

#include "containers/src/limits.h"
#include "core/src/byte_reader.h"
#include "core/src/codepage.h"
#include "core/src/format.h"

#include <algorithm>

namespace zarn::containers {

namespace {


// The id that holds the code page, then the 32-bit type tags that open a value. A value whose tag
// is not one its reader expects counts as absent.
constexpr std::uint32_t property_code_page = 1;
constexpr std::uint32_t type_i2 = 2;
constexpr std::uint32_t type_i4 = 3;
constexpr std::uint32_t type_code_page_string = 30;
constexpr std::uint32_t type_filetime = 64;

struct PropertyPair {
    std::uint32_t id;
    std::uint64_t value;  // position of the value in the stream
};

// A reader over the stream positioned at `position`.
core::ByteReader reader_at(std::span<const std::uint8_t> bytes, std::uint64_t position) {
    core::ByteReader in(bytes);
    in.seek(position);
    return in;
}

// The pairs of the section at `start` that fit in the stream and whose value
// position lies inside it. The caller has checked that 8 bytes fit at `start`.
std::vector<PropertyPair> read_property_section(std::span<const std::uint8_t> bytes, std::uint64_t start) {
    core::ByteReader in = reader_at(bytes, start);
    in.skip(4);  // section size
    const std::uint32_t declared = in.u32_le();
    // The declared count is capped by the 8-byte pairs left in the stream, so neither reserve nor
    // the loop depends on it alone. With 1,000 declared and 80 bytes left, at most 10 pairs are
    // read.
    const std::uint64_t count = std::min<std::uint64_t>({declared, limits::max_summary_properties, in.remaining() / 8});
    std::vector<PropertyPair> pairs;
    pairs.reserve(count);
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint32_t id = in.u32_le();
        // Offsets count from the section start: 32 in a section at 48 gives position 80. The sum
        // is 64 bits wide, so it cannot wrap.
        const std::uint64_t value = start + in.u32_le();
        if (value >= bytes.size())
            continue;
        pairs.push_back({id, value});
    }
    return pairs;
}

// The section's code page, when property 1 is a 16- or 32-bit integer.
std::optional<std::uint32_t> read_code_page(std::span<const std::uint8_t> bytes, const std::vector<PropertyPair>& pairs) {
    for (const PropertyPair& pair : pairs) {
        if (pair.id != property_code_page)
            continue;
        core::ByteReader in = reader_at(bytes, pair.value);
        // The value must have 8 bytes in the stream, though a 16-bit page uses only 6. After one
        // that does not fit, or has another type, a later property 1 is still tried.
        core::ByteReader property = in.sub_reader(8);
        if (in.failed())
            continue;
        const std::uint32_t type = property.u32_le();
        // The page is stored as a signed 16-bit value, so 65001 reads as -535;
        // taking the unsigned half gives the number back.
        if (type == type_i2)
            return property.u16_le();
        if (type == type_i4)
            return property.u32_le();
    }
    return std::nullopt;
}

bool is_utf16(core::CodePage page) {
    return page == core::CodePage::Utf16Le || page == core::CodePage::Utf16Be;
}

std::optional<std::string> read_property_string(std::span<const std::uint8_t> bytes, std::uint64_t value,
                                                core::CodePage section_page) {
    core::ByteReader in = reader_at(bytes, value);
    const std::uint32_t type = in.u32_le();
    const std::uint32_t count = in.u32_le();
    if (in.failed() || type != type_code_page_string)
        return std::nullopt;
    if (count == 0)
        return std::string();
    // The count is in bytes and covers any byte-order mark and terminator. One that runs past the
    // stream makes the property absent instead of giving a cut text.
    std::span<const std::uint8_t> run = in.bytes(count);
    if (in.failed())
        return std::nullopt;

    // A byte-order mark names the encoding whatever the section says.
    core::CodePage page = section_page;
    // The mark is cut off before decoding, and the page chosen here also decides which kind of
    // terminator is searched for below.
    if (run.size() > 2 && run[0] == 0xEF && run[1] == 0xBB && run[2] == 0xBF) {
        page = core::CodePage::Utf8;
        run = run.subspan(3);
    } else if (run.size() >= 2 && run[0] == 0xFF && run[1] == 0xFE) {
        page = core::CodePage::Utf16Le;
        run = run.subspan(2);
    } else if (run.size() >= 2 && run[0] == 0xFE && run[1] == 0xFF) {
        page = core::CodePage::Utf16Be;
        run = run.subspan(2);
    }
    // The string ends at its terminating zero: a zero byte, or a zero code
    // unit in a UTF-16 section, whose characters hold zero bytes of their own.
    std::size_t end = run.size();
    if (is_utf16(page)) {
        // Steps by whole code units: in 41 00 00 01 the two zero bytes belong to different units
        // and end nothing, while 41 00 00 00 ends at 2. Without a terminator the whole run is
        // kept.
        for (std::size_t i = 0; i + 1 < run.size(); i += 2) {
            if (run[i] == 0 && run[i + 1] == 0) {
                end = i;
                break;
            }
        }
    } else {
        end = std::size_t(std::find(run.begin(), run.end(), std::uint8_t(0)) - run.begin());
    }
    return core::decode_code_page(run.first(end), page).text;
}

std::optional<std::string> read_property_time(std::span<const std::uint8_t> bytes, std::uint64_t value) {
    core::ByteReader in = reader_at(bytes, value);
    const std::uint32_t type = in.u32_le();
    // The low half is stored first. Both are held in 64 bits because shifting a 32-bit value by 32
    // is undefined.
    const std::uint64_t low = in.u32_le();
    const std::uint64_t high = in.u32_le();
    if (in.failed() || type != type_filetime)
        return std::nullopt;
    return filetime_text(high << 32 | low);
}

// Days since 1970-01-01 as a civil date (proleptic Gregorian).
void civil_from_days(std::int64_t days, std::int64_t& year, unsigned& month, unsigned& day) {
    // Counts from 0000-03-01 instead, so a leap day falls at the end of its counted year. Day
    // 19,753 becomes 739,221, which is day 8,736 of era 5.
    days += 719'468;
    // Division truncates toward zero, so a negative count is shifted first to round down, keeping
    // day_of_era within 0 to 146,096.
    const std::int64_t era = (days >= 0 ? days : days - 146'096) / 146'097;
    const auto day_of_era = unsigned(days - era * 146'097);
    // Leap days are taken out before dividing by 365, so the last day of a leap year stays in its
    // year: (8,736 - 5) / 365 gives 23, and day 146,096 gives 399.
    const unsigned year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36'524 - day_of_era / 146'096) / 365;
    const unsigned day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    // From March on, each five months hold 153 days. Day 336 gives shifted month 10 and day 31, so
    // January 31; January and February belong to the next civil year, hence 23 + 2,000 + 1 = 2024.
    const unsigned shifted_month = (5 * day_of_year + 2) / 153;
    day = day_of_year - (153 * shifted_month + 2) / 5 + 1;
    month = shifted_month < 10 ? shifted_month + 3 : shifted_month - 9;
    year = std::int64_t(year_of_era) + era * 400 + (month <= 2 ? 1 : 0);
}

void set_if_present(std::optional<std::string>& field, const std::optional<std::string>& value) {
    if (value && !value->empty())
        field = *value;
}

}  // namespace

std::optional<std::string> filetime_text(std::uint64_t filetime) {
    // 10,000,000 steps a second; 11,644,473,600 seconds from 1601 to 1970.
    constexpr std::uint64_t steps_per_second = 10'000'000;
    constexpr std::int64_t seconds_1601_to_1970 = 11'644'473'600;
    constexpr std::int64_t seconds_to_year_10000 = 253'402'300'800;  // 1970 to 10000-01-01
    if (filetime == 0)
        return std::nullopt;
    // Negative for times before 1970. The division drops the part below a second and keeps the
    // value well within the signed range.
    const std::int64_t seconds = std::int64_t(filetime / steps_per_second) - seconds_1601_to_1970;
    if (seconds >= seconds_to_year_10000)
        return std::nullopt;
    // Rounds down to the earlier day: one second before 1970 gives day -1 and second 86,399, so
    // 23:59:59. Plain division would give day 0 and a negative time of day.
    const std::int64_t days = seconds >= 0 ? seconds / 86'400 : (seconds - 86'399) / 86'400;
    const std::int64_t second_of_day = seconds - days * 86'400;
    std::int64_t year = 0;
    unsigned month = 0;
    unsigned day = 0;
    civil_from_days(days, year, month, day);
    return core::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}Z", year, month, day, second_of_day / 3600,
                        second_of_day / 60 % 60, second_of_day % 60);
}

std::optional<SummaryInfo> read_archive_summary(const CfbArchive& archive) {
    // The \x05 escape ends at S only because S is not a hex digit; a letter from A to F there
    // would be taken into the escape.
    const CfbEntry* entry = find_stream(archive, "\x05SummaryInformation");
    if (!entry)
        return std::nullopt;
    auto bytes = read_stream(archive, *entry);
    if (!bytes.ok())
        return std::nullopt;
    auto summary = parse_summary_information(bytes.value());
    if (!summary.ok())
        return std::nullopt;
    return std::move(summary).value();
}

void add_summary_metadata(const SummaryInfo& summary, core::DocumentMetadata& metadata) {
    set_if_present(metadata.title, summary.title);
    set_if_present(metadata.author, summary.author);
    set_if_present(metadata.subject, summary.subject);
    set_if_present(metadata.creation_date, summary.created);
    set_if_present(metadata.modification_date, summary.last_saved);
    // These two have no field of their own here and go in by key, replacing a value already stored
    // under it.
    if (summary.keywords && !summary.keywords->empty())
        metadata.properties.insert_or_assign("keywords", *summary.keywords);
    if (summary.last_author && !summary.last_author->empty())
        metadata.properties.insert_or_assign("lastModifiedBy", *summary.last_author);
}

ContainerResult<SummaryInfo> parse_summary_information(std::span<const std::uint8_t> bytes) {
    // The header read below takes 2 + 22 + 4 = 28 bytes, so none of those reads can run short.
    if (bytes.size() < 28)
        return ContainerError::cfb(
            core::format("SummaryInformation stream too short ({} bytes, need at least 28)", bytes.size()));
    core::ByteReader in(bytes);
    const std::uint16_t byte_order = in.u16_le();
    in.skip(22);  // version, system identifier and class id
    const std::uint32_t set_count = in.u32_le();
    if (byte_order != 0xFFFE)
        return ContainerError::cfb(
            core::format("SummaryInformation bad byte order marker: 0x{:04X} (expected 0xFFFE)", byte_order));
    SummaryInfo info;
    // Must come before the set entry is read: a stream with no sets may end at 28 bytes and still
    // gives an empty result, not an error.
    if (set_count == 0)
        return info;
    in.skip(16);  // format id of the first set
    const std::uint64_t start = in.u32_le();
    if (in.failed())
        return ContainerError::cfb("SummaryInformation stream too short for property set entry");
    // A start below the size keeps the subtraction in the next check from wrapping, and that check
    // secures the 8 bytes read_property_section needs.
    if (start == 0 || start >= bytes.size())
        return ContainerError::cfb(core::format(
            "SummaryInformation property set offset {} out of range (stream len {})", start, bytes.size()));
    if (8 > bytes.size() - start)
        return ContainerError::cfb("property set header truncated")
            .with_context("parsing SummaryInformation property set");

    std::vector<PropertyPair> pairs = read_property_section(bytes, start);
    core::CodePage page = core::CodePage::Windows1252;
    // Settled before any text is decoded, since property 1 may stand after the texts in the list.
    if (std::optional<std::uint32_t> number = read_code_page(bytes, pairs)) {
        // Unknown pages keep the Windows-1252 default rather than drop the text.
        if (std::optional<core::CodePage> known = core::code_page_from_windows_number(*number))
            page = *known;
    }
    // When an id occurs twice, the last readable value wins; for texts it must also be non-empty.
    for (const PropertyPair& pair : pairs) {
        if (pair.id == 12 || pair.id == 13) {
            if (std::optional<std::string> time = read_property_time(bytes, pair.value))
                (pair.id == 12 ? info.created : info.last_saved) = std::move(time);
            continue;
        }
        std::optional<std::string>* field = nullptr;
        if (pair.id == 2)
            field = &info.title;
        else if (pair.id == 3)
            field = &info.subject;
        else if (pair.id == 4)
            field = &info.author;
        else if (pair.id == 5)
            field = &info.keywords;
        else if (pair.id == 8)
            field = &info.last_author;
        if (!field)
            continue;
        std::optional<std::string> text = read_property_string(bytes, pair.value, page);
        if (text && !text->empty())
            *field = std::move(*text);
    }
    return info;
}

}  // namespace zarn::containers
