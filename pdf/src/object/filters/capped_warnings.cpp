/*
 * Closes a run of capped warnings with one summary.
 */
#include "pdf/src/object/filters/capped_warnings.h"

#include "core/src/format.h"

namespace zarn::pdf {

void CappedFilterWarnings::finish() {
    if (m_suppressed == 0)
        return;
    m_inner.warning(FilterWarningKind::DecodeError,
                    core::format("{}: {} more errors not reported", m_filter, m_suppressed));
    // A repeated call then reports nothing, but the cap stays used up.
    m_suppressed = 0;
}

}  // namespace zarn::pdf
