// The byte budget of one decode: everything the call holds at once (page,
// stored dictionaries, intermediate regions and the bitmap being made) is
// reserved here before it is allocated, so memory follows the output and
// not what the input claims.
#pragma once

#include "core/src/checked.h"
#include "core/src/result.h"
#include "image/src/jbig2/own_decoder.h"

#include <cstdint>

namespace zarn::image {

class Jbig2Budget {
public:
    explicit Jbig2Budget(std::uint64_t max_bytes) : m_max(max_bytes) {}

    // Fails with SizeLimit when the bytes would pass the budget.
    core::Result<void, Jbig2Failure> reserve(std::uint64_t bytes) {
        if (bytes > m_max - m_used)
            return Jbig2Failure::SizeLimit;
        m_used += bytes;
        return {};
    }
    // count × size bytes; a product that overflows passes any budget.
    core::Result<void, Jbig2Failure> reserve(std::uint64_t count, std::uint64_t size) {
        auto bytes = core::checked_mul(count, size);
        if (!bytes)
            return Jbig2Failure::SizeLimit;
        return reserve(*bytes);
    }
    void release(std::uint64_t bytes) { m_used -= bytes < m_used ? bytes : m_used; }
    std::uint64_t used() const { return m_used; }
    std::uint64_t max_bytes() const { return m_max; }

private:
    std::uint64_t m_max;
    std::uint64_t m_used = 0;
};

// Returns a reservation to its budget when it goes out of scope (working
// buffers of one decoding step, or results of a step that failed).
class BudgetHold {
public:
    BudgetHold(Jbig2Budget& budget) : m_budget(budget) {}
    BudgetHold(const BudgetHold&) = delete;
    BudgetHold& operator=(const BudgetHold&) = delete;
    ~BudgetHold() { m_budget.release(m_bytes); }

    core::Result<void, Jbig2Failure> reserve(std::uint64_t count, std::uint64_t size) {
        auto bytes = core::checked_mul(count, size);
        if (!bytes)
            return Jbig2Failure::SizeLimit;
        ZARN_TRY(m_budget.reserve(*bytes));
        m_bytes += *bytes;
        return {};
    }

    Jbig2Budget& budget() { return m_budget; }

    // Takes over bytes already reserved in the budget by someone else.
    void adopt(std::uint64_t bytes) { m_bytes += bytes; }

    // Hands the reserved bytes over to the caller, who releases them when
    // the bitmaps they pay for are dropped.
    std::uint64_t keep() {
        const std::uint64_t bytes = m_bytes;
        m_bytes = 0;
        return bytes;
    }

private:
    Jbig2Budget& m_budget;
    std::uint64_t m_bytes = 0;
};

}  // namespace zarn::image
