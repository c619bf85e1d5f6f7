/*
 * Turns the facsimile code words, written as strings of 0 and 1, into direct lookup tables, so
 * that a decoder finds a code and its length with one index instead of walking bit by bit. Each
 * code fills every slot that begins with its bits, whatever follows them. The two run tables add
 * the shared codes to those of one colour, while the mode table is built separately with a shorter
 * index. All the work happens during constant evaluation, so a clash among run codes fails the
 * build, not a decode.
 */
#include "image/src/ccitt_codes.h"

#include <string_view>

namespace zarn::image {

namespace {

// One code word as text, first transmitted bit leftmost, which keeps leading zeros that an integer
// would lose.
struct Code {
    std::string_view bits;
    // Run length in pixels, or eol_value. It must fit in 12 bits, because the table entry gives
    // its low 4 bits to the code length.
    std::uint16_t value;
};

// T.4 Table 2: white terminating codes (runs 0 to 63), then white make-up
// codes (64 to 1728).
constexpr Code white_codes[] = {
    {"00110101", 0},      {"000111", 1},        {"0111", 2},          {"1000", 3},          {"1011", 4},
    {"1100", 5},          {"1110", 6},          {"1111", 7},          {"10011", 8},         {"10100", 9},
    {"00111", 10},        {"01000", 11},        {"001000", 12},       {"000011", 13},       {"110100", 14},
    {"110101", 15},       {"101010", 16},       {"101011", 17},       {"0100111", 18},      {"0001100", 19},
    {"0001000", 20},      {"0010111", 21},      {"0000011", 22},      {"0000100", 23},      {"0101000", 24},
    {"0101011", 25},      {"0010011", 26},      {"0100100", 27},      {"0011000", 28},      {"00000010", 29},
    {"00000011", 30},     {"00011010", 31},     {"00011011", 32},     {"00010010", 33},     {"00010011", 34},
    {"00010100", 35},     {"00010101", 36},     {"00010110", 37},     {"00010111", 38},     {"00101000", 39},
    {"00101001", 40},     {"00101010", 41},     {"00101011", 42},     {"00101100", 43},     {"00101101", 44},
    {"00000100", 45},     {"00000101", 46},     {"00001010", 47},     {"00001011", 48},     {"01010010", 49},
    {"01010011", 50},     {"01010100", 51},     {"01010101", 52},     {"00100100", 53},     {"00100101", 54},
    {"01011000", 55},     {"01011001", 56},     {"01011010", 57},     {"01011011", 58},     {"01001010", 59},
    {"01001011", 60},     {"00110010", 61},     {"00110011", 62},     {"00110100", 63},

    {"11011", 64},        {"10010", 128},       {"010111", 192},      {"0110111", 256},     {"00110110", 320},
    {"00110111", 384},    {"01100100", 448},    {"01100101", 512},    {"01101000", 576},    {"01100111", 640},
    {"011001100", 704},   {"011001101", 768},   {"011010010", 832},   {"011010011", 896},   {"011010100", 960},
    {"011010101", 1024},  {"011010110", 1088},  {"011010111", 1152},  {"011011000", 1216},  {"011011001", 1280},
    {"011011010", 1344},  {"011011011", 1408},  {"010011000", 1472},  {"010011001", 1536},  {"010011010", 1600},
    {"011000", 1664},     {"010011011", 1728},
};

// T.4 Table 3: black terminating codes, then black make-up codes.
constexpr Code black_codes[] = {
    {"0000110111", 0},     {"010", 1},            {"11", 2},             {"10", 3},
    {"011", 4},            {"0011", 5},           {"0010", 6},           {"00011", 7},
    {"000101", 8},         {"000100", 9},         {"0000100", 10},       {"0000101", 11},
    {"0000111", 12},       {"00000100", 13},      {"00000111", 14},      {"000011000", 15},
    {"0000010111", 16},    {"0000011000", 17},    {"0000001000", 18},    {"00001100111", 19},
    {"00001101000", 20},   {"00001101100", 21},   {"00000110111", 22},   {"00000101000", 23},
    {"00000010111", 24},   {"00000011000", 25},   {"000011001010", 26},  {"000011001011", 27},
    {"000011001100", 28},  {"000011001101", 29},  {"000001101000", 30},  {"000001101001", 31},
    {"000001101010", 32},  {"000001101011", 33},  {"000011010010", 34},  {"000011010011", 35},
    {"000011010100", 36},  {"000011010101", 37},  {"000011010110", 38},  {"000011010111", 39},
    {"000001101100", 40},  {"000001101101", 41},  {"000011011010", 42},  {"000011011011", 43},
    {"000001010100", 44},  {"000001010101", 45},  {"000001010110", 46},  {"000001010111", 47},
    {"000001100100", 48},  {"000001100101", 49},  {"000001010010", 50},  {"000001010011", 51},
    {"000000100100", 52},  {"000000110111", 53},  {"000000111000", 54},  {"000000100111", 55},
    {"000000101000", 56},  {"000001011000", 57},  {"000001011001", 58},  {"000000101011", 59},
    {"000000101100", 60},  {"000001011010", 61},  {"000001100110", 62},  {"000001100111", 63},

    {"0000001111", 64},    {"000011001000", 128}, {"000011001001", 192}, {"000001011011", 256},
    {"000000110011", 320}, {"000000110100", 384}, {"000000110101", 448}, {"0000001101100", 512},
    {"0000001101101", 576},  {"0000001001010", 640},  {"0000001001011", 704},  {"0000001001100", 768},
    {"0000001001101", 832},  {"0000001110010", 896},  {"0000001110011", 960},  {"0000001110100", 1024},
    {"0000001110101", 1088}, {"0000001110110", 1152}, {"0000001110111", 1216}, {"0000001010010", 1280},
    {"0000001010011", 1344}, {"0000001010100", 1408}, {"0000001010101", 1472}, {"0000001011010", 1536},
    {"0000001011011", 1600}, {"0000001100100", 1664}, {"0000001100101", 1728},
};

// Extended make-up codes shared by both colours, and EOL.
constexpr Code shared_codes[] = {
    {"00000001000", 1792},  {"00000001100", 1856},  {"00000001101", 1920},  {"000000010010", 1984},
    {"000000010011", 2048}, {"000000010100", 2112}, {"000000010101", 2176}, {"000000010110", 2240},
    {"000000010111", 2304}, {"000000011100", 2368}, {"000000011101", 2432}, {"000000011110", 2496},
    {"000000011111", 2560}, {"000000000001", eol_value},
};

// Every index whose leading bits are the code gets its entry. A code table
// that is not prefix-free would write an entry twice, which stops the
// constant evaluation and so the build.
template <std::size_t N>
constexpr void add_codes(RunTable& table, const Code (&codes)[N]) {
    for (const Code& code : codes) {
        // Must be 1 to 13: a longer code would make free_bits wrap around, and 0 is the mark for
        // no code.
        unsigned length = static_cast<unsigned>(code.bits.size());
        unsigned prefix = 0;
        for (char bit : code.bits)
            prefix = (prefix << 1) | (bit == '1' ? 1u : 0u);
        // The bits of the index that belong to whatever follows the code. White "0111" (run 2) has
        // length 4 and prefix 7, so 9 bits are free and it fills indexes 3584 to 4095. A 13-bit
        // code has none free and fills a single index.
        unsigned free_bits = run_peek_bits - length;
        for (unsigned rest = 0; rest < (1u << free_bits); ++rest) {
            std::uint16_t& entry = table[(prefix << free_bits) | rest];
            // A written entry is never 0, even for run 0, since its low bits hold a nonzero
            // length. That makes 0 a reliable test for a free slot.
            if (entry != 0)
                throw "overlapping codes";
            // White "0111" gives (2 << 4) | 4 = 36, which read_run splits back into length 4 and
            // value 2. The largest entry, EOL, is 0xFFFC and still fits in 16 bits.
            entry = static_cast<std::uint16_t>((code.value << 4) | length);
        }
    }
}

template <std::size_t N>
constexpr RunTable build_run_table(const Code (&colour_codes)[N]) {
    // Zeroed first because add_codes takes 0 as free, and slots still 0 at the end have length 0,
    // which read_run reports as Invalid.
    RunTable table{};
    add_codes(table, colour_codes);
    // Goes through the same overlap test, so a shared code that clashes with one of this colour
    // also stops the build.
    add_codes(table, shared_codes);
    return table;
}

// Same prefix filling as add_codes, but over 7 bits and without the overlap test: a clashing code
// would silently replace the earlier one, so the list must stay prefix-free.
constexpr std::array<ModeRead, 1u << mode_peek_bits> build_mode_table() {
    struct ModeCodeBits {
        std::string_view bits;
        ModeCode mode;
    };
    // T.4 Table 4. The uncompressed-mode extension 0000001xxx is left
    // Invalid: no decoder here supports it.
    constexpr ModeCodeBits codes[] = {
        {"1", ModeCode::Vertical0},         {"011", ModeCode::VerticalR1},     {"000011", ModeCode::VerticalR2},
        {"0000011", ModeCode::VerticalR3},  {"010", ModeCode::VerticalL1},     {"000010", ModeCode::VerticalL2},
        {"0000010", ModeCode::VerticalL3},  {"0001", ModeCode::Pass},          {"001", ModeCode::Horizontal},
        {"0000000", ModeCode::Eol},
    };
    std::array<ModeRead, 1u << mode_peek_bits> table{};
    // Length 0 lets read_mode return Invalid without consuming bits. After the loop only index 1
    // (0000001) still holds this.
    table.fill({ModeCode::Invalid, 0});
    for (const ModeCodeBits& code : codes) {
        unsigned length = static_cast<unsigned>(code.bits.size());
        unsigned prefix = 0;
        for (char bit : code.bits)
            prefix = (prefix << 1) | (bit == '1' ? 1u : 0u);
        // "011" has length 3 and prefix 3, so 4 bits are free and VerticalR1 fills indexes 48 to
        // 63.
        unsigned free_bits = mode_peek_bits - length;
        for (unsigned rest = 0; rest < (1u << free_bits); ++rest)
            table[(prefix << free_bits) | rest] = {code.mode, static_cast<std::uint8_t>(length)};
    }
    // The EOL entry is a candidate only; its full length is 12 bits.
    table[0] = {ModeCode::Eol, 12};
    return table;
}

}  // namespace

// The colours need separate tables because the same bits mean different runs: index 3584 (0111
// then zeros) is a white run of 2 from a 4-bit code, but a black run of 4 from the 3-bit code
// "011". The caller must therefore track the current colour.
constinit const RunTable white_run_table = build_run_table(white_codes);
constinit const RunTable black_run_table = build_run_table(black_codes);
// With constinit the tables are complete before any dynamic initialisation, so code running in
// static constructors can already decode with them.
constinit const std::array<ModeRead, 1u << mode_peek_bits> mode_table = build_mode_table();

}  // namespace zarn::image
