#include "app/src/output/json_writer.h"

#include "app/src/output/json_number.h"

#include <array>
#include <bit>
#include <charconv>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zarn::app {

namespace {

// 0: copied as is; otherwise the character after the reverse solidus, or 'u'
// for a \u00xx escape.
constexpr std::array<char, 256> make_escape_table() {
    std::array<char, 256> table{};
    for (int c = 0; c < 0x20; ++c)
        table[std::size_t(c)] = 'u';
    table['"'] = '"';
    table['\\'] = '\\';
    table['\b'] = 'b';
    table['\t'] = 't';
    table['\n'] = 'n';
    table['\f'] = 'f';
    table['\r'] = 'r';
    return table;
}
constexpr std::array<char, 256> escape_table = make_escape_table();

// Longer than any number the writer formats.
constexpr std::size_t max_number_size = 32;

constexpr std::string_view indent_spaces = "                                                                ";

// The bytes of `word` that need an escape, as the high bit of each: controls
// (below 0x20), the quotation mark and the reverse solidus. Each such byte
// is flagged; a borrow from one can flag bytes above it wrongly, so only
// the lowest flag of a word is sure, and bytes with no flag are clean.
std::uint64_t escape_flags(std::uint64_t word) {
    static_assert(std::endian::native == std::endian::little, "the first byte is the lowest of a word");
    constexpr std::uint64_t ones = 0x0101010101010101;
    constexpr std::uint64_t highs = 0x8080808080808080;
    const std::uint64_t quotes = word ^ (ones * '"');
    const std::uint64_t backslashes = word ^ (ones * '\\');
    return ((word - ones * 0x20) & ~word & highs) | ((quotes - ones) & ~quotes & highs) |
           ((backslashes - ones) & ~backslashes & highs);
}

// The first byte in [p, end) that needs an escape, or `end`. Most text has
// none, so blocks of 16 bytes are tested at once where the processor has
// SSE2 (every x86-64 does), words of 8 elsewhere; a last part shorter than
// a block is tested in the block or word that ends at `end`, when the text
// (which starts at `text`) reaches back that far, and byte by byte if not.
const char* next_escape(const char* text, const char* p, const char* end) {
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    const __m128i last_control = _mm_set1_epi8(0x1f);
    auto special_mask = [&](const char* at) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        // A byte is a control character when its unsigned maximum with 0x1f is 0x1f.
        const __m128i control = _mm_cmpeq_epi8(_mm_max_epu8(block, last_control), last_control);
        const __m128i special =
            _mm_or_si128(control, _mm_or_si128(_mm_cmpeq_epi8(block, quote), _mm_cmpeq_epi8(block, backslash)));
        return unsigned(_mm_movemask_epi8(special));
    };
    for (; end - p >= 16; p += 16) {
        const unsigned mask = special_mask(p);
        if (mask != 0)
            return p + std::countr_zero(mask);
    }
    if (p != end && end - text >= 16) {
        // Bytes before p were tested already: drop their bits.
        const unsigned mask = special_mask(end - 16) >> (16 - (end - p));
        return mask != 0 ? p + std::countr_zero(mask) : end;
    }
#endif
    for (; end - p >= 8; p += 8) {
        std::uint64_t word;
        std::memcpy(&word, p, 8);
        if (const std::uint64_t flags = escape_flags(word); flags != 0)
            return p + std::countr_zero(flags) / 8;
    }
    if (p != end && end - text >= 8) {
        std::uint64_t word;
        std::memcpy(&word, end - 8, 8);
        // The word reaches back before p, where an escape already found can
        // flag the bytes above it wrongly: the byte loop below confirms.
        const std::uint64_t flags = escape_flags(word) >> (8 * (8 - (end - p)));
        p = flags != 0 ? p + std::countr_zero(flags) / 8 : end;
    }
    while (p != end && escape_table[static_cast<unsigned char>(*p)] == 0)
        ++p;
    return p;
}

