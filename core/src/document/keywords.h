// Parsers for the keyword and colour texts that source formats use. Each
// answers absent for any text it does not accept, and the caller keeps its
// default.
#pragma once

#include "core/src/document/content.h"
#include "core/src/values.h"

#include <optional>
#include <string_view>

namespace zarn::core {

// "RRGGBB": exactly six ASCII characters, three hexadecimal pairs. A pair may
// also be "+" and one digit, which counts as that digit alone.
std::optional<Color> parse_hex_color(std::string_view text);
// "#RRGGBB" with white space allowed around it.
std::optional<Color> parse_hash_color(std::string_view text);
// "AARRGGBB": the alpha pair is not read (only required to be ASCII).
std::optional<Color> parse_argb_color(std::string_view text);

// "l"/"left"/"start", "ctr"/"center", "r"/"right"/"end", "just"/"both"/"justify";
// exact, case-sensitive.
std::optional<Alignment> parse_alignment(std::string_view keyword);

// The role of a section by its name (exact comparison): "headers-footers",
// "footnotes", "endnotes", "notes" and "blockquote" have roles of their own;
// every other name, the empty one included, gives Named with the name.
SectionRole section_role_from_name(std::string_view name);

}  // namespace zarn::core
