/*
 * Turns PDF objects into text in two forms and implements lookup and insertion for dictionaries.
 * append_display writes a compact form close to PDF syntax, while append_debug spells out type
 * names and raw byte values. Both choose the branch by the variant's current alternative and call
 * themselves for the contents of arrays and dictionaries. Everything is appended to the caller's
 * string, so nested values build up one buffer in order. Stream contents are not printed, just
 * their offset and length.
 */
#include "pdf/src/object/object.h"

#include "core/src/unicode.h"
#include "core/src/values.h"

#include <array>
#include <charconv>
#include <cmath>
#include <utility>

namespace zarn::pdf {

namespace {

using core::Overloaded;

constexpr char upper_hex[] = "0123456789ABCDEF";

void append_hex_byte(std::string& out, std::uint8_t byte) {
    out += upper_hex[byte >> 4];
    out += upper_hex[byte & 0x0F];
}

void append_unsigned(std::string& out, std::uint64_t value) {
    std::array<char, 24> buffer{};
    auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    (void)ec;  // 24 characters hold any 64-bit value
    out.append(buffer.data(), end);
}

// The longest value, the most negative 64-bit integer, takes 20 characters with its sign, so the
// conversion cannot run out of room.
void append_signed(std::string& out, std::int64_t value) {
    std::array<char, 24> buffer{};
    auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    (void)ec;
    out.append(buffer.data(), end);
}

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool is_valid_utf8(std::string_view bytes) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data());
    const auto* end = p + bytes.size();
    while (p < end) {
        std::uint8_t lead = *p;
        if (lead < 0x80) {
            ++p;
            continue;
        }
        // The low and high bounds apply to the second byte only, the one place where some lead
        // bytes allow less than 0x80 to 0xBF.
        std::size_t extra = 0;
        std::uint8_t low = 0x80;
        std::uint8_t high = 0xBF;
        // Leads 0xC0 and 0xC1 are left out because they could only encode values below 0x80, which
        // take one byte.
        if (lead >= 0xC2 && lead <= 0xDF) {
            extra = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            extra = 2;
            // After 0xE0, a second byte below 0xA0 would encode a value under U+0800, which fits
            // in two bytes.
            if (lead == 0xE0)
                low = 0xA0;
            // After 0xED, second bytes from 0xA0 up would encode the surrogates U+D800 to U+DFFF.
            if (lead == 0xED)
                high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            extra = 3;
            // After 0xF0, a second byte below 0x90 would encode a value under U+10000, which fits
            // in three bytes.
            if (lead == 0xF0)
                low = 0x90;
            // After 0xF4, a second byte above 0x8F would pass U+10FFFF.
            if (lead == 0xF4)
                high = 0x8F;
        } else {
            return false;
        }
        // The bytes left include the lead, so a sequence needs extra + 1 of them. 0xE2 0x82 at the
        // end leaves 2 with extra 2 and is refused before anything past the end is read.
        if (std::size_t(end - p) <= extra)
            return false;
        if (p[1] < low || p[1] > high)
            return false;
        for (std::size_t i = 2; i <= extra; ++i) {
            if (p[i] < 0x80 || p[i] > 0xBF)
                return false;
        }
        p += extra + 1;
    }
    return true;
}

// Bytes outside 0x21 to 0x7E become # and two hex digits, so the name A B prints as /A#20B. The #
// itself is escaped too (#23), otherwise it could be mistaken for the start of an escape.
void append_name_display(std::string& out, std::string_view bytes) {
    out += '/';
    for (char c : bytes) {
        auto byte = std::uint8_t(c);
        if (byte >= 0x21 && byte <= 0x7E && byte != '#') {
            out += c;
        } else {
            out += '#';
            append_hex_byte(out, byte);
        }
    }
}

// Dictionary keys show each byte as the code point of the same value, so a
// key byte above 0x7F comes out as its two-byte UTF-8 form.
void append_key_display(std::string& out, std::string_view key) {
    out += '/';
    // Unlike names used as values, keys get no # escapes: a space in a key is written as a space.
    for (char c : key)
        core::append_utf8(out, std::uint8_t(c));
}

// Each entry brings its own trailing space, so one entry gives << /A 1 >> and none gives << >>.
void append_dictionary_display(std::string& out, const PdfDictionary& dict) {
    out += "<< ";
    for (const auto& entry : dict.entries) {
        append_key_display(out, entry.key);
        out += ' ';
        append_display(out, entry.value);
        out += ' ';
    }
    out += ">>";
}

// Keys appear as lists of byte values: key A with integer 1 gives PdfDictionary { entries: [([65],
// Integer(1))] }.
void append_dictionary_debug(std::string& out, const PdfDictionary& dict) {
    out += "PdfDictionary { entries: [";
    bool first = true;
    for (const auto& entry : dict.entries) {
        if (!first)
            out += ", ";
        first = false;
        out += '(';
        append_byte_list(out, entry.key);
        out += ", ";
        append_debug(out, entry.value);
        out += ')';
    }
    out += "] }";
}

}  // namespace

