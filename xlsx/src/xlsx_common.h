// What every part of the XLSX reader shares: its warnings, the boolean rule
// of SpreadsheetML attributes and cells, the strict number readers, and
// turning a failed XML read into an error with a context.
#pragma once

#include "containers/src/error.h"
#include "containers/src/xml/reader.h"
#include "core/src/result.h"
#include "core/src/warning.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zarn::xlsx {

// A warning of the reader's own kind (such as "XlsxRowLimit"), level
// warning, without location or byte offset.
core::Warning xlsx_warning(std::string_view kind_name, std::string_view message);

// The warning of a limit that left part of the workbook out of the output:
// kind ResourceLimit, which is shown without -v.
core::Warning xlsx_limit_warning(std::string_view message);

// True for exactly "1" or four bytes equal to "true" in any ASCII case.
bool xlsx_bool_text(std::string_view text);

// An unsigned decimal number: an optional leading "+", then one or more
// digits and nothing else, within the range of the result type.
std::optional<std::uint32_t> parse_xlsx_u32(std::string_view text);
std::optional<std::uint64_t> parse_xlsx_u64(std::string_view text);

// A decimal floating-point number as a 64-bit float: an optional sign,
// digits with an optional decimal point, an optional exponent, or the words
// inf, infinity and nan in any letter case. A number beyond the range of a
// double reads as an infinity (1e400), one below it as zero. Surrounding
// spaces or any other character make it fail.
std::optional<double> parse_xlsx_real(std::string_view text);

// The event, or the container error as a core error with `context` pushed.
core::Result<containers::XmlEvent> xlsx_context_error(containers::ContainerResult<containers::XmlEvent> event,
                                                      std::string_view context);

}  // namespace zarn::xlsx
