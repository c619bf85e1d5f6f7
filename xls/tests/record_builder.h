// Workbook streams built byte by byte for the reader's tests.
#pragma once

#include "core/src/diagnostics.h"
#include "core/src/warning.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace zarn::xls::test {

using Bytes = std::vector<std::uint8_t>;

inline void put_u16(Bytes& out, std::uint16_t value) {
    out.push_back(std::uint8_t(value));
    out.push_back(std::uint8_t(value >> 8));
}

inline void put_u32(Bytes& out, std::uint32_t value) {
    put_u16(out, std::uint16_t(value));
    put_u16(out, std::uint16_t(value >> 16));
}

// Appends a header with the payload's own length.
inline void put_record(Bytes& out, std::uint16_t type, const Bytes& payload) {
    put_u16(out, type);
    put_u16(out, std::uint16_t(payload.size()));
    out.insert(out.end(), payload.begin(), payload.end());
}

// Appends a header that declares `length`, whatever follows it.
inline void put_header(Bytes& out, std::uint16_t type, std::uint16_t length) {
    put_u16(out, type);
    put_u16(out, length);
}

inline Bytes filled(std::size_t size, std::uint8_t value = 0xAB) { return Bytes(size, value); }

inline Bytes bytes(std::initializer_list<std::uint8_t> list) { return Bytes(list); }

// Keeps every warning, repeats included, in arrival order.
class RecordingSink final : public core::DiagnosticsSink {
public:
    void warning(core::Warning record) override { warnings.push_back(std::move(record)); }
    void info(core::Warning record) override { warnings.push_back(std::move(record)); }

    std::vector<std::string> kinds() const {
        std::vector<std::string> out;
        for (const core::Warning& warning : warnings)
            out.push_back(warning.kind.custom_name);
        return out;
    }

    std::vector<core::Warning> warnings;
};

}  // namespace zarn::xls::test
