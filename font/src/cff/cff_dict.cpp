/*
 * Decodes the byte stream of a DICT into entries and looks entries up by operator. Numbers collect
 * in a pending list until an operator byte arrives and takes them all, so operands with no
 * operator after them are lost. All numbers are kept as doubles, and a caller that needs an offset
 * converts one back with cff_dict_offset.
 */
#include "font/src/cff/cff_dict.h"

#include "font/src/types/saturating_cast.h"

#include <charconv>
#include <string>

namespace zarn::font {
namespace {

// A real operand: nibbles spelling a decimal number, high nibble first, up
// to the end nibble 0xf. `position` is just past the 30 byte; it ends just
// past the byte holding the end nibble, or at the end of the DICT.
double read_real(std::span<const std::uint8_t> bytes, std::size_t& position) {
    // Indexed by nibble. 13 is reserved and adds nothing, and 15 is caught before the lookup. The
    // bytes 0x1a 0x5f spell "1", ".", "5" and then end, giving 1.5.
    static constexpr const char* spelling[] = {"0", "1", "2", "3", "4", "5", "6", "7",
                                               "8", "9", ".", "E", "E-", "", "-", ""};
    std::string text;
    while (position < bytes.size()) {
        std::uint8_t byte = bytes[position++];
        std::uint8_t high = byte >> 4;
        std::uint8_t low = byte & 0x0f;
        if (high == 0x0f)
            break;
        text += spelling[high];
        if (low == 0x0f)
            break;
        text += spelling[low];
    }
    double value = 0;
    // from_chars takes the longest valid start of the text, so "1.2.3" reads as 1.2. Text with no
    // number at its start, or a value out of range, gives an error and so 0.
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() ? value : 0.0;
}

}  // namespace

std::vector<CffDictEntry> parse_cff_dict(std::span<const std::uint8_t> bytes) {
    std::vector<CffDictEntry> entries;
    std::vector<double> operands;
    std::size_t position = 0;
    const std::size_t size = bytes.size();
    while (position < size) {
        std::uint8_t b0 = bytes[position++];
        if (b0 <= 21) {
            std::uint16_t op = b0;
            if (b0 == 12) {
                if (position >= size)
                    break;
                // Escaped operators are moved above the one-byte range so that both kinds share
                // one number space: the bytes 12 7 become 1207.
                op = std::uint16_t(1200 + bytes[position++]);
            }
            entries.push_back({op, std::move(operands)});
            // A moved-from vector has unspecified contents, so it is cleared before it collects
            // the next entry's operands.
            operands.clear();
        } else if (b0 == 28) {
            if (size - position < 2) {
                // Too few bytes are left for the operand; moving to the end stops the loop and
                // keeps the entries read so far.
                position = size;
                continue;
            }
            // The cast to 16 signed bits restores the sign: 0xFF 0xFE gives -2.
            operands.push_back(std::int16_t(bytes[position] << 8 | bytes[position + 1]));
            position += 2;
        } else if (b0 == 29) {
            if (size - position < 4) {
                position = size;
                continue;
            }
            std::uint32_t value = std::uint32_t(bytes[position]) << 24 | std::uint32_t(bytes[position + 1]) << 16 |
                                  std::uint32_t(bytes[position + 2]) << 8 | bytes[position + 3];
            operands.push_back(std::int32_t(value));
            position += 4;
        } else if (b0 == 30) {
            operands.push_back(read_real(bytes, position));
        } else if (b0 >= 32 && b0 <= 246) {
            // One byte covers -107 (byte 32) to 107 (byte 246).
            operands.push_back(int(b0) - 139);
        } else if (b0 >= 247 && b0 <= 250) {
            if (position >= size)
                break;
            // Continues where the one-byte form stops: 247 0 gives 108, and 250 255 gives 768 +
            // 255 + 108 = 1131.
            operands.push_back((int(b0) - 247) * 256 + bytes[position++] + 108);
        } else if (b0 >= 251 && b0 <= 254) {
            if (position >= size)
                break;
            // The mirror image below zero: 251 0 gives -108, and 254 255 gives -1131.
            operands.push_back(-(int(b0) - 251) * 256 - bytes[position++] - 108);
        }
        // 22 to 27, 31 and 255 are reserved: skipped.
    }
    return entries;
}

// The pointer refers into the caller's list and is valid only while that list is alive and
// unchanged.
const CffDictEntry* cff_dict_find(std::span<const CffDictEntry> dict, std::uint16_t op) {
    for (const CffDictEntry& entry : dict) {
        if (entry.op == op)
            return &entry;
    }
    return nullptr;
}

std::optional<double> cff_dict_number(std::span<const CffDictEntry> dict, std::uint16_t op) {
    const CffDictEntry* entry = cff_dict_find(dict, op);
    if (!entry || entry->operands.empty())
        return std::nullopt;
    return entry->operands.front();
}

std::size_t cff_dict_offset(double operand) {
    return saturating_cast<std::size_t>(operand);
}

}  // namespace zarn::font
