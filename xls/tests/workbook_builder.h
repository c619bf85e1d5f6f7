// Whole workbooks for the opening, page and conversion tests: a globals
// substream naming the sheets, the sheets' substreams after it, and the
// compound file around them.
#pragma once

#include "containers/tests/cfb/cfb_builder.h"
#include "xls/tests/record_builder.h"

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::xls::test {

struct Rec {
    std::uint16_t type;
    Bytes payload;
};

inline Bytes records(const std::vector<Rec>& list) {
    Bytes out;
    for (const Rec& record : list)
        put_record(out, record.type, record.payload);
    return out;
}

inline Rec bof_rec(std::uint16_t substream) {
    Bytes payload;
    put_u16(payload, 0x0600);
    put_u16(payload, substream);
    payload.resize(16, 0);
    return {0x0809, payload};
}

inline Rec eof_rec() { return {0x000A, {}}; }

inline Bytes cell_head(std::uint16_t row, std::uint16_t col, std::uint16_t xf) {
    Bytes out;
    put_u16(out, row);
    put_u16(out, col);
    put_u16(out, xf);
    return out;
}

inline Rec number_rec(std::uint16_t row, std::uint16_t col, double value, std::uint16_t xf = 0) {
    Bytes payload = cell_head(row, col, xf);
    std::uint8_t raw[8];
    std::memcpy(raw, &value, 8);
    payload.insert(payload.end(), raw, raw + 8);
    return {0x0203, payload};
}

inline Rec sst_cell_rec(std::uint16_t row, std::uint16_t col, std::uint32_t index) {
    Bytes payload = cell_head(row, col, 0);
    put_u32(payload, index);
    return {0x00FD, payload};
}

inline Rec bool_rec(std::uint16_t row, std::uint16_t col, bool value) {
    Bytes payload = cell_head(row, col, 0);
    payload.push_back(value ? 1 : 0);
    payload.push_back(0);
    return {0x0205, payload};
}

inline Rec error_rec(std::uint16_t row, std::uint16_t col, std::uint8_t code) {
    Bytes payload = cell_head(row, col, 0);
    payload.push_back(code);
    payload.push_back(1);
    return {0x0205, payload};
}

struct Range {
    std::uint16_t first_row, last_row, first_col, last_col;
};

inline Rec merged_rec(const std::vector<Range>& ranges) {
    Bytes payload;
    put_u16(payload, std::uint16_t(ranges.size()));
    for (const Range& range : ranges) {
        put_u16(payload, range.first_row);
        put_u16(payload, range.last_row);
        put_u16(payload, range.first_col);
        put_u16(payload, range.last_col);
    }
    return {0x00E5, payload};
}

// An SST record of 8-bit strings, all in one record.
inline Rec sst_rec(const std::vector<std::string>& strings) {
    Bytes payload;
    put_u32(payload, std::uint32_t(strings.size()));
    put_u32(payload, std::uint32_t(strings.size()));
    for (const std::string& text : strings) {
        put_u16(payload, std::uint16_t(text.size()));
        payload.push_back(0);
        payload.insert(payload.end(), text.begin(), text.end());
    }
    return {0x00FC, payload};
}

struct TestSheet {
    std::string name;
    std::vector<Rec> cells;  // between the sheet's BOF and EOF
    std::optional<std::uint32_t> offset;  // stands in for the real BOF offset
};

// A visible sheet entry; type 0 is a worksheet, 2 a chart sheet.
inline Rec boundsheet_rec(std::uint32_t offset, std::string_view name, std::uint8_t type = 0) {
    Bytes payload;
    put_u32(payload, offset);
    payload.insert(payload.end(), {0, type, std::uint8_t(name.size()), 0});
    payload.insert(payload.end(), name.begin(), name.end());
    return {0x0085, payload};
}

// The globals (BOF, `globals`, one BOUNDSHEET8 per sheet, EOF) followed by
// each sheet's BOF, cells and EOF.
inline Bytes workbook_stream(const std::vector<TestSheet>& sheets, const std::vector<Rec>& globals = {}) {
    auto globals_part = [&](const std::vector<std::uint32_t>& offsets) {
        std::vector<Rec> list{bof_rec(0x0005)};
        list.insert(list.end(), globals.begin(), globals.end());
        for (std::size_t k = 0; k < sheets.size(); ++k)
            list.push_back(boundsheet_rec(offsets[k], sheets[k].name));
        list.push_back(eof_rec());
        return records(list);
    };
    std::vector<std::uint32_t> offsets(sheets.size(), 0);
    std::size_t at = globals_part(offsets).size();
    Bytes body;
    for (std::size_t k = 0; k < sheets.size(); ++k) {
        offsets[k] = sheets[k].offset.value_or(std::uint32_t(at + body.size()));
        std::vector<Rec> list{bof_rec(0x0010)};
        list.insert(list.end(), sheets[k].cells.begin(), sheets[k].cells.end());
        list.push_back(eof_rec());
        const Bytes sheet = records(list);
        body.insert(body.end(), sheet.begin(), sheet.end());
    }
    Bytes stream = globals_part(offsets);
    stream.insert(stream.end(), body.begin(), body.end());
    return stream;
}

// A compound file holding `stream` under `name`, and more streams if given.
// Version 4 files (4096-byte sectors) hold streams past 7 MB.
inline Bytes compound_file(std::string_view name, const Bytes& stream,
                           const std::vector<std::pair<std::string, Bytes>>& others = {},
                           std::uint16_t major = 3) {
    containers::testing::CfbBuilder builder(major);
    builder.add_stream(std::string(name), stream);
    for (const auto& [other, bytes] : others)
        builder.add_stream(other, bytes);
    return builder.build();
}

}  // namespace zarn::xls::test
