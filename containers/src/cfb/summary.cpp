#include "containers/src/cfb/summary.h"

#include "containers/src/limits.h"
#include "core/src/byte_reader.h"
#include "core/src/codepage.h"
#include "core/src/format.h"

#include <algorithm>

namespace zarn::containers {

namespace {


constexpr std::uint32_t property_code_page = 1;
constexpr std::uint32_t type_i2 = 2;
constexpr std::uint32_t type_i4 = 3;
constexpr std::uint32_t type_code_page_string = 30;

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
    const std::uint64_t count = std::min<std::uint64_t>({declared, limits::max_summary_properties, in.remaining() / 8});
    std::vector<PropertyPair> pairs;
    pairs.reserve(count);
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint32_t id = in.u32_le();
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
    std::span<const std::uint8_t> run = in.bytes(count);
    if (in.failed())
        return std::nullopt;

    // A byte-order mark names the encoding whatever the section says.
    core::CodePage page = section_page;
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

}  // namespace

ContainerResult<SummaryInfo> parse_summary_information(std::span<const std::uint8_t> bytes) {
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
    if (set_count == 0)
        return info;
    in.skip(16);  // format id of the first set
    const std::uint64_t start = in.u32_le();
    if (in.failed())
        return ContainerError::cfb("SummaryInformation stream too short for property set entry");
    if (start == 0 || start >= bytes.size())
        return ContainerError::cfb(core::format(
            "SummaryInformation property set offset {} out of range (stream len {})", start, bytes.size()));
    if (8 > bytes.size() - start)
        return ContainerError::cfb("property set header truncated")
            .with_context("parsing SummaryInformation property set");

    std::vector<PropertyPair> pairs = read_property_section(bytes, start);
    core::CodePage page = core::CodePage::Windows1252;
    if (std::optional<std::uint32_t> number = read_code_page(bytes, pairs)) {
        // Unknown pages keep the Windows-1252 default rather than drop the text.
        if (std::optional<core::CodePage> known = core::code_page_from_windows_number(*number))
            page = *known;
    }
    for (const PropertyPair& pair : pairs) {
        std::optional<std::string>* field = nullptr;
        if (pair.id == 2)
            field = &info.title;
        else if (pair.id == 3)
            field = &info.subject;
        else if (pair.id == 4)
            field = &info.author;
        if (!field)
            continue;
        std::optional<std::string> text = read_property_string(bytes, pair.value, page);
        if (text && !text->empty())
            *field = std::move(*text);
    }
    return info;
}

}  // namespace zarn::containers
