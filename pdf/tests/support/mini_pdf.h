// MiniPdf: writes small PDF files for tests, keeping the offsets of what it
// wrote so cross-reference tables and streams come out correct. Tests damage
// the result by editing bytes() afterwards, or write damaged parts with raw().
#pragma once

#include "pdf/src/parse/xref.h"

#include <cstdint>
#include <map>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zarn::pdf::testing {

class MiniPdf {
public:
    explicit MiniPdf(std::string_view header = "%PDF-1.7\n") : m_out(header) {}

    // Writes "N 0 obj\n<body>\nendobj\n" and returns N: the next unused
    // number, or `number` when given (a redefinition in an update).
    std::uint32_t object(std::string_view body, std::uint32_t number = 0) {
        if (number == 0)
            number = m_next++;
        else if (number >= m_next)
            m_next = number + 1;
        m_pending[number] = m_out.size();
        m_out += std::to_string(number) + " 0 obj\n" + std::string(body) + "\nendobj\n";
        return number;
    }

    // A stream object with a correct /Length; `dict_extra` goes inside "<< >>".
    std::uint32_t stream(std::string_view data, std::string_view dict_extra = "") {
        return object("<< /Length " + std::to_string(data.size()) + " " + std::string(dict_extra) + " >>\nstream\n" +
                      std::string(data) + "\nendstream");
    }

    MiniPdf& raw(std::string_view bytes) {
        m_out += bytes;
        return *this;
    }

    // A classic table for the objects written since the last section (the
    // first section also lists 0 as the head of the free list, and the gaps as
    // free), a trailer with /Size, /Root 1 0 R, /Prev of the previous section
    // and `trailer_extra`, then "startxref" and "%%EOF". Returns the offset of
    // "xref".
    std::uint64_t xref_table(std::string_view trailer_extra = "") {
        std::uint64_t at = m_out.size();
        m_out += "xref\n";
        if (m_sections == 0) {
            m_out += "0 " + std::to_string(m_next) + "\n";
            for (std::uint32_t n = 0; n < m_next; ++n) {
                auto it = m_pending.find(n);
                m_out += it == m_pending.end() ? row(0, n == 0 ? 65535 : 1, 'f') : row(it->second, 0, 'n');
            }
        } else {
            // One subsection per run of consecutive numbers.
            for (auto it = m_pending.begin(); it != m_pending.end();) {
                auto end = it;
                std::uint32_t count = 0;
                while (end != m_pending.end() && end->first == it->first + count) {
                    ++end;
                    ++count;
                }
                m_out += std::to_string(it->first) + " " + std::to_string(count) + "\n";
                for (; it != end; ++it)
                    m_out += row(it->second, 0, 'n');
            }
        }
        m_out += "trailer\n<< /Size " + std::to_string(m_next) + " /Root 1 0 R" + prev() + " " +
                 std::string(trailer_extra) + " >>\n";
        finish_section(at);
        return at;
    }

    // Lists object `number` in the next cross-reference stream as element
    // `index` of the object stream numbered `stream`.
    MiniPdf& compressed(std::uint32_t number, std::uint32_t stream, std::uint32_t index) {
        if (number >= m_next)
            m_next = number + 1;
        m_compressed[number] = {stream, index};
        return *this;
    }

