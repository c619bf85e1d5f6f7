// Marked content: BMC, BDC and EMC keep the stack of open sequences with
// their marked-content identifiers and ActualText, which spans and images
// are stamped with.
#pragma once

#include "pdf/src/content/interpreter/content_interpreter.h"

#include <cstdint>
#include <optional>

namespace zarn::pdf {

// BMC: opens a sequence without identifier or ActualText. Beyond the
// recorded depth it warns "marked content stack overflow (BMC)" and only
// counts the sequence.
void begin_marked_content(ContentInterpreter& run);

// BDC: opens a sequence whose property list (inline, or named in
// /Resources /Properties) may carry /MCID and /ActualText. A property name
// that is missing or does not resolve is warned about, and the sequence is
// recorded without either. Beyond the recorded depth it warns "marked
// content stack overflow (BDC)" and only counts the sequence.
void begin_marked_content_with_properties(ContentInterpreter& run);

// EMC: closes the innermost sequence; warns "EMC without matching BMC/BDC"
// when none is open.
void end_marked_content(ContentInterpreter& run);

// The identifier of the innermost open sequence that has one.
std::optional<std::uint32_t> current_mcid(const ContentInterpreter& run);

// The innermost open sequence that has an ActualText, or nullptr; text
// showing marks it used once a span has taken the text.
ActualTextEntry* current_actual_text(ContentInterpreter& run);

}  // namespace zarn::pdf
