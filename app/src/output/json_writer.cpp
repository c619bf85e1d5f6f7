#include "app/src/output/json_writer.h"

#include "app/src/output/json_number.h"

#include <array>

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

constexpr std::string_view indent_spaces = "                                                                ";

}  // namespace

void append_json_string(std::string& out, std::string_view text) {
    out += '"';
    const char* run = text.data();
    const char* end = text.data() + text.size();
    for (const char* p = run; p != end; ++p) {
        char escape = escape_table[static_cast<unsigned char>(*p)];
        if (escape == 0)
            continue;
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

void JsonWriter::newline_and_indent() {
    m_out.put('\n');
    std::size_t spaces = 2 * m_has_member.size();
    while (spaces > indent_spaces.size()) {
        m_out.write(indent_spaces);
        spaces -= indent_spaces.size();
    }
    m_out.write(indent_spaces.substr(0, spaces));
}

void JsonWriter::before_value() {
    if (m_after_key) {
        m_after_key = false;
        return;
    }
    if (m_has_member.empty())
        return;
    if (m_has_member.back()) {
        m_out.put(',');
    }
    m_has_member.back() = true;
    if (m_style == JsonStyle::Pretty)
        newline_and_indent();
}

void JsonWriter::key(std::string_view name) {
    before_value();
    m_scratch.clear();
    append_json_string(m_scratch, name);
    m_scratch += m_style == JsonStyle::Pretty ? ": " : ":";
    m_out.write(m_scratch);
    m_after_key = true;
}

void JsonWriter::open(char bracket) {
    before_value();
    m_out.put(bracket);
    m_has_member.push_back(false);
}

void JsonWriter::close(char bracket) {
    bool had_members = !m_has_member.empty() && m_has_member.back();
    if (!m_has_member.empty())
        m_has_member.pop_back();
    if (had_members && m_style == JsonStyle::Pretty)
        newline_and_indent();
    m_out.put(bracket);
}

void JsonWriter::emit_scratch() { m_out.write(m_scratch); }

void JsonWriter::string(std::string_view text) {
    before_value();
    m_scratch.clear();
    append_json_string(m_scratch, text);
    emit_scratch();
}

void JsonWriter::uint(std::uint64_t value) {
    before_value();
    m_scratch.clear();
    append_json_uint(m_scratch, value);
    emit_scratch();
}

void JsonWriter::int64(std::int64_t value) {
    before_value();
    m_scratch.clear();
    append_json_int(m_scratch, value);
    emit_scratch();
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
    m_scratch.clear();
    append_json_double(m_scratch, value);
    emit_scratch();
}

void JsonWriter::number(float value) {
    before_value();
    m_scratch.clear();
    append_json_float(m_scratch, value);
    emit_scratch();
}

void JsonWriter::raw(std::string_view json) {
    before_value();
    m_out.write(json);
}

}  // namespace zarn::app