    // A cross-reference stream object (no filter, /W [1 4 2]) for the objects
    // written since the last section and those listed by compressed(), then
    // "startxref" and "%%EOF". Returns the offset of its object header.
    std::uint64_t xref_stream(std::string_view dict_extra = "") {
        std::uint32_t number = m_next++;
        std::uint64_t at = m_out.size();
        m_pending[number] = at;
        std::map<std::uint32_t, std::string> rows;
        for (const auto& [n, offset] : m_pending)
            rows[n] = binary_row(1, std::uint32_t(offset), 0);
        for (const auto& [n, place] : m_compressed)
            rows[n] = binary_row(2, place.first, std::uint16_t(place.second));
        m_compressed.clear();
        std::string data;
        std::string index;
        for (auto it = rows.begin(); it != rows.end();) {
            auto end = it;
            std::uint32_t count = 0;
            while (end != rows.end() && end->first == it->first + count) {
                ++end;
                ++count;
            }
            index += std::to_string(it->first) + " " + std::to_string(count) + " ";
            for (; it != end; ++it)
                data += it->second;
        }
        m_out += std::to_string(number) + " 0 obj\n<< /Type /XRef /Size " + std::to_string(m_next) +
                 " /Root 1 0 R /W [1 4 2] /Index [" + index + "] /Length " + std::to_string(data.size()) + prev() +
                 " " + std::string(dict_extra) + " >>\nstream\n" + data + "\nendstream\nendobj\n";
        finish_section(at);
        return at;
    }

    // Where the latest definition of object `number` starts.
    std::uint64_t offset(std::uint32_t number) const { return m_offsets.at(number); }
    std::uint32_t next_number() const { return m_next; }

    std::string& bytes() { return m_out; }
    const std::string& bytes() const { return m_out; }

    // A 20-byte table row.
    static std::string row(std::uint64_t offset, std::uint32_t gen, char type) {
        std::string offset_text = std::to_string(offset);
        std::string gen_text = std::to_string(gen);
        return std::string(10 - offset_text.size(), '0') + offset_text + " " + std::string(5 - gen_text.size(), '0') +
               gen_text + " " + type + " \n";
    }

    // One row of a /W [1 4 2] cross-reference stream.
    static std::string binary_row(std::uint8_t type, std::uint32_t field2, std::uint16_t field3) {
        std::string out(1, char(type));
        for (int shift = 24; shift >= 0; shift -= 8)
            out += char((field2 >> shift) & 0xFF);
        out += char(field3 >> 8);
        out += char(field3 & 0xFF);
        return out;
    }

private:
    std::string prev() const { return m_sections == 0 ? "" : " /Prev " + std::to_string(m_last_section); }

    void finish_section(std::uint64_t at) {
        m_out += "startxref\n" + std::to_string(at) + "\n%%EOF\n";
        for (const auto& [number, offset] : m_pending)
            m_offsets[number] = offset;
        m_pending.clear();
        m_last_section = at;
        ++m_sections;
    }

    std::string m_out;
    std::uint32_t m_next = 1;
    std::map<std::uint32_t, std::uint64_t> m_pending;  // written since the last section
    std::map<std::uint32_t, std::uint64_t> m_offsets;  // every section so far
    std::map<std::uint32_t, std::pair<std::uint32_t, std::uint32_t>> m_compressed;  // stream, index
    std::uint64_t m_last_section = 0;
    std::uint32_t m_sections = 0;
};

inline std::span<const std::uint8_t> as_bytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// A file whose object 1 is a bare catalog (no page tree: the test reads
// objects through a resolver, not pages), `objects` as objects 2, 3, ...
// and a classic cross-reference table.
inline std::string file_after_bare_catalog(const std::vector<std::string>& objects) {
    MiniPdf pdf;
    pdf.object("<< /Type /Catalog >>");
    for (const auto& body : objects)
        pdf.object(body);
    pdf.xref_table();
    return pdf.bytes();
}

}  // namespace zarn::pdf::testing

namespace zarn::pdf {
// Readable failure output for entry comparisons.
inline void PrintTo(const XrefEntry& entry, std::ostream* out) {
    if (const auto* in_use = std::get_if<xref::InUse>(&entry.value))
        *out << "InUse{" << in_use->offset << ", " << in_use->gen << "}";
    else if (const auto* free = std::get_if<xref::Free>(&entry.value))
        *out << "Free{" << free->next_free << ", " << free->gen << "}";
    else if (const auto* compressed = std::get_if<xref::Compressed>(&entry.value))
        *out << "Compressed{" << compressed->stream << ", " << compressed->index << "}";
}
}  // namespace zarn::pdf
