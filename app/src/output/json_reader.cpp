/*
 * Turns JSON text into a JsonValue by letting nlohmann's SAX parser call a builder, so no nlohmann
 * document is made in between. A start event pushes a frame, a finished value goes into the frame
 * on top, and an end event pops its frame and hands the finished container to the one below. A
 * value that arrives with no frame open is the result. A handler that returns false stops the
 * parse, and the caller then gets no value.
 */
#include "app/src/output/json_reader.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace zarn::app {

namespace {

// Builds the value from the parser's events on an explicit stack, so that
// neither parsing nor building recurses.
class ValueBuilder {
public:
    using json = nlohmann::json;

    bool null() { return add(JsonValue(JsonNull{})); }
    bool boolean(bool b) { return add(JsonValue(b)); }
    // The parser reports integers with a minus sign here. -5 stays signed, while -0 arrives as 0
    // and is stored unsigned, so it equals a plain 0.
    bool number_integer(json::number_integer_t n) {
        return add(n < 0 ? JsonValue(std::int64_t(n)) : JsonValue(std::uint64_t(n)));
    }
    bool number_unsigned(json::number_unsigned_t n) { return add(JsonValue(std::uint64_t(n))); }
    bool number_float(json::number_float_t d, const std::string&) { return add(JsonValue(double(d))); }
    bool string(std::string& s) { return add(JsonValue(std::move(s))); }
    bool binary(json::binary_t&) { return false; }

    bool start_object(std::size_t) { return open(Open{true, {}, {}, {}}); }
    // The key waits in its object's frame until the value is complete. A nested container gets a
    // frame of its own, so it can't overwrite the key.
    bool key(std::string& k) {
        m_open.back().pending_key = std::move(k);
        return true;
    }
    // The frame must be popped before add(), which puts the value into whatever frame is then on
    // top: the parent.
    bool end_object() {
        Open done = std::move(m_open.back());
        m_open.pop_back();
        return add(JsonValue(object_of(std::move(done.members))));
    }
    bool start_array(std::size_t) { return open(Open{false, {}, {}, {}}); }
    bool end_array() {
        Open done = std::move(m_open.back());
        m_open.pop_back();
        return add(JsonValue(std::move(done.elements)));
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

    std::optional<JsonValue> take() { return std::move(m_result); }

private:
    struct Open {
        bool is_object = false;
        std::string pending_key;
        std::vector<std::pair<std::string, JsonValue>> members;
        JsonArray elements;
    };

    // Members sorted by key, the last of a repeated key kept; built in one
    // pass rather than by sorted insertion, which is quadratic in the
    // member count.
    static JsonObject object_of(std::vector<std::pair<std::string, JsonValue>> members) {
        // Stability matters: equal keys stay in text order, so skipping all but the last of a run
        // keeps the last value. {"b":1,"a":2,"b":3} sorts to a:2, b:1, b:3 and comes out as a:2,
        // b:3.
        std::stable_sort(members.begin(), members.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        JsonObject object;
        for (std::size_t i = 0; i < members.size(); ++i) {
            if (i + 1 < members.size() && members[i + 1].first == members[i].first)
                continue;
            object.append_sorted(std::move(members[i].first), std::move(members[i].second));
        }
        return object;
    }

    bool open(Open frame) {
        // The test comes before the push: the 256th nested container still opens, the 257th ends
        // the parse.
        if (m_open.size() >= max_json_depth)
            return false;
        m_open.push_back(std::move(frame));
        return true;
    }

    bool add(JsonValue value) {
        if (m_open.empty()) {
            m_result = std::move(value);
            return true;
        }
        Open& top = m_open.back();
        if (top.is_object)
            top.members.emplace_back(std::move(top.pending_key), std::move(value));
        else
            top.elements.push_back(std::move(value));
        return true;
    }

    std::vector<Open> m_open;
    std::optional<JsonValue> m_result;
};

}  // namespace

std::optional<JsonValue> read_json(std::string_view text) {
    ValueBuilder builder;
    // The final true makes the parser demand the end of the input after the value. For "1 2" the
    // builder already holds 1 when the parse fails, so the outcome must be checked before take().
    const bool ok = nlohmann::json::sax_parse(text.begin(), text.end(), &builder, nlohmann::json::input_format_t::json,
                                              true);
    if (!ok)
        return std::nullopt;
    return builder.take();
}

}  // namespace zarn::app
