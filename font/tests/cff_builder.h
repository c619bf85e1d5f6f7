// A small writer of compact font programs for the CFF tests: INDEXes, DICTs
// and Type 2 charstrings from readable text, laid out into a whole program.
#pragma once

#include "font/tests/byte_builder.h"

#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::font::test {

// Writes the low `width` bytes, highest first, and drops anything above them: 391 with width 2
// becomes 0x01 0x87. The width may be 1 to 4.
inline void put_be(Bytes& out, std::uint32_t value, int width) {
    for (int shift = 8 * (width - 1); shift >= 0; shift -= 8)
        out.push_back(std::uint8_t(value >> shift));
}

inline Bytes text_bytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

// An INDEX with 4-byte offsets.
inline Bytes cff_index(const std::vector<Bytes>& items) {
    Bytes out;
    put_be(out, std::uint32_t(items.size()), 2);
    // An empty INDEX is its two-byte count alone, with no offset size or offsets.
    if (items.empty())
        return out;
    out.push_back(4);
    // Offsets count from the byte before the data, so the first is 1, and one more than the number
    // of items is written to mark the end. Items of 3 and 2 bytes give 1, 4, 6.
    std::uint32_t offset = 1;
    put_be(out, offset, 4);
    for (const Bytes& item : items) {
        offset += std::uint32_t(item.size());
        put_be(out, offset, 4);
    }
    for (const Bytes& item : items)
        append(out, item);
    return out;
}

// A DICT from text: integers (written as 5-byte numbers, so a DICT's size
// does not depend on its values), "r:TEXT" real numbers spelled in nibbles,
// and operators by name or as "op:N" (N >= 1200 for escaped ones).
inline Bytes cff_dict(std::string_view text) {
    static const std::map<std::string, int> ops = {
        {"BlueValues", 6},    {"OtherBlues", 7},      {"StdHW", 10},          {"StdVW", 11},
        {"charset", 15},      {"Encoding", 16},       {"CharStrings", 17},    {"Private", 18},
        {"Subrs", 19},        {"defaultWidthX", 20},  {"nominalWidthX", 21},  {"BlueScale", 1209},
        {"BlueShift", 1210},  {"BlueFuzz", 1211},     {"ROS", 1230},          {"FDArray", 1236},
        {"FDSelect", 1237},
    };
    Bytes out;
    std::istringstream in{std::string(text)};
    std::string token;
    // Whatever is not an operator or a real number goes to std::stol, which throws on a word, so a
    // misspelled operator stops the test instead of writing a wrong DICT.
    while (in >> token) {
        int op = -1;
        if (auto it = ops.find(token); it != ops.end())
            op = it->second;
        else if (token.rfind("op:", 0) == 0)
            op = std::atoi(token.c_str() + 3);
        if (op >= 1200) {
            out.push_back(12);
            out.push_back(std::uint8_t(op - 1200));
        } else if (op >= 0) {
            out.push_back(std::uint8_t(op));
        } else if (token.rfind("r:", 0) == 0) {
            out.push_back(30);
            std::vector<int> nibbles;
            // Each character becomes one nibble, except that E- is a single nibble and skips its
            // minus sign. The end mark 0xf is doubled when needed to fill the last byte: 0.05
            // gives 0 a 0 5 f f, the bytes 0x0a 0x05 0xff.
            for (std::size_t i = 2; i < token.size(); ++i) {
                char c = token[i];
                if (c >= '0' && c <= '9')
                    nibbles.push_back(c - '0');
                else if (c == '.')
                    nibbles.push_back(0xa);
                else if (c == '-')
                    nibbles.push_back(0xe);
                else if (c == 'E' && i + 1 < token.size() && token[i + 1] == '-')
                    nibbles.push_back(0xc), ++i;
                else if (c == 'E')
                    nibbles.push_back(0xb);
            }
            nibbles.push_back(0xf);
            if (nibbles.size() % 2)
                nibbles.push_back(0xf);
            for (std::size_t i = 0; i < nibbles.size(); i += 2)
                out.push_back(std::uint8_t(nibbles[i] << 4 | nibbles[i + 1]));
        } else {
            out.push_back(29);
            put_be(out, std::uint32_t(std::int32_t(std::stol(token))), 4);
        }
    }
    return out;
}

