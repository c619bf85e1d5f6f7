// Edge positions collected without near-duplicates: a value is kept unless
// a kept one lies within the tolerance of it (the first kept value wins;
// nothing is averaged). Kept finite values are also held sorted, so a
// lookup is a binary search instead of a scan of everything kept.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace zarn::pdf {

class EdgeSet {
public:
    explicit EdgeSet(double tolerance) : m_tolerance(tolerance) {}

    // Keeps `value` unless a kept value v has |v - value| <= tolerance.
    // Returns whether it was kept.
    bool insert(double value);

    // Keeps `value` whatever is kept already.
    void add(double value);

    // The kept values in the order they were kept.
    const std::vector<double>& values() const { return m_values; }
    std::vector<double> take_values() { return std::move(m_values); }

private:
    double m_tolerance;
    std::vector<double> m_values;
    std::vector<double> m_sorted;  // the finite kept values, ascending
};

// How many values of `values` have a partner q in `partners` with
// |value - q| < tolerance (strict).
std::size_t count_with_partner(std::span<const double> values, std::span<const double> partners,
                               double tolerance);

}  // namespace zarn::pdf
