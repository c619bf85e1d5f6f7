#include "font/src/pdf_font.h"

#include <algorithm>

namespace zarn::font {

std::optional<char32_t> simple_encoding_char(const SimpleEncoding& encoding, std::uint8_t code) {
    return std::visit(core::Overloaded{
                          [&](const NamedEncoding& named) { return builtin_encoding_char(named.kind, code); },
                          [&](const EncodingTable& table) { return table.code_points[code]; },
                      },
                      encoding.value);
}

void CidWidthMap::set(std::uint32_t cid, double width) {
    if (m_entries.empty() || m_entries.back().cid < cid) {
        m_entries.push_back({cid, width});
        return;
    }
    auto it = std::lower_bound(m_entries.begin(), m_entries.end(), cid,
                               [](const CidWidth& entry, std::uint32_t key) { return entry.cid < key; });
    if (it != m_entries.end() && it->cid == cid)
        it->width = width;
    else
        m_entries.insert(it, {cid, width});
}

std::optional<double> CidWidthMap::find(std::uint32_t cid) const {
    auto it = std::lower_bound(m_entries.begin(), m_entries.end(), cid,
                               [](const CidWidth& entry, std::uint32_t key) { return entry.cid < key; });
    if (it == m_entries.end() || it->cid != cid)
        return std::nullopt;
    return it->width;
}

}  // namespace zarn::font