bool PdfArray::operator==(const PdfArray& other) const { return items == other.items; }

// Entries are compared in stored order, so the same pairs inserted in a different order make
// unequal dictionaries.
bool PdfDictionary::operator==(const PdfDictionary& other) const { return entries == other.entries; }

// Replacing a value keeps the entry's position, and a new key goes to the end, so printing follows
// first insertion. Adding an entry may move the others, so pointers obtained from find() should
// not be kept across an insert.
void PdfDictionary::insert(std::string key, PdfObject value) {
    if (PdfObject* existing = find(key)) {
        *existing = std::move(value);
        return;
    }
    entries.push_back(PdfDictionaryEntry{std::move(key), std::move(value)});
}

// Scans in stored order. If entries was filled directly and holds a key twice, the first one wins,
// and insert() replaces that one too. The returned pointer refers into entries; a missing key
// gives null.
const PdfObject* PdfDictionary::find(std::string_view key) const {
    for (const auto& entry : entries) {
        if (entry.key.size() == key.size() && std::string_view(entry.key) == key)
            return &entry.value;
    }
    return nullptr;
}

PdfObject* PdfDictionary::find(std::string_view key) {
    // as_const selects the const overload; without it this function would call itself without end.
    // Casting const away is valid because this object is not const here.
    return const_cast<PdfObject*>(std::as_const(*this).find(key));
}

// Whole values come out without a decimal point, so the real 3.0 prints as 3, just like the
// integer 3. append_real_debug keeps the two apart.
void append_real_display(std::string& out, double value) {
    if (core::append_non_finite(out, value))
        return;
    // Fixed notation of the shortest round-trip form: 1e21 needs 22 digits,
    // the smallest subnormal a little over 1,070 characters.
    std::array<char, 1100> buffer{};
    auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed);
    (void)ec;
    out.append(buffer.data(), end);
}

void append_real_debug(std::string& out, double value) {
    if (core::append_non_finite(out, value))
        return;
    double magnitude = std::fabs(value);
    std::array<char, 1100> buffer{};
    // Zero is excluded by name, as it is below 1e-4 and would otherwise take the exponent form. It
    // prints as 0.0, while 1e16 prints as 1e16 and 0.00001 as 1e-5.
    if (magnitude != 0.0 && (magnitude >= 1e16 || magnitude < 1e-4)) {
        auto [end, ec] =
            std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::scientific);
        (void)ec;
        // to_chars writes "1e+16" and "1.5e-05"; the debug form has neither
        // the plus sign nor leading exponent zeros.
        std::string_view text(buffer.data(), std::size_t(end - buffer.data()));
        std::size_t e = text.find('e');
        // Copies the digits together with the e, then rebuilds the exponent: 1.5e-05 is put
        // together from 1.5e, the minus sign and 5.
        out.append(text.substr(0, e + 1));
        std::string_view exponent = text.substr(e + 1);
        if (!exponent.empty() && (exponent[0] == '+' || exponent[0] == '-')) {
            if (exponent[0] == '-')
                out += '-';
            exponent.remove_prefix(1);
        }
        // The size test keeps at least one digit.
        while (exponent.size() > 1 && exponent[0] == '0')
            exponent.remove_prefix(1);
        out.append(exponent);
        return;
    }
    auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed);
    (void)ec;
    std::string_view text(buffer.data(), std::size_t(end - buffer.data()));
    out.append(text);
    // Makes a whole number recognizable as a real: 3 becomes 3.0.
    if (text.find('.') == std::string_view::npos)
        out += ".0";
}

void append_byte_list(std::string& out, std::string_view bytes) {
    out += '[';
    bool first = true;
    for (char c : bytes) {
        if (!first)
            out += ", ";
        first = false;
        // The cast comes first because char may be signed: byte 0xFF would otherwise be widened
        // from -1 to a huge number instead of printing as 255.
        append_unsigned(out, std::uint8_t(c));
    }
    out += ']';
}

std::string_view object_type_name(const PdfObject& object) {
    using namespace std::literals;
    // There is no catch-all branch, so a new alternative in the variant has to be given a name
    // here before this compiles. The returned views refer to string literals and stay valid after
    // the object is gone.
    return std::visit(Overloaded{
                          [](const PdfNull&) { return "null"sv; },
                          [](const PdfBoolean&) { return "boolean"sv; },
                          [](const PdfInteger&) { return "integer"sv; },
                          [](const PdfReal&) { return "real"sv; },
                          [](const PdfName&) { return "name"sv; },
                          [](const PdfString&) { return "string"sv; },
                          [](const PdfArray&) { return "array"sv; },
                          [](const PdfDictionary&) { return "dictionary"sv; },
                          [](const PdfStream&) { return "stream"sv; },
                          [](const ObjRef&) { return "reference"sv; },
                      },
                      object.value);
}

