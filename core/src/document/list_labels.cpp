/*
 * Turns an item number into its label by the list's numbering. list_item_label deals with zero
 * first and then picks decimal, letters or roman; the last two return to decimal once a number is
 * too large for them.
 */
#include "core/src/document/list_labels.h"

#include <array>
#include <string_view>

namespace zarn::core {

namespace {

// A label longer than this is no label anyone reads; decimal stands instead.
constexpr std::uint64_t max_letter_repeats = 64;

// Needs a number of at least 1, or the subtraction wraps. For 28, 27 / 26 + 1 = 2 repeats and 27 %
// 26 = 1 picks the second letter, giving "bb"; 1664 is the last number with a letter label.
std::string letters(std::uint64_t number, char first) {
    const std::uint64_t repeats = (number - 1) / 26 + 1;
    if (repeats > max_letter_repeats)
        return std::to_string(number);
    return std::string(repeats, static_cast<char>(first + (number - 1) % 26));
}

std::string roman(std::uint64_t number, bool upper) {
    struct Numeral {
        std::uint64_t value;
        std::string_view lower;
        std::string_view upper;
    };
    static constexpr std::array<Numeral, 13> numerals = {{
        {1000, "m", "M"},
        {900, "cm", "CM"},
        {500, "d", "D"},
        {400, "cd", "CD"},
        {100, "c", "C"},
        {90, "xc", "XC"},
        {50, "l", "L"},
        {40, "xl", "XL"},
        {10, "x", "X"},
        {9, "ix", "IX"},
        {5, "v", "V"},
        {4, "iv", "IV"},
        {1, "i", "I"},
    }};
    if (number > 3999)
        return std::to_string(number);
    std::string text;
    // Values fall and include the subtractive pairs, so taking the largest that fits is enough:
    // 1994 becomes "m", "cm", "xc", "iv".
    for (const Numeral& numeral : numerals) {
        while (number >= numeral.value) {
            text += upper ? numeral.upper : numeral.lower;
            number -= numeral.value;
        }
    }
    return text;
}

}  // namespace

std::string list_item_label(ListNumbering numbering, std::uint64_t number) {
    if (number == 0)
        return "0";
    switch (numbering) {
    case ListNumbering::Decimal: return std::to_string(number);
    case ListNumbering::LowerLetter: return letters(number, 'a');
    case ListNumbering::UpperLetter: return letters(number, 'A');
    case ListNumbering::LowerRoman: return roman(number, false);
    case ListNumbering::UpperRoman: return roman(number, true);
    }
    return std::to_string(number);  // unreachable: every enumerator is listed
}

}  // namespace zarn::core
