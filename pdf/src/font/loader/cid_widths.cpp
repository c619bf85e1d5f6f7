/*
 * Reads a /W array with one shared parser and two ways of collecting what it finds. The walker
 * steps through the entries and hands each width to a visitor, whose false answer from set() ends
 * the walk at once. One visitor merges widths into a map with limits and warnings, going through a
 * builder that keeps CIDs sorted; the other records raw pairs silently up to a bound. The order of
 * entries matters, because a later width replaces an earlier one in the map.
 */
#include "pdf/src/font/loader/cid_widths.h"

#include "core/src/format.h"
#include "pdf/src/font/loader/load_messages.h"
#include "pdf/src/limits.h"
#include "pdf/src/resolve/typed_lookups.h"

#include <algorithm>
#include <optional>
#include <string>
#include <unordered_map>

namespace zarn::pdf {

namespace {

// Walks the entries of /W, handing each width to visitor.set(cid, width),
// which answers false to end the walk. visitor.full() says whether the
// distinct-CID limit is reached; visitor.warn(text) receives the faults.
template <class Visitor>
void walk_cid_widths(const std::vector<PdfObject>& w, Visitor& visitor) {
    std::size_t i = 0;
    while (i < w.size()) {
        const auto* first = std::get_if<PdfInteger>(&w[i].value);
        if (!first || first->value < 0) {
            visitor.warn(core::format("/W array: expected integer at index {}, got {}", i, object_type_name(w[i])));
            // Moves on by a single object, so reading can pick up at the next integer: in [/X 5
            // [300]] the name is skipped and CID 5 still gets 300.
            ++i;
            continue;
        }
        // A lone integer at the end has nothing to describe and ends the walk without a warning.
        if (i + 1 == w.size())
            return;
        // Tested once per entry, before it is read. A range that starts below the limit is stored
        // whole, so the map can end up larger than the limit by part of one range.
        if (visitor.full()) {
            visitor.warn(
                core::format("/W array: width entries exceeded limit ({}), truncating", limits::max_cid_widths));
            return;
        }
        const std::uint32_t c_first = std::uint32_t(first->value);
        const PdfObject& second = w[i + 1];
        if (const auto* last = std::get_if<PdfInteger>(&second.value)) {
            if (last->value < 0) {
                visitor.warn(core::format("/W array: expected integer (cid_end) at index {}, got {}", i + 1,
                                          object_type_name(second)));
                i += 2;
                continue;
            }
            if (i + 2 >= w.size()) {
                visitor.warn("/W array: truncated range entry (missing width)");
                return;
            }
            std::optional<double> width = number_value(w[i + 2]);
            if (!width) {
                visitor.warn(core::format("/W array: expected number (width) at index {}, got {}", i + 2,
                                          object_type_name(w[i + 2])));
                i += 3;
                continue;
            }
            const std::uint32_t c_last = std::uint32_t(last->value);
            // Computed in 64 bits, since 0 to 4294967295 holds 4294967296 CIDs, which would wrap
            // to 0 in 32. A reversed range counts as 1, passes the size test and then sets
            // nothing, because the loop below never starts.
            const std::uint64_t size = c_last < c_first ? 1 : std::uint64_t(c_last) - c_first + 1;
            if (size > limits::max_cid_range_size) {
                visitor.warn(core::format("/W array: range {}-{} too large ({}), skipping", c_first, c_last, size));
            } else {
                // The counter is 64 bits wide so that it can pass a c_last of 4294967295; a 32-bit
                // one would wrap to 0 and never end the loop.
                for (std::uint64_t cid = c_first; cid <= c_last; ++cid) {
                    if (!visitor.set(std::uint32_t(cid), *width))
                        return;
                }
            }
            i += 3;
            continue;
        }
        if (const auto* widths = std::get_if<PdfArray>(&second.value)) {
            // A full map ends this list without a message; the warning comes from the test at the
            // next entry, if there is one. With c_first 4294967294, k may be 0 or 1 and the list
            // stops at 2.
            for (std::size_t k = 0; k < widths->items.size(); ++k) {
                // No CID lies past the 32-bit range.
                if (visitor.full() || k > UINT32_MAX - c_first)
                    break;
                std::optional<double> width = number_value(widths->items[k]);
                // An item that is no number still uses up its position: 10 [500 /X 600] sets CID
                // 10 to 500 and CID 12 to 600, leaving 11 unset.
                if (width && !visitor.set(std::uint32_t(c_first + k), *width))
                    return;
            }
            i += 2;
            continue;
        }
        visitor.warn(core::format("/W array: expected integer (cid_end) at index {}, got {}", i + 1,
                                  object_type_name(second)));
        i += 2;
    }
}

// Collects the widths of the first pass. Arrays list CIDs in ascending order
// almost always, so they are appended to a sorted vector; the first CID out
// of order moves everything into a hash map, so hostile orders cost no
// quadratic insertion either.
class CidWidthBuilder {
public:
    // Takes CIDs in any order, the last width winning. For 5, 6, 6, 3 the first two are appended,
    // the second 6 overwrites the last entry, and 3 causes the move to the hash map, where all
    // later calls go.
    void set(std::uint32_t cid, double width) {
        if (m_hashed) {
            (*m_hashed)[cid] = width;
        } else if (m_sorted.empty() || m_sorted.back().cid < cid) {
            m_sorted.push_back({cid, width});
        } else if (m_sorted.back().cid == cid) {
            m_sorted.back().width = width;
        } else {
            m_hashed.emplace();
            m_hashed->reserve(m_sorted.size() * 2);
            for (const auto& entry : m_sorted)
                m_hashed->emplace(entry.cid, entry.width);
            // Swapping with a temporary releases the storage, which clear() would keep, and leaves
            // the vector empty for finish() to refill.
            std::vector<font::CidWidth>().swap(m_sorted);
            (*m_hashed)[cid] = width;
        }
    }

