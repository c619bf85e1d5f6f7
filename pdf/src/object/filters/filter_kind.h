// FilterKind: the stream filters zarn knows, looked up by their exact name.
#pragma once

#include <optional>
#include <string_view>

namespace zarn::pdf {

enum class FilterKind { Flate, Lzw, Ascii85, AsciiHex, RunLength, Ccitt, Jbig2, Dct, Jpx };

// The filter for a full name or its abbreviation ("Fl", "AHx", ...); names are
// case-sensitive. Nothing for any other name, Crypt included.
std::optional<FilterKind> filter_from_name(std::string_view name);

}  // namespace zarn::pdf