void append_display(std::string& out, const PdfObject& object) {
    std::visit(Overloaded{
                   [&](const PdfNull&) { out += "null"; },
                   [&](const PdfBoolean& b) { out += b.value ? "true" : "false"; },
                   [&](const PdfInteger& i) { append_signed(out, i.value); },
                   [&](const PdfReal& r) { append_real_display(out, r.value); },
                   [&](const PdfName& n) { append_name_display(out, n.bytes); },
                   [&](const PdfString& s) {
                       // The choice is made for the string as a whole: one invalid sequence turns
                       // all of it into hex, so bytes 0xFF 0x41 print as <FF41>. Valid text is
                       // copied byte for byte.
                       if (is_valid_utf8(s.bytes)) {
                           out += '(';
                           out += s.bytes;
                           out += ')';
                           return;
                       }
                       out += '<';
                       for (char c : s.bytes)
                           append_hex_byte(out, std::uint8_t(c));
                       out += '>';
                   },
                   [&](const PdfArray& a) {
                       out += '[';
                       bool first = true;
                       for (const auto& item : a.items) {
                           if (!first)
                               out += ' ';
                           first = false;
                           append_display(out, item);
                       }
                       out += ']';
                   },
                   [&](const PdfDictionary& d) { append_dictionary_display(out, d); },
                   [&](const PdfStream& s) {
                       // Offset and length follow the dictionary: 45 bytes at offset 120 print as
                       // stream[120+45].
                       append_dictionary_display(out, s.dict);
                       out += " stream[";
                       append_unsigned(out, s.data_offset);
                       out += '+';
                       append_unsigned(out, s.data_length);
                       out += ']';
                   },
                   [&](const ObjRef& r) {
                       // Writes the number, the generation and R, as in 12 0 R. The reference is
                       // not followed, so objects that refer to each other cannot cause endless
                       // recursion.
                       append_unsigned(out, r.num);
                       out += ' ';
                       append_unsigned(out, r.gen);
                       out += " R";
                   },
               },
               object.value);
}

std::string display(const PdfObject& object) {
    std::string out;
    append_display(out, object);
    return out;
}

// Names and strings are shown as byte lists, so differences that display hides stay visible. The
// literal pieces must keep their brackets balanced, since nested values are inserted between them.
void append_debug(std::string& out, const PdfObject& object) {
    std::visit(Overloaded{
                   [&](const PdfNull&) { out += "Null"; },
                   [&](const PdfBoolean& b) { out += b.value ? "Boolean(true)" : "Boolean(false)"; },
                   [&](const PdfInteger& i) {
                       out += "Integer(";
                       append_signed(out, i.value);
                       out += ')';
                   },
                   [&](const PdfReal& r) {
                       out += "Real(";
                       append_real_debug(out, r.value);
                       out += ')';
                   },
                   [&](const PdfName& n) {
                       out += "Name(";
                       append_byte_list(out, n.bytes);
                       out += ')';
                   },
                   [&](const PdfString& s) {
                       out += "String(PdfString { bytes: ";
                       append_byte_list(out, s.bytes);
                       out += " })";
                   },
                   [&](const PdfArray& a) {
                       out += "Array([";
                       bool first = true;
                       for (const auto& item : a.items) {
                           if (!first)
                               out += ", ";
                           first = false;
                           append_debug(out, item);
                       }
                       out += "])";
                   },
                   [&](const PdfDictionary& d) {
                       out += "Dictionary(";
                       append_dictionary_debug(out, d);
                       out += ')';
                   },
                   [&](const PdfStream& s) {
                       out += "Stream(PdfStream { dict: ";
                       // Calls the dictionary helper directly, so a stream's dictionary lacks the
                       // Dictionary( ) wrapper that a dictionary object gets.
                       append_dictionary_debug(out, s.dict);
                       out += ", data_offset: ";
                       append_unsigned(out, s.data_offset);
                       out += ", data_length: ";
                       append_unsigned(out, s.data_length);
                       out += " })";
                   },
                   [&](const ObjRef& r) {
                       out += "Reference(ObjRef { num: ";
                       append_unsigned(out, r.num);
                       out += ", gen: ";
                       append_unsigned(out, r.gen);
                       out += " })";
                   },
               },
               object.value);
}

std::string debug_form(const PdfObject& object) {
    std::string out;
    append_debug(out, object);
    return out;
}

// The format spec is ignored, so an object is always formatted in its display form, whatever the
// spec asks for.
void format_arg(std::string& out, const PdfObject& object, const core::FormatSpec&) { append_display(out, object); }

}  // namespace zarn::pdf