// A Type 2 charstring from text: numbers (integers in the shortest form,
// others as 16.16 fixed), operators by name, and "#HH" for a raw byte.
inline Bytes type2(std::string_view text) {
    static const std::map<std::string, int> ops = {
        {"hstem", 1},       {"vstem", 3},      {"vmoveto", 4},     {"rlineto", 5},    {"hlineto", 6},
        {"vlineto", 7},     {"rrcurveto", 8},  {"callsubr", 10},   {"return", 11},    {"endchar", 14},
        {"hstemhm", 18},    {"hintmask", 19},  {"cntrmask", 20},   {"rmoveto", 21},   {"hmoveto", 22},
        {"vstemhm", 23},    {"rcurveline", 24}, {"rlinecurve", 25}, {"vvcurveto", 26}, {"hhcurveto", 27},
        {"callgsubr", 29},  {"vhcurveto", 30}, {"hvcurveto", 31},  {"hflex", 1234},   {"flex", 1235},
        {"hflex1", 1236},   {"flex1", 1237},   {"add", 1210},
    };
    Bytes out;
    std::istringstream in{std::string(text)};
    std::string token;
    while (in >> token) {
        if (auto it = ops.find(token); it != ops.end()) {
            // Values from 1200 up stand for two-byte operators: the escape byte 12, then the
            // remainder, so flex is 12 35.
            if (it->second >= 1200) {
                out.push_back(12);
                out.push_back(std::uint8_t(it->second - 1200));
            } else {
                out.push_back(std::uint8_t(it->second));
            }
        } else if (token[0] == '#') {
            out.push_back(std::uint8_t(std::stoul(token.substr(1), nullptr, 16)));
        } else {
            double value = std::stod(token);
            long whole = long(value);
            if (double(whole) != value) {
                out.push_back(255);
                // 16.16 fixed point: 0.5 is written as 0x00008000 and -1.25 as -81920. Finer
                // fractions are cut off towards zero.
                put_be(out, std::uint32_t(std::int32_t(value * 65536)), 4);
            } else if (whole >= -107 && whole <= 107) {
                // One byte holds -107 to 107, as 32 to 246; 0 is 139.
                out.push_back(std::uint8_t(whole + 139));
            } else {
                // Any other whole number takes 28 and two bytes, so it has to fit in 16 signed
                // bits.
                out.push_back(28);
                put_be(out, std::uint32_t(std::int16_t(whole)), 2);
            }
        }
    }
    return out;
}

struct CffPrivateSpec {
    Bytes dict;                // the Private DICT without Subrs
    std::vector<Bytes> subrs;  // local subroutines, placed after the DICT
};

struct CffSpec {
    std::vector<Bytes> charstrings = {type2("endchar")};
    std::vector<Bytes> global_subrs;
    std::vector<std::string> strings;
    // Raw bytes including the format byte. build_cff appends them to the program and points the
    // Top DICT at them.
    std::optional<Bytes> charset;  // a charset of the font's own
    std::optional<int> charset_id;  // a predefined one
    std::optional<Bytes> encoding;
    // Written into the Top DICT in place of an offset, unchecked, so a test can also point it
    // outside the program. It wins over the position of `encoding` if both are set.
    std::optional<int> encoding_id;
    // Used when cid is false; without a value the Top DICT gets no Private entry. CID-keyed fonts
    // take their records from fd_array.
    std::optional<CffPrivateSpec> private_dict = CffPrivateSpec{};
    // CID-keyed: ROS, an FDArray of one Font DICT per entry and the FDSelect.
    bool cid = false;
    std::vector<CffPrivateSpec> fd_array;
    Bytes fd_select;
    Bytes top_extra;  // more Top DICT entries
    Bytes font_dict_extra;  // more entries of every Font DICT
};

namespace detail {

inline Bytes private_bytes(const CffPrivateSpec& spec) {
    Bytes out = spec.dict;
    if (!spec.subrs.empty()) {
        // The Subrs entry is 6 bytes; the INDEX follows the DICT.
        append(out, cff_dict(std::to_string(spec.dict.size() + 6) + " Subrs"));
        append(out, cff_index(spec.subrs));
    }
    return out;
}

// The size for the Private operator covers the Subrs entry but not the INDEX behind it. It must
// stay in step with what private_bytes writes.
inline std::size_t private_dict_size(const CffPrivateSpec& spec) {
    return spec.dict.size() + (spec.subrs.empty() ? 0 : 6);
}

}  // namespace detail

