/*
 * Cuts the tag off a font name without copying, by checking its first seven bytes.
 */
#include "font/src/subset_prefix.h"

namespace zarn::font {

std::string_view strip_subset_prefix(std::string_view name) {
    // An earlier "+" fails the test too, so "AB+CDE+X" stays whole.
    if (name.find('+') != 6)
        return name;
    for (char c : name.substr(0, 6))
        if (c < 'A' || c > 'Z')
            return name;
    return name.substr(7);
}

}  // namespace zarn::font
