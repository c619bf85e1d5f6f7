// Builders for small Type 1 programs in the tests: glyph programs written
// as text ("50 500 hsbw 0 0 rmoveto ... endchar") and assembled into
// charstring bytes, the format's encryption, and whole PFA and PFB files.
#pragma once

#include "font/src/types/glyph_outline.h"

#include <charconv>
#include <ostream>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zarn::font {

// Readable points and stems in test failures.
inline std::ostream& operator<<(std::ostream& out, const OutlinePoint& point) {
    return out << "(" << point.x << ", " << point.y << (point.on_curve ? ", on)" : ", off)");
}
inline std::ostream& operator<<(std::ostream& out, const StemHint& stem) {
    return out << "stem(" << stem.position << ", " << stem.width << ")";
}

}  // namespace zarn::font

namespace zarn::font::test {

// The Type 1 encryption (the inverse of the reader's decryption), with
// `lead` as the random bytes in front.
inline std::string type1_encrypt(std::string_view plain, std::uint16_t key, std::string_view lead = "\0\0\0\0") {
    std::string cipher;
    std::uint16_t r = key;
    auto put = [&](char p) {
        const std::uint8_t c = std::uint8_t(std::uint8_t(p) ^ (r >> 8));
        r = std::uint16_t((c + r) * 52845u + 22719u);
        cipher += char(c);
    };
    for (char p : lead)
        put(p);
    for (char p : plain)
        put(p);
    return cipher;
}

// One charstring number in the shortest encoding.
inline void append_charstring_number(std::string& out, std::int32_t v) {
    if (v >= -107 && v <= 107) {
        out += char(v + 139);
    } else if (v >= 108 && v <= 1131) {
        v -= 108;
        out += char(247 + v / 256);
        out += char(v % 256);
    } else if (v <= -108 && v >= -1131) {
        v = -v - 108;
        out += char(251 + v / 256);
        out += char(v % 256);
    } else {
        out += char(255);
        for (int shift = 24; shift >= 0; shift -= 8)
            out += char((std::uint32_t(v) >> shift) & 0xFF);
    }
}

// Assembles a glyph program written as whitespace-separated numbers and
// operator names; "raw:NN" puts the byte NN (decimal) as it is.
inline std::string charstring(std::string_view text) {
    static const std::map<std::string_view, std::vector<int>> operators = {
        {"hstem", {1}},         {"vstem", {3}},          {"vmoveto", {4}},      {"rlineto", {5}},
        {"hlineto", {6}},       {"vlineto", {7}},        {"rrcurveto", {8}},    {"closepath", {9}},
        {"callsubr", {10}},     {"return", {11}},        {"hsbw", {13}},        {"endchar", {14}},
        {"rmoveto", {21}},      {"hmoveto", {22}},       {"vhcurveto", {30}},   {"hvcurveto", {31}},
        {"dotsection", {12, 0}}, {"vstem3", {12, 1}},    {"hstem3", {12, 2}},   {"seac", {12, 6}},
        {"sbw", {12, 7}},       {"div", {12, 12}},       {"callothersubr", {12, 16}}, {"pop", {12, 17}},
        {"setcurrentpoint", {12, 33}},
    };
    std::string out;
    std::size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && (text[at] == ' ' || text[at] == '\n'))
            ++at;
        std::size_t end = at;
        while (end < text.size() && text[end] != ' ' && text[end] != '\n')
            ++end;
        std::string_view token = text.substr(at, end - at);
        at = end;
        if (token.empty())
            break;
        if (auto op = operators.find(token); op != operators.end()) {
            for (int byte : op->second)
                out += char(byte);
        } else if (token.substr(0, 4) == "raw:") {
            int byte = 0;
            std::from_chars(token.data() + 4, token.data() + token.size(), byte);
            out += char(byte);
        } else {
            std::int32_t value = 0;
            std::from_chars(token.data() + (token[0] == '+'), token.data() + token.size(), value);
            append_charstring_number(out, value);
        }
    }
    return out;
}

// A whole Type 1 program from its parts. Glyph programs and subroutines are
// plain charstring bytes (see charstring()); they are encrypted with lenIV
// lead bytes as the file is written.
struct Type1Program {
    std::string clear_extra;                 // more clear text, after /FontName
    std::string encoding = "/Encoding StandardEncoding def\n";
    std::string private_extra;               // more Private entries (/BlueValues ...)
    int len_iv = 4;
    std::optional<std::string> len_iv_text;  // written instead of the number when set
    std::vector<std::pair<int, std::string>> subrs;  // (index, program)
    std::optional<int> subrs_count;          // the declared count; subrs.size() when unset
    std::vector<std::pair<std::string, std::string>> glyphs = {{".notdef", charstring("0 250 hsbw endchar")}};

    std::string clear_text() const {
        return "%!PS-AdobeFont-1.0: Test 001.000\n/FontName /Test def\n" + clear_extra + encoding +
               "currentdict end\ncurrentfile eexec\n";
    }

    std::string private_text() const {
        const std::size_t lead = std::size_t(len_iv < 0 ? 4 : len_iv);
        std::string text = "dup /Private 8 dict dup begin\n/RD{string currentfile exch readstring pop}executeonly def\n";
        text += "/lenIV " + (len_iv_text ? *len_iv_text : std::to_string(len_iv)) + " def\n";
        text += private_extra;
        if (!subrs.empty() || subrs_count) {
            text += "/Subrs " + std::to_string(subrs_count ? *subrs_count : int(subrs.size())) + " array\n";
            for (const auto& [index, program] : subrs) {
                std::string cipher = type1_encrypt(program, 4330, std::string(lead, 'x'));
                text += "dup " + std::to_string(index) + " " + std::to_string(cipher.size()) + " RD " + cipher +
                        " NP\n";
            }
            text += "ND\n";
        }
        text += "2 index /CharStrings " + std::to_string(glyphs.size()) + " dict dup begin\n";
        for (const auto& [name, program] : glyphs) {
            std::string cipher = type1_encrypt(program, 4330, std::string(lead, 'x'));
            text += "/" + name + " " + std::to_string(cipher.size()) + " RD " + cipher + " ND\n";
        }
        text += "end\nend\nreadonly put\nnoaccess put\ndup /FontName get exch definefont pop\nmark currentfile closefile\n";
        return text;
    }

    // Zero lead bytes, as most fonts have them: the section starts D9D66F63.
    std::string encrypted() const { return type1_encrypt(private_text(), 55665, std::string(4, '\0')); }

    // PFA with the eexec section as hexadecimal text (64 digits a line) or
    // as raw bytes.
    std::string pfa(bool hexadecimal = true) const {
        std::string cipher = encrypted();
        if (!hexadecimal)
            return clear_text() + cipher;
        std::string out = clear_text();
        static const char digits[] = "0123456789ABCDEF";
        for (std::size_t i = 0; i < cipher.size(); ++i) {
            out += digits[std::uint8_t(cipher[i]) >> 4];
            out += digits[std::uint8_t(cipher[i]) & 15];
            if (i % 32 == 31)
                out += '\n';
        }
        return out + "\n" + std::string(512, '0') + "\ncleartomark\n";
    }

    // PFB: a clear segment, a binary segment and the end marker.
    std::string pfb() const {
        auto segment = [](int type, const std::string& data) {
            std::string out = {char(128), char(type)};
            for (int shift = 0; shift < 32; shift += 8)
                out += char((data.size() >> shift) & 0xFF);
            return out + data;
        };
        return segment(1, clear_text()) + segment(2, encrypted()) + std::string{char(128), char(3)};
    }
};

}  // namespace zarn::font::test