// Writes the decimal digits of `value` to end before `end`, two at a time;
// returns where they start.
char* digits_before(char* end, std::uint64_t value) {
    while (value >= 100) {
        end -= 2;
        std::memcpy(end, &two_digits[std::size_t(value % 100) * 2], 2);
        value /= 100;
    }
    if (value >= 10) {
        end -= 2;
        std::memcpy(end, &two_digits[std::size_t(value) * 2], 2);
        return end;
    }
    *--end = char('0' + value);
    return end;
}

}  // namespace

void append_json_string(std::string& out, std::string_view text) {
    out += '"';
    const char* run = text.data();
    const char* end = text.data() + text.size();
    for (const char* p = next_escape(run, run, end); p != end; p = next_escape(text.data(), p + 1, end)) {
        const char escape = escape_table[static_cast<unsigned char>(*p)];
        out.append(run, p);
        out += '\\';
        out += escape;
        if (escape == 'u') {
            static constexpr char hex[] = "0123456789abcdef";
            unsigned char c = static_cast<unsigned char>(*p);
            out += "00";
            out += hex[c >> 4];
            out += hex[c & 0xf];
        }
        run = p + 1;
    }
    out.append(run, end);
    out += '"';
}

bool json_string_needs_escape(std::string_view text) {
    const char* end = text.data() + text.size();
    return next_escape(text.data(), text.data(), end) != end;
}

void JsonWriter::newline_and_indent() {
    m_out.put('\n');
    std::size_t spaces = 2 * m_has_member.size();
    while (spaces > indent_spaces.size()) {
        m_out.write(indent_spaces);
        spaces -= indent_spaces.size();
    }
    m_out.write(indent_spaces.substr(0, spaces));
}

void JsonWriter::key_text(std::string_view name) {
    before_value();
    std::string& out = m_out.append_target(name.size() + 4);
    append_json_string(out, name);
    if (m_style == JsonStyle::Pretty)
        out.append(": ", 2);
    else
        out.push_back(':');
    m_after_key = true;
}

void JsonWriter::key(std::uint64_t number) {
    before_value();
    // Made back to front in a small array, then copied in one piece: a
    // node's key comes before every entry of the overlays.
    std::array<char, 32> text;
    char* end = text.data() + 28;
    std::memcpy(end, "\": ", 3);
    char* start = digits_before(end, number) - 1;
    *start = '"';
    end += m_style == JsonStyle::Pretty ? 3 : 2;
    m_out.write(std::string_view(start, std::size_t(end - start)));
    m_after_key = true;
}

void JsonWriter::close(char bracket) {
    bool had_members = !m_has_member.empty() && m_has_member.back();
    if (!m_has_member.empty())
        m_has_member.pop_back();
    if (had_members && m_style == JsonStyle::Pretty)
        newline_and_indent();
    m_out.put(bracket);
}

void JsonWriter::string(std::string_view text) {
    before_value();
    append_json_string(m_out.append_target(text.size() + 2), text);
}

void JsonWriter::uint(std::uint64_t value) {
    before_value();
    append_json_uint(m_out.append_target(max_number_size), value);
}

void JsonWriter::int64(std::int64_t value) {
    before_value();
    append_json_int(m_out.append_target(max_number_size), value);
}

void JsonWriter::boolean(bool value) {
    before_value();
    m_out.write(value ? "true" : "false");
}

void JsonWriter::null() {
    before_value();
    m_out.write("null");
}

void JsonWriter::number(double value) {
    before_value();
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
    // A multiplicative hash: the high bits depend on every bit of the value.
    RecentNumber& recent = m_recent_numbers[std::size_t((bits * 0x9e3779b97f4a7c15) >> 61)];
    if (recent.size != 0 && recent.bits == bits) {
        m_out.write(std::string_view(recent.text.data(), recent.size));
        return;
    }
    std::string& out = m_out.append_target(max_number_size);
    const std::size_t start = out.size();
    append_json_double(out, value);
    const std::size_t size = out.size() - start;
    if (size <= recent.text.size()) {
        recent.bits = bits;
        recent.size = std::uint8_t(size);
        std::memcpy(recent.text.data(), out.data() + start, size);
    }
}

