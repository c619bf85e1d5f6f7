/*
 * Looks a font name up in a small fixed list and hands out a pointer to a static width table,
 * which the caller must not free.
 */
#include "font/src/standard14.h"

#include "font/src/tables/standard14_width_data.h"

namespace zarn::font {

const WidthTable* standard14_widths(std::string_view name) {
    struct Entry {
        std::string_view name;
        const WidthTable* table;
    };
    // Names that share a table yield the same pointer, so the result cannot tell Courier from
    // Courier-Bold.
    static constexpr Entry entries[] = {
        {"Times-Roman", &tables::times_roman_widths},
        {"Times-Bold", &tables::times_bold_widths},
        {"Times-Italic", &tables::times_italic_widths},
        {"Times-BoldItalic", &tables::times_bold_italic_widths},
        {"Helvetica", &tables::helvetica_widths},
        {"Helvetica-Oblique", &tables::helvetica_widths},
        {"Helvetica-Bold", &tables::helvetica_bold_widths},
        {"Helvetica-BoldOblique", &tables::helvetica_bold_widths},
        {"Courier", &tables::courier_widths},
        {"Courier-Bold", &tables::courier_widths},
        {"Courier-Oblique", &tables::courier_widths},
        {"Courier-BoldOblique", &tables::courier_widths},
        {"Symbol", &tables::symbol_widths},
        {"ZapfDingbats", &tables::zapf_dingbats_widths},
    };
    // The comparison is exact and includes case, so both "helvetica" and "ABCDEF+Helvetica" fall
    // through to null.
    for (const auto& entry : entries)
        if (entry.name == name)
            return entry.table;
    return nullptr;
}

}  // namespace zarn::font
