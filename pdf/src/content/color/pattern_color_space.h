// Pattern colour spaces: a fill colour space that makes sc/scn select a
// pattern by name instead of setting a colour. The run knows the names of
// its directly written pattern spaces from the start; cs resolves indirect
// /ColorSpace entries itself.
#pragma once

#include "pdf/src/object/object.h"
#include "pdf/src/resolve/resolver.h"

#include <cstdint>
#include <string>
#include <unordered_set>

namespace zarn::pdf {

enum class PatternSpaceKind : std::uint8_t {
    Bare = 0,      // /Pattern or [/Pattern]
    WithBase = 1,  // [/Pattern base]: an uncoloured pattern's colour space
    NotPattern = 2,
};

// The kind of a colour-space value; a reference is resolved first, and one
// that fails to resolve is not a pattern space.
PatternSpaceKind pattern_color_space_kind(const PdfObject& value, PdfResolver& resolver);

// The names (as resource-name text) of the resources' /ColorSpace entries
// that are pattern spaces written directly; indirect entries are left out.
// A /ColorSpace that is missing, fails to resolve or is not a dictionary
// gives the empty set, silently.
std::unordered_set<std::string> load_pattern_color_spaces(const PdfDictionary& resources, PdfResolver& resolver);

}  // namespace zarn::pdf