// Lays out header, Name, Top DICT, String and Global Subr INDEXes, then a body with the parts the
// Top DICT points at. The offsets depend on the Top DICT's size, which does not change with them
// because cff_dict writes integers in a fixed five bytes. So the Top DICT is built once with zeros
// to measure it and again at the end with the real positions.
inline Bytes build_cff(const CffSpec& spec) {
    auto top_dict = [&](std::size_t charstrings, std::size_t charset, std::size_t encoding, std::size_t private_at,
                        std::size_t fd_array, std::size_t fd_select) {
        std::string text;
        // ROS marks a font as CID-keyed and has to be the first entry of its Top DICT.
        if (spec.cid)
            text += "391 392 0 ROS ";
        text += std::to_string(charstrings) + " CharStrings ";
        if (spec.charset || spec.charset_id)
            text += std::to_string(charset) + " charset ";
        if (spec.encoding || spec.encoding_id)
            text += std::to_string(encoding) + " Encoding ";
        if (!spec.cid && spec.private_dict)
            text += std::to_string(detail::private_dict_size(*spec.private_dict)) + " " + std::to_string(private_at) +
                    " Private ";
        if (spec.cid)
            text += std::to_string(fd_array) + " FDArray " + std::to_string(fd_select) + " FDSelect ";
        Bytes out = cff_dict(text);
        append(out, spec.top_extra);
        return out;
    };
    std::vector<Bytes> strings;
    for (const std::string& s : spec.strings)
        strings.push_back(text_bytes(s));

    // Version 1.0, a header size of 4, and an offset size of 4.
    Bytes head = {1, 0, 4, 4};
    append(head, cff_index({text_bytes("Test")}));
    std::size_t top_size = cff_index({top_dict(0, 0, 0, 0, 0, 0)}).size();
    Bytes after_top = cff_index(strings);
    append(after_top, cff_index(spec.global_subrs));

    // Where the body starts in the finished program. A part's offset is this plus the body's size
    // just before the part is appended, so each position has to be taken before its append.
    std::size_t at = head.size() + top_size + after_top.size();
    Bytes body;
    std::size_t charstrings_at = at + body.size();
    append(body, cff_index(spec.charstrings));
    std::size_t charset_at = spec.charset_id ? std::size_t(*spec.charset_id) : at + body.size();
    if (spec.charset)
        append(body, *spec.charset);
    std::size_t encoding_at = spec.encoding_id ? std::size_t(*spec.encoding_id) : at + body.size();
    if (spec.encoding)
        append(body, *spec.encoding);
    std::size_t private_at = at + body.size();
    if (!spec.cid && spec.private_dict)
        append(body, detail::private_bytes(*spec.private_dict));
    std::size_t fd_array_at = 0;
    std::size_t fd_select_at = 0;
    if (spec.cid) {
        // The Font DICTs' Private entries point past the FDArray INDEX, whose
        // size does not depend on the values written in it.
        Bytes placeholder = cff_dict("0 0 Private");
        append(placeholder, spec.font_dict_extra);
        std::vector<Bytes> font_dicts(spec.fd_array.size(), placeholder);
        // Nothing may be added to the body between here and the append of the FDArray, or the
        // Private offsets computed from this position would be wrong.
        std::size_t privates_at = at + body.size() + cff_index(font_dicts).size();
        Bytes privates;
        for (std::size_t i = 0; i < spec.fd_array.size(); ++i) {
            // privates.size() is where this record will start, so the offset is computed before
            // the record is appended below.
            font_dicts[i] = cff_dict(std::to_string(detail::private_dict_size(spec.fd_array[i])) + " " +
                                     std::to_string(privates_at + privates.size()) + " Private");
            append(font_dicts[i], spec.font_dict_extra);
            append(privates, detail::private_bytes(spec.fd_array[i]));
        }
        fd_array_at = at + body.size();
        append(body, cff_index(font_dicts));
        append(body, privates);
        fd_select_at = at + body.size();
        append(body, spec.fd_select);
    }
    Bytes out = head;
    append(out, cff_index({top_dict(charstrings_at, charset_at, encoding_at, private_at, fd_array_at, fd_select_at)}));
    append(out, after_top);
    append(out, body);
    return out;
}

}  // namespace zarn::font::test
