/*
 * Maps filter names to kinds through one fixed table, in which several kinds have both a full and
 * a short name.
 */
#include "pdf/src/object/filters/filter_kind.h"

#include <array>
#include <utility>

namespace zarn::pdf {

std::optional<FilterKind> filter_from_name(std::string_view name) {
    // The size must match the number of entries: a larger one would add pairs with an empty name
    // and the first kind, Flate, so an empty name would match.
    static constexpr std::array<std::pair<std::string_view, FilterKind>, 16> names{{
        {"FlateDecode", FilterKind::Flate},
        {"Fl", FilterKind::Flate},
        {"LZWDecode", FilterKind::Lzw},
        {"LZW", FilterKind::Lzw},
        {"ASCII85Decode", FilterKind::Ascii85},
        {"A85", FilterKind::Ascii85},
        {"ASCIIHexDecode", FilterKind::AsciiHex},
        {"AHx", FilterKind::AsciiHex},
        {"RunLengthDecode", FilterKind::RunLength},
        {"RL", FilterKind::RunLength},
        {"CCITTFaxDecode", FilterKind::Ccitt},
        {"CCF", FilterKind::Ccitt},
        {"JBIG2Decode", FilterKind::Jbig2},
        {"DCTDecode", FilterKind::Dct},
        {"DCT", FilterKind::Dct},
        {"JPXDecode", FilterKind::Jpx},
    }};
    // Whole names are compared, so "Flate" finds nothing.
    for (const auto& [known, kind] : names) {
        if (known == name)
            return kind;
    }
    return std::nullopt;
}

}  // namespace zarn::pdf
