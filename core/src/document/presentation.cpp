/*
 * Compares text stylings member by member, taking the optional doubles by their bits, not by ==.
 */
#include "core/src/document/presentation.h"

#include <cstring>

namespace zarn::core {

namespace {

bool same_bits(const std::optional<double>& a, const std::optional<double>& b) {
    if (a.has_value() != b.has_value())
        return false;
    // By now both are present or both absent, so testing a alone guards both dereferences.
    return !a || std::memcmp(&*a, &*b, sizeof(double)) == 0;
}

}  // namespace

bool SameTextStyling::operator()(const TextStyling& a, const TextStyling& b) const {
    return a.font_name == b.font_name && same_bits(a.font_size, b.font_size) && a.color == b.color &&
           a.background_color == b.background_color && same_bits(a.letter_spacing, b.letter_spacing);
}

}  // namespace zarn::core
