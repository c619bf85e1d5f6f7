// JsonWriter: streams JSON tokens into an OutputWriter, with no tree of its
// own. It places separators, line feeds and indentation by the compact form
// (no whitespace at all) or the pretty form (two-space indent, "key": value,
// empty containers as {} and []), escapes strings and formats numbers.
//
// Usage: open a container, then for an object call key() before each value.
// Sink failures are sticky in the OutputWriter; check once at the end.
#pragma once

#include "app/src/output/sink.h"

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace zarn::app {

enum class JsonStyle : std::uint8_t { Compact, Pretty };

// Where a writer's first token goes when it continues inside containers
// another writer opened: as a value that writer places itself (raw(), after
// a key or with its own separator), or as the first or a later member of the
// innermost container, with the separator and indentation that puts there.
enum class JsonPlace : std::uint8_t { Placed, FirstMember, LaterMember };

// Appends `text` as a JSON string: quotes, the short escapes \" \\ \b \t \n \f
// \r, \u00xx (lower-case hex) for the other controls, everything else as is.
void append_json_string(std::string& out, std::string_view text);
// Whether append_json_string escapes any byte of `text`.
bool json_string_needs_escape(std::string_view text);

// A member name given as a string literal. It is checked while compiling to
// need no escape (no control character, quotation mark or reverse solidus),
// so the writer copies it as it is, with no scan.
class JsonKey {
public:
    template <std::size_t N>
    consteval JsonKey(const char (&name)[N]) : m_name(name, N - 1) {
        for (char c : m_name)
            if (static_cast<unsigned char>(c) < 0x20 || c == '"' || c == '\\')
                throw "a literal member name must need no escape";  // stops the compile
    }

    std::string_view name() const { return m_name; }

private:
    std::string_view m_name;
};

class JsonWriter {
public:
    JsonWriter(OutputWriter& out, JsonStyle style) : m_out(out), m_style(style) {}
    // A writer that continues inside `depth` open containers: its pretty
    // lines are indented as they are at that depth, so that bytes written
    // apart can be joined into one document.
    JsonWriter(OutputWriter& out, JsonStyle style, std::size_t depth, JsonPlace place)
        : m_out(out),
          m_style(style),
          m_has_member(depth, 1),
          m_after_key(place == JsonPlace::Placed) {
        if (depth > 0 && place == JsonPlace::FirstMember)
            m_has_member.back() = false;
    }

    void begin_object() { open('{'); }
    void end_object() { close('}'); }
    void begin_array() { open('['); }
    void end_array() { close(']'); }

    // The key of the next member; the following call writes its value. A
    // literal name is copied as it is; any other text is escaped.
    void key(JsonKey name) { key_verbatim(name.name()); }
    template <class Text>
        requires(std::convertible_to<const Text&, std::string_view> && !std::is_array_v<Text>)
    void key(const Text& name) {
        key_text(std::string_view(name));
    }
    // The key of the next member, the decimal text of `number`.
    void key(std::uint64_t number);

    void string(std::string_view text);
    void uint(std::uint64_t value);
    void int64(std::int64_t value);
    void boolean(bool value);
    void null();
    void number(double value);  // 64-bit form; non-finite as null
    void number(float value);   // 32-bit form; non-finite as null

    // An object of numbers under literal names, one for each value: the
    // bytes of begin_object, then key and number for each, then end_object,
    // made in one piece in the compact form, where most of a document's
    // boxes go.
    void number_object(std::span<const JsonKey> names, std::span<const double> values);

    // The same object as the member of the number key `key`: in the
    // compact form the key and the object are made in one piece.
    void number_object(std::uint64_t key, std::span<const JsonKey> names, std::span<const double> values);

    // The member of the number key `key` with the unsigned value `value`,
    // made in one piece.
    void uint_member(std::uint64_t key, std::uint64_t value);

    // The member of the number key `key` with a value written verbatim
    // (already valid JSON, laid out for this place), made in one piece.
    void raw_member(std::uint64_t key, std::string_view json);

    // A value written verbatim (already valid JSON), placed like any value.
    void raw(std::string_view json);

    // Exactly `size` bytes at the end of the output for a value the caller
    // writes in place (valid JSON in this writer's style), placed like any
    // value: for a record whose bytes are made in one piece.
    char* fill_value(std::size_t size) {
        before_value();
        return m_out.fill_target(size);
    }

    // Marks the innermost open container as holding members that were
    // written straight to the output (bytes made by a writer continuing at
    // this depth), so that what follows is parted from them and the close
    // is placed as after members.
    void members_written() {
        if (!m_has_member.empty())
            m_has_member.back() = true;
    }

    JsonStyle style() const { return m_style; }
    // The containers open, those a continued writer started inside included.
    std::size_t depth() const { return m_has_member.size(); }
    bool failed() const { return m_out.failed(); }
    OutputWriter& output() { return m_out; }

private:
    // Called before every value, so kept inline: the separator and, in the
    // pretty form, the line break of a member other than the first.
    void before_value() {
        if (m_after_key) {
            m_after_key = false;
            return;
        }
        if (m_has_member.empty())
            return;
        if (m_has_member.back())
            m_out.put(',');
        m_has_member.back() = 1;
        if (m_style == JsonStyle::Pretty)
            newline_and_indent();
    }
    void open(char bracket) {
        before_value();
        m_out.put(bracket);
        m_has_member.push_back(0);
    }
    void close(char bracket);
    // The text number() writes for `value`, made at `p`, which has
    // json_double_room bytes; returns its end.
    char* put_number(char* p, double value);
    // The compact object of number_object at `p`, which has room for it;
    // returns its end.
    char* put_number_object(char* p, std::span<const JsonKey> names, std::span<const double> values);
    // Whether number_object makes its object in one piece, in a buffer of
    // number_object_room bytes.
    bool number_object_in_one_piece(std::span<const JsonKey> names, std::span<const double> values) const;
    void newline_and_indent();
    void key_text(std::string_view name);
    // Inline, so that a literal's length is known where it is copied: the
    // quoted name and the colon are written straight into the output.
    void key_verbatim(std::string_view name) {
        before_value();
        const std::size_t tail = m_style == JsonStyle::Pretty ? 3 : 2;
        char* out = m_out.fill_target(name.size() + 1 + tail);
        out[0] = '"';
        std::memcpy(out + 1, name.data(), name.size());
        std::memcpy(out + 1 + name.size(), "\": ", tail);
        m_after_key = true;
    }

    OutputWriter& m_out;
    JsonStyle m_style;
    // The texts of doubles written lately, by a hash of their bits: a page's
    // records repeat many values (the top and bottom of every word on a
    // line, a font size), and copying a text costs far less than finding
    // its digits again. An entry of size 0 is empty.
    struct RecentNumber {
        std::uint64_t bits = 0;
        std::uint8_t size = 0;
        std::array<char, 31> text;
    };
    std::array<RecentNumber, 8> m_recent_numbers{};
    // One entry per open container: 1 once it has received a member. Bytes,
    // not bits, since every value reads and writes the last one.
    std::vector<std::uint8_t> m_has_member;
    bool m_after_key = false;
};

}  // namespace zarn::app