    // Counts distinct CIDs in either form, since only one of the two containers holds entries
    // until finish() runs.
    std::size_t size() const { return m_hashed ? m_hashed->size() : m_sorted.size(); }

    // Callable only on an rvalue, as it uses the builder up: after a hashed build both containers
    // hold the entries, so size() and set() should not follow.
    font::CidWidthMap finish() && {
        if (m_hashed) {
            m_sorted.reserve(m_hashed->size());
            for (const auto& [cid, width] : *m_hashed)
                m_sorted.push_back({cid, width});
            // Hash map iteration has no useful order, so the entries are sorted before they are
            // copied out. The keys are unique, so no ties arise.
            std::sort(m_sorted.begin(), m_sorted.end(),
                      [](const font::CidWidth& a, const font::CidWidth& b) { return a.cid < b.cid; });
        }
        font::CidWidthMap map;
        for (const auto& entry : m_sorted)
            map.set(entry.cid, entry.width);  // ascending: each set appends
        return map;
    }

private:
    std::vector<font::CidWidth> m_sorted;  // ascending CIDs while no CID came out of order
    std::optional<std::unordered_map<std::uint32_t, double>> m_hashed;
};

struct MapVisitor {
    PdfResolver& resolver;
    CidWidthBuilder widths;
    // Counts each width set, repeats included. Overlapping ranges over the same CIDs leave
    // widths.size() unchanged, so only this counter bounds their cost.
    std::uint64_t assignments = 0;

    void warn(std::string message) { font_warning(resolver, PdfWarningKind::FontError, std::move(message)); }
    bool full() const { return widths.size() >= limits::max_cid_widths; }
    bool set(std::uint32_t cid, double width) {
        if (assignments >= limits::max_cid_width_assignments) {
            warn(core::format("/W array: width assignments exceeded limit ({}), truncating",
                              limits::max_cid_width_assignments));
            return false;
        }
        ++assignments;
        widths.set(cid, width);
        return true;
    }
};

// Keeps pairs as they come, so a CID set twice takes two places. The bound is applied in set(),
// which refuses the pair after the last allowed one; a bound of 0 refuses the first.
struct ListVisitor {
    std::vector<font::CidWidth> list;
    std::size_t bound = 0;

    void warn(std::string) {}
    bool full() const { return false; }
    bool set(std::uint32_t cid, double width) {
        if (list.size() >= bound)
            return false;
        list.push_back({cid, width});
        return true;
    }
};

}  // namespace

font::CidWidthMap read_cid_widths(PdfResolver& resolver, const std::vector<PdfObject>& w) {
    MapVisitor visitor{resolver, {}, 0};
    walk_cid_widths(w, visitor);
    return std::move(visitor.widths).finish();
}

std::vector<font::CidWidth> cid_width_list(const std::vector<PdfObject>& w, std::size_t bound) {
    ListVisitor visitor{{}, bound};
    walk_cid_widths(w, visitor);
    // The move is needed because a member of a local is not moved implicitly on return; without it
    // the list would be copied.
    return std::move(visitor.list);
}

}  // namespace zarn::pdf