char* JsonWriter::put_number(char* p, double value) {
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
    RecentNumber& recent = m_recent_numbers[std::size_t((bits * 0x9e3779b97f4a7c15) >> 61)];
    if (recent.size != 0 && recent.bits == bits) {
        // The room holds the whole entry: one copy of a fixed size.
        std::memcpy(p, recent.text.data(), recent.text.size());
        return p + recent.size;
    }
    char* end = write_json_double(p, value);
    const std::size_t size = std::size_t(end - p);
    if (size <= recent.text.size()) {
        recent.bits = bits;
        recent.size = std::uint8_t(size);
        std::memcpy(recent.text.data(), p, size);
    }
    return end;
}

// Room for the compact object of number_object made in one piece, with a
// number key before it.
constexpr std::size_t number_object_room = 512;

bool JsonWriter::number_object_in_one_piece(std::span<const JsonKey> names, std::span<const double> values) const {
    std::size_t room = 2 + 24;
    for (const JsonKey& name : names)
        room += name.name().size() + 4 + json_double_room;
    return m_style == JsonStyle::Compact && room <= number_object_room && names.size() == values.size() &&
           !names.empty();
}

char* JsonWriter::put_number_object(char* p, std::span<const JsonKey> names, std::span<const double> values) {
    *p++ = '{';
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0)
            *p++ = ',';
        const std::string_view name = names[i].name();
        *p++ = '"';
        std::memcpy(p, name.data(), name.size());
        p += name.size();
        std::memcpy(p, "\":", 2);
        p = put_number(p + 2, values[i]);
    }
    *p++ = '}';
    return p;
}

void JsonWriter::number_object(std::span<const JsonKey> names, std::span<const double> values) {
    if (!number_object_in_one_piece(names, values)) {
        begin_object();
        for (std::size_t i = 0; i < names.size() && i < values.size(); ++i) {
            key(names[i]);
            number(values[i]);
        }
        end_object();
        return;
    }
    before_value();
    std::array<char, number_object_room> buffer;
    char* end = put_number_object(buffer.data(), names, values);
    m_out.write(std::string_view(buffer.data(), std::size_t(end - buffer.data())));
}

void JsonWriter::number_object(std::uint64_t key_number, std::span<const JsonKey> names,
                               std::span<const double> values) {
    if (!number_object_in_one_piece(names, values)) {
        key(key_number);
        number_object(names, values);
        return;
    }
    before_value();
    // The key is made back to front before the object's place.
    std::array<char, number_object_room> buffer;
    char* object = buffer.data() + 24;
    std::memcpy(object - 2, "\":", 2);
    char* start = digits_before(object - 2, key_number) - 1;
    *start = '"';
    char* end = put_number_object(object, names, values);
    m_out.write(std::string_view(start, std::size_t(end - start)));
}

void JsonWriter::uint_member(std::uint64_t key_number, std::uint64_t value) {
    before_value();
    // "key": value, made back to front.
    std::array<char, 64> text;
    char* end = text.data() + text.size();
    char* start = digits_before(end, value);
    if (m_style == JsonStyle::Pretty)
        *--start = ' ';
    start -= 2;
    std::memcpy(start, "\":", 2);
    start = digits_before(start, key_number) - 1;
    *start = '"';
    m_out.write(std::string_view(start, std::size_t(end - start)));
}

void JsonWriter::raw_member(std::uint64_t key_number, std::string_view json) {
    before_value();
    // "key": made back to front, then copied with the value.
    std::array<char, 32> text;
    char* end = text.data() + text.size();
    const std::size_t tail = m_style == JsonStyle::Pretty ? 3 : 2;
    std::memcpy(end - 3, "\": ", 3);
    end -= 3 - tail;
    char* start = digits_before(text.data() + text.size() - 3, key_number) - 1;
    *start = '"';
    const auto key_size = std::size_t(end - start);
    char* out = m_out.fill_target(key_size + json.size());
    std::memcpy(out, start, key_size);
    std::memcpy(out + key_size, json.data(), json.size());
}

void JsonWriter::number(float value) {
    before_value();
    append_json_float(m_out.append_target(max_number_size), value);
}

void JsonWriter::raw(std::string_view json) {
    before_value();
    m_out.write(json);
}

}  // namespace zarn::app
