// JsonWriter: streams JSON tokens into an OutputWriter, with no tree of its
// own. It places separators, line feeds and indentation by the compact form
// (no whitespace at all) or the pretty form (two-space indent, "key": value,
// empty containers as {} and []), escapes strings and formats numbers.
//
// Usage: open a container, then for an object call key() before each value.
// Sink failures are sticky in the OutputWriter; check once at the end.
#pragma once

#include "app/src/output/sink.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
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

class JsonWriter {
public:
    JsonWriter(OutputWriter& out, JsonStyle style) : m_out(out), m_style(style) {}
    // A writer that continues inside `depth` open containers: its pretty
    // lines are indented as they are at that depth, so that bytes written
    // apart can be joined into one document.
    JsonWriter(OutputWriter& out, JsonStyle style, std::size_t depth, JsonPlace place)
        : m_out(out),
          m_style(style),
          m_has_member(depth, true),
          m_after_key(place == JsonPlace::Placed) {
        if (depth > 0 && place == JsonPlace::FirstMember)
            m_has_member.back() = false;
    }

    void begin_object() { open('{'); }
    void end_object() { close('}'); }
    void begin_array() { open('['); }
    void end_array() { close(']'); }

    // The key of the next member; the following call writes its value.
    void key(std::string_view name);

    void string(std::string_view text);
    void uint(std::uint64_t value);
    void int64(std::int64_t value);
    void boolean(bool value);
    void null();
    void number(double value);  // 64-bit form; non-finite as null
    void number(float value);   // 32-bit form; non-finite as null

    // A value written verbatim (already valid JSON), placed like any value.
    void raw(std::string_view json);

    // Marks the innermost open container as holding members that were
    // written straight to the output (bytes made by a writer continuing at
    // this depth), so that what follows is parted from them and the close
    // is placed as after members.
    void members_written() {
        if (!m_has_member.empty())
            m_has_member.back() = true;
    }

    JsonStyle style() const { return m_style; }
    bool failed() const { return m_out.failed(); }
    OutputWriter& output() { return m_out; }

private:
    void before_value();
    void open(char bracket);
    void close(char bracket);
    void newline_and_indent();

    OutputWriter& m_out;
    JsonStyle m_style;
    // One entry per open container: whether it has received a member yet.
    std::vector<bool> m_has_member;
    bool m_after_key = false;
};

}  // namespace zarn::app
