#include "doc/src/font_table.h"

#include "doc/src/doc_common.h"

#include "core/src/codepage.h"
#include "core/src/format.h"

#include <algorithm>

namespace zarn::doc {
namespace {

constexpr std::uint16_t extended_marker = 0xFFFF;
constexpr std::uint64_t header_size = 6;
constexpr std::uint64_t counted_header_size = 4;
// The font record's fixed part; the name follows it.
constexpr std::uint64_t name_offset = 40;

// The name stored in one entry's data: UTF-16LE from byte 40 up to the first
// unit 0 or the end of the data. Data too short to hold a unit and its
// terminator gives the empty name.
std::string font_name(std::span<const std::uint8_t> data) {
    if (data.size() <= name_offset + 1)
        return std::string();
    const std::uint64_t max_units = (data.size() - name_offset) / 2;
    std::uint64_t units = 0;
    while (units < max_units && core::read_u16_at(data, name_offset + 2 * units).value_or(0) != 0)
        ++units;
    return core::decode_code_page(data.subspan(name_offset, 2 * units), core::CodePage::Utf16Le).text;
}


// The extended form: the 0xFFFF marker, the count, the size of the extra
// data after each entry, then entries of a 2-byte size and that many bytes.
core::Result<std::vector<std::string>> extended_font_names(std::span<const std::uint8_t> sttb) {
    std::vector<std::string> names;
    const std::uint16_t count = core::read_u16_at(sttb, 2).value_or(0);
    if (count > max_fonts)
        return core::Error(core::format("SttbfFfn: too many fonts: {}, maximum is {}", count, max_fonts));
    const std::uint64_t extra_size = core::read_u16_at(sttb, 4).value_or(0);

    const std::uint64_t size = sttb.size();
    // Each entry takes at least its 2-byte size.
    names.reserve(std::min<std::uint64_t>(count, (size - header_size) / 2));
    std::uint64_t offset = header_size;
    for (std::uint32_t entry = 0; entry < count; ++entry) {
        if (offset > size || size - offset < 2)
            break;
        const std::uint64_t data_size = core::read_u16_at(sttb, offset).value_or(0);
        offset += 2;
        if (data_size > size - offset)
            break;
        names.push_back(font_name(sttb.subspan(offset, data_size)));
        offset += data_size + extra_size;
    }
    return names;
}

// The form Word and LibreOffice write: the count, a 2-byte extra size, then
// font records whose first byte is their length less one, counted with that
// byte; the name sits at the same place as in the extended form's entries.
core::Result<std::vector<std::string>> counted_font_names(std::span<const std::uint8_t> sttb) {
    std::vector<std::string> names;
    const std::uint16_t count = core::read_u16_at(sttb, 0).value_or(0);
    if (count > max_fonts)
        return core::Error(core::format("SttbfFfn: too many fonts: {}, maximum is {}", count, max_fonts));
    const std::uint64_t extra_size = core::read_u16_at(sttb, 2).value_or(0);
    const std::uint64_t size = sttb.size();
    names.reserve(std::min<std::uint64_t>(count, size - counted_header_size));
    std::uint64_t offset = counted_header_size;
    for (std::uint32_t entry = 0; entry < count && offset < size; ++entry) {
        const std::uint64_t record_size = std::uint64_t(sttb[offset]) + 1;
        if (record_size > size - offset)
            break;
        names.push_back(font_name(sttb.subspan(offset, record_size)));
        offset += record_size + extra_size;
    }
    return names;
}

}  // namespace

core::Result<std::vector<std::string>> parse_font_table(std::span<const std::uint8_t> table,
                                                        std::uint32_t fc_sttbf_ffn, std::uint32_t lcb_sttbf_ffn) {
    std::vector<std::string> names;
    if (lcb_sttbf_ffn == 0)
        return names;
    const std::uint64_t end = std::uint64_t(fc_sttbf_ffn) + lcb_sttbf_ffn;
    if (end > table.size())
        return core::Error(core::format("SttbfFfn out of bounds: offset {}..{}, table stream length {}", fc_sttbf_ffn,
                                        end, table.size()));
    if (lcb_sttbf_ffn < header_size)
        return core::Error(core::format("SttbfFfn too small: {} bytes, need at least 6", lcb_sttbf_ffn));

    const std::span<const std::uint8_t> sttb = table.subspan(fc_sttbf_ffn, lcb_sttbf_ffn);
    const std::uint16_t first = core::read_u16_at(sttb, 0).value_or(0);
    return first == extended_marker ? extended_font_names(sttb) : counted_font_names(sttb);
}

}  // namespace zarn::doc
