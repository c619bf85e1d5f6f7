/*
 * Looks up what a simple font's code reads as and how wide a CID is. Widths live in a sorted
 * vector that holds every entry, while a NaN-filled array indexed by CID shadows its low end.
 * Setting a width updates the vector first and then the array, because growing the array copies
 * from the vector. Lookups try the array and search the vector only for CIDs beyond it.
 */
#include "font/src/pdf_font.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zarn::font {

std::optional<char32_t> simple_encoding_char(const SimpleEncoding& encoding, std::uint8_t code) {
    return std::visit(core::Overloaded{
                          [&](const NamedEncoding& named) { return builtin_encoding_char(named.kind, code); },
                          [&](const EncodingTable& table) { return table.code_points[code]; },
                      },
                      encoding.value);
}

namespace {

// The dense index may cover this many CIDs beyond twice the entries: a
// small font's table is dense even where its first CIDs are unused.
constexpr std::size_t dense_slack = 256;

}  // namespace

void CidWidthMap::set(std::uint32_t cid, double width) {
    // Ascending CIDs append without a search; an out-of-order one is inserted in place, shifting
    // the later entries.
    if (m_entries.empty() || m_entries.back().cid < cid) {
        m_entries.push_back({cid, width});
    } else {
        auto it = std::lower_bound(m_entries.begin(), m_entries.end(), cid,
                                   [](const CidWidth& entry, std::uint32_t key) { return entry.cid < key; });
        if (it != m_entries.end() && it->cid == cid)
            it->width = width;
        else
            m_entries.insert(it, {cid, width});
    }
    if (std::isnan(width)) {
        m_dense_stopped = true;
        // Swapping releases the storage, and the empty array sends each later find to the search,
        // which can return a stored NaN as a set width.
        std::vector<double>().swap(m_dense);
        return;
    }
    if (cid < m_dense.size())
        m_dense[cid] = width;
    else
        extend_dense(cid);
}

// Grows the dense index to cover `cid`, when it stays within bounds, with
// the entries it newly covers.
void CidWidthMap::extend_dense(std::uint32_t cid) {
    // With two entries the bound is 260, so CID 300 stays in the vector alone until a later
    // extension reaches it.
    if (m_dense_stopped || std::size_t(cid) >= 2 * m_entries.size() + dense_slack)
        return;
    const std::size_t covered = m_dense.size();
    m_dense.resize(std::size_t(cid) + 1, std::numeric_limits<double>::quiet_NaN());
    auto it = std::lower_bound(m_entries.begin(), m_entries.end(), std::uint32_t(covered),
                               [](const CidWidth& entry, std::uint32_t key) { return entry.cid < key; });
    for (; it != m_entries.end() && it->cid <= cid; ++it)
        m_dense[it->cid] = it->width;
}

std::optional<double> CidWidthMap::find(std::uint32_t cid) const {
    if (cid < m_dense.size()) {
        const double width = m_dense[cid];
        // No search is needed here: every entry below the array's size has been copied into it.
        if (std::isnan(width))
            return std::nullopt;
        return width;
    }
    auto it = std::lower_bound(m_entries.begin(), m_entries.end(), cid,
                               [](const CidWidth& entry, std::uint32_t key) { return entry.cid < key; });
    if (it == m_entries.end() || it->cid != cid)
        return std::nullopt;
    return it->width;
}

}  // namespace zarn::font
