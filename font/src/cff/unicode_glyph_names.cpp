/*
 * Gives the standard glyph name of a character by binary search in compile-time data. One literal
 * table of code point and name pairs is the source, and two constants are derived from it: the
 * bare code points, which are searched, and the packed names, which are read at the position
 * found. Both keep the table's order, so one index serves both, and that shared order is the rule
 * any edit must respect. The assertions on count and order stop the build when the table breaks
 * it. Nothing is written at run time, so lookups need no locking and no call beforehand.
 */
#include "font/src/cff/unicode_glyph_names.h"

#include "core/src/packed_strings.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

namespace zarn::font {
namespace {

// One row of the source table. The lookup itself does not touch rows: it reads code_points and
// names, which are both computed from them, so a row edited here reaches the lookup without a
// second place to change.
struct CharName {
    std::uint32_t c;
    std::string_view name;
};

// Sorted by code point: built at compile time, so every thread reads it
// without any set-up. Three names stand under two characters each: mu
// (U+00B5, U+03BC), fraction (U+2044, U+2215) and Delta (U+0394, U+2206).
constexpr auto table = std::to_array<CharName>({
    {0x0020, "space"}, {0x0021, "exclam"}, {0x0022, "quotedbl"}, {0x0023, "numbersign"}, {0x0024, "dollar"},
    {0x0025, "percent"}, {0x0026, "ampersand"}, {0x0027, "quotesingle"}, {0x0028, "parenleft"},
    {0x0029, "parenright"}, {0x002A, "asterisk"}, {0x002B, "plus"}, {0x002C, "comma"}, {0x002D, "hyphen"},
    {0x002E, "period"}, {0x002F, "slash"}, {0x0030, "zero"}, {0x0031, "one"}, {0x0032, "two"}, {0x0033, "three"},
    {0x0034, "four"}, {0x0035, "five"}, {0x0036, "six"}, {0x0037, "seven"}, {0x0038, "eight"}, {0x0039, "nine"},
    {0x003A, "colon"}, {0x003B, "semicolon"}, {0x003C, "less"}, {0x003D, "equal"}, {0x003E, "greater"},
    {0x003F, "question"}, {0x0040, "at"}, {0x0041, "A"}, {0x0042, "B"}, {0x0043, "C"}, {0x0044, "D"}, {0x0045, "E"},
    {0x0046, "F"}, {0x0047, "G"}, {0x0048, "H"}, {0x0049, "I"}, {0x004A, "J"}, {0x004B, "K"}, {0x004C, "L"},
    {0x004D, "M"}, {0x004E, "N"}, {0x004F, "O"}, {0x0050, "P"}, {0x0051, "Q"}, {0x0052, "R"}, {0x0053, "S"},
    {0x0054, "T"}, {0x0055, "U"}, {0x0056, "V"}, {0x0057, "W"}, {0x0058, "X"}, {0x0059, "Y"}, {0x005A, "Z"},
    {0x005B, "bracketleft"}, {0x005C, "backslash"}, {0x005D, "bracketright"}, {0x005E, "asciicircum"},
    {0x005F, "underscore"}, {0x0060, "grave"}, {0x0061, "a"}, {0x0062, "b"}, {0x0063, "c"}, {0x0064, "d"},
    {0x0065, "e"}, {0x0066, "f"}, {0x0067, "g"}, {0x0068, "h"}, {0x0069, "i"}, {0x006A, "j"}, {0x006B, "k"},
    {0x006C, "l"}, {0x006D, "m"}, {0x006E, "n"}, {0x006F, "o"}, {0x0070, "p"}, {0x0071, "q"}, {0x0072, "r"},
    {0x0073, "s"}, {0x0074, "t"}, {0x0075, "u"}, {0x0076, "v"}, {0x0077, "w"}, {0x0078, "x"}, {0x0079, "y"},
    {0x007A, "z"}, {0x007B, "braceleft"}, {0x007C, "bar"}, {0x007D, "braceright"}, {0x007E, "asciitilde"},
    {0x00A0, "nbspace"}, {0x00A1, "exclamdown"}, {0x00A2, "cent"}, {0x00A3, "sterling"}, {0x00A4, "currency"},
    {0x00A5, "yen"}, {0x00A6, "brokenbar"}, {0x00A7, "section"}, {0x00A8, "dieresis"}, {0x00A9, "copyright"},
    {0x00AA, "ordfeminine"}, {0x00AB, "guillemotleft"}, {0x00AC, "logicalnot"}, {0x00AD, "softhyphen"},
    {0x00AE, "registered"}, {0x00AF, "macron"}, {0x00B0, "degree"}, {0x00B1, "plusminus"}, {0x00B2, "twosuperior"},
    {0x00B3, "threesuperior"}, {0x00B4, "acute"}, {0x00B5, "mu"}, {0x00B6, "paragraph"}, {0x00B7, "periodcentered"},
    {0x00B8, "cedilla"}, {0x00B9, "onesuperior"}, {0x00BA, "ordmasculine"}, {0x00BB, "guillemotright"},
    {0x00BC, "onequarter"}, {0x00BD, "onehalf"}, {0x00BE, "threequarters"}, {0x00BF, "questiondown"},
    {0x00C0, "Agrave"}, {0x00C1, "Aacute"}, {0x00C2, "Acircumflex"}, {0x00C3, "Atilde"}, {0x00C4, "Adieresis"},
    {0x00C5, "Aring"}, {0x00C6, "AE"}, {0x00C7, "Ccedilla"}, {0x00C8, "Egrave"}, {0x00C9, "Eacute"},
    {0x00CA, "Ecircumflex"}, {0x00CB, "Edieresis"}, {0x00CC, "Igrave"}, {0x00CD, "Iacute"}, {0x00CE, "Icircumflex"},
    {0x00CF, "Idieresis"}, {0x00D0, "Eth"}, {0x00D1, "Ntilde"}, {0x00D2, "Ograve"}, {0x00D3, "Oacute"},
    {0x00D4, "Ocircumflex"}, {0x00D5, "Otilde"}, {0x00D6, "Odieresis"}, {0x00D7, "multiply"}, {0x00D8, "Oslash"},
    {0x00D9, "Ugrave"}, {0x00DA, "Uacute"}, {0x00DB, "Ucircumflex"}, {0x00DC, "Udieresis"}, {0x00DD, "Yacute"},
    {0x00DE, "Thorn"}, {0x00DF, "germandbls"}, {0x00E0, "agrave"}, {0x00E1, "aacute"}, {0x00E2, "acircumflex"},
    {0x00E3, "atilde"}, {0x00E4, "adieresis"}, {0x00E5, "aring"}, {0x00E6, "ae"}, {0x00E7, "ccedilla"},
    {0x00E8, "egrave"}, {0x00E9, "eacute"}, {0x00EA, "ecircumflex"}, {0x00EB, "edieresis"}, {0x00EC, "igrave"},
    {0x00ED, "iacute"}, {0x00EE, "icircumflex"}, {0x00EF, "idieresis"}, {0x00F0, "eth"}, {0x00F1, "ntilde"},
    {0x00F2, "ograve"}, {0x00F3, "oacute"}, {0x00F4, "ocircumflex"}, {0x00F5, "otilde"}, {0x00F6, "odieresis"},
    {0x00F7, "divide"}, {0x00F8, "oslash"}, {0x00F9, "ugrave"}, {0x00FA, "uacute"}, {0x00FB, "ucircumflex"},
    {0x00FC, "udieresis"}, {0x00FD, "yacute"}, {0x00FE, "thorn"}, {0x00FF, "ydieresis"}, {0x0391, "Alpha"},
    {0x0392, "Beta"}, {0x0393, "Gamma"}, {0x0394, "Delta"}, {0x0395, "Epsilon"}, {0x0396, "Zeta"}, {0x0397, "Eta"},
    {0x0398, "Theta"}, {0x0399, "Iota"}, {0x039A, "Kappa"}, {0x039B, "Lambda"}, {0x039C, "Mu"}, {0x039D, "Nu"},
    {0x039E, "Xi"}, {0x039F, "Omicron"}, {0x03A0, "Pi"}, {0x03A1, "Rho"}, {0x03A3, "Sigma"}, {0x03A4, "Tau"},
    {0x03A5, "Upsilon"}, {0x03A6, "Phi"}, {0x03A7, "Chi"}, {0x03A8, "Psi"}, {0x03A9, "Omega"}, {0x03B1, "alpha"},
    {0x03B2, "beta"}, {0x03B3, "gamma"}, {0x03B4, "delta"}, {0x03B5, "epsilon"}, {0x03B6, "zeta"}, {0x03B7, "eta"},
    {0x03B8, "theta"}, {0x03B9, "iota"}, {0x03BA, "kappa"}, {0x03BB, "lambda"}, {0x03BC, "mu"}, {0x03BD, "nu"},
    {0x03BE, "xi"}, {0x03BF, "omicron"}, {0x03C0, "pi"}, {0x03C1, "rho"}, {0x03C2, "sigma1"}, {0x03C3, "sigma"},
    {0x03C4, "tau"}, {0x03C5, "upsilon"}, {0x03C6, "phi"}, {0x03C7, "chi"}, {0x03C8, "psi"}, {0x03C9, "omega"},
    {0x2013, "endash"}, {0x2014, "emdash"}, {0x2018, "quoteleft"}, {0x2019, "quoteright"}, {0x201A, "quotesinglbase"},
    {0x201C, "quotedblleft"}, {0x201D, "quotedblright"}, {0x201E, "quotedblbase"}, {0x2020, "dagger"},
    {0x2021, "daggerdbl"}, {0x2022, "bullet"}, {0x2026, "ellipsis"}, {0x2030, "perthousand"}, {0x2032, "minute"},
    {0x2033, "second"}, {0x2039, "guilsinglleft"}, {0x203A, "guilsinglright"}, {0x2044, "fraction"}, {0x20AC, "Euro"},
    {0x2122, "trademark"}, {0x2190, "arrowleft"}, {0x2191, "arrowup"}, {0x2192, "arrowright"}, {0x2193, "arrowdown"},
    {0x2194, "arrowboth"}, {0x21D0, "arrowdblleft"}, {0x21D1, "arrowdblup"}, {0x21D2, "arrowdblright"},
    {0x21D3, "arrowdbldown"}, {0x21D4, "arrowdblboth"}, {0x2202, "partialdiff"}, {0x2205, "emptyset"},
    {0x2206, "Delta"}, {0x2207, "gradient"}, {0x2208, "element"}, {0x2209, "notelement"}, {0x220B, "suchthat"},
    {0x220F, "product"}, {0x2211, "summation"}, {0x2212, "minus"}, {0x2215, "fraction"}, {0x2217, "asteriskmath"},
    {0x221A, "radical"}, {0x221D, "proportional"}, {0x221E, "infinity"}, {0x2220, "angle"}, {0x2227, "logicaland"},
    {0x2228, "logicalor"}, {0x2229, "intersection"}, {0x222A, "union"}, {0x222B, "integral"}, {0x2234, "therefore"},
    {0x223C, "similar"}, {0x2245, "congruent"}, {0x2248, "approxequal"}, {0x2260, "notequal"},
    {0x2261, "equivalence"}, {0x2264, "lessequal"}, {0x2265, "greaterequal"}, {0x2282, "propersubset"},
    {0x2283, "propersuperset"}, {0x2284, "notsubset"}, {0x2286, "reflexsubset"}, {0x2287, "reflexsuperset"},
    {0x2295, "circleplus"}, {0x2297, "circlemultiply"}, {0x22A5, "perpendicular"}, {0x25CA, "lozenge"},
    {0x2660, "spade"}, {0x2663, "club"}, {0x2665, "heart"}, {0x2666, "diamond"}, {0xFB01, "fi"}, {0xFB02, "fl"},
});

// The array's size is deduced from the rows, so this catches a row lost or added by accident. A
// deliberate change of the table has to change this number too, along with the count that the
// header states.
static_assert(table.size() == 314);
// The binary search in unicode_glyph_name depends on this order: with a row out of place, the
// search could turn the wrong way and miss a character that is present. Equal neighbours pass the
// check, because neither is less than the other; for a code point listed twice, the search would
// stop at the first row and the second name would not be returned.
static_assert(std::is_sorted(table.begin(), table.end(),
                             [](const CharName& a, const CharName& b) { return a.c < b.c; }));

// What the program keeps of the table: the code points, and the names packed
// so that they need no relocation when the program starts.
constexpr auto name_of = [](const CharName& entry) { return entry.name; };
// The total length is a template argument, so it has to be known at compile time, which is why
// both the table and name_of are constexpr. Both calls take the same table and the same
// projection, so the strings that are measured are the strings that are packed. Names are
// addressed by row, so a name shared by two characters, such as "mu", is found at two positions.
constexpr auto names = core::pack_strings<core::packed_length(table, name_of)>(table, name_of);
// The lambda is called on the spot, which lets a loop fill an array that is constant afterwards.
// Rows are copied one for one: code_points[0] is 0x0020 and names[0] is "space", code_points[313]
// is 0xFB02 and names[313] is "fl". Skipping or reordering a row here would shift the names
// against the characters.
constexpr auto code_points = [] {
    std::array<std::uint32_t, table.size()> values{};
    for (std::size_t i = 0; i < table.size(); ++i)
        values[i] = table[i].c;
    return values;
}();

}  // namespace

// Looks the character up exactly as given: there is no case folding and no fallback to a similar
// character. U+00A0 therefore gives "nbspace" and not "space", and a character without a row gives
// none.
std::optional<std::string_view> unicode_glyph_name(char32_t c) {
    // Finds the first code point not less than c. For U+0041 that is position 33, since the rows
    // from 0x0020 on have no gap up to 0x007E.
    auto it = std::lower_bound(code_points.begin(), code_points.end(), std::uint32_t(c));
    // lower_bound also stops at a neighbour when c has no row, so the value must be compared as
    // well. U+007F stops at position 95, which holds 0x00A0, and gives none; a character above
    // 0xFB02 reaches the end, which must be tested first because it cannot be read.
    if (it == code_points.end() || *it != std::uint32_t(c))
        return std::nullopt;
    // The distance from the start is the row number, valid for names because both arrays were
    // built from the same rows. For U+0041 it is 33, and names[33] is "A".
    return names[std::size_t(it - code_points.begin())];
}

}  // namespace zarn::font
