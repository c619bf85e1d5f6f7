/*
 * Turns what a hook says about a document into flat string properties in the document's metadata.
 * Overlays and labels take the same path: the name is checked, then the cap, then the value
 * becomes text under a prefixed key. Entity lists need no name check, since their key is built
 * from a page number. The property map is the shared state, and storing under a key it already
 * holds replaces the value.
 */
#include "app/src/hooks/properties.h"

#include "app/src/hooks/hook_message.h"
#include "core/src/format.h"

#include <utility>
#include <variant>

namespace zarn::app {

namespace {

constexpr std::size_t max_name_bytes = 256;
// Refused names are quoted in messages only this far.
constexpr std::size_t shown_name_bytes = 50;

// The size counts the whole map, including properties no hook wrote. The key is not looked at, so
// a full map also refuses to replace a value it already holds.
bool cap_reached(const core::Document& document) {
    return document.metadata.properties.size() >= max_hook_properties;
}

void print_cap_message() {
    print_hook_message(
        core::format("hook: metadata property limit ({}) reached, skipping remaining", max_hook_properties));
}

void store(core::Document& document, std::string key, const JsonValue& value) {
    document.metadata.properties.insert_or_assign(std::move(key), hook_property_value(value));
}

}  // namespace

bool is_valid_hook_property_name(std::string_view name) {
    if (name.empty() || name.size() > max_name_bytes)
        return false;
    // Comparing ASCII ranges directly keeps the result independent of the locale and rejects the
    // bytes of multi-byte UTF-8 characters.
    for (char c : name) {
        bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                  c == '.' || c == '_';
        if (!ok)
            return false;
    }
    return true;
}

// The string "5" and the number 5 both come out as 5, so the stored text does not tell which type
// the hook sent.
std::string hook_property_value(const JsonValue& value) {
    if (const auto* text = std::get_if<std::string>(&value.value))
        return *text;
    return compact_json(value);
}

void store_hook_overlays(core::Document& document, const JsonObject& overlays) {
    for (const auto& [name, overlay] : overlays.members()) {
        if (!is_valid_hook_property_name(name)) {
            print_hook_message(core::format("hook: invalid overlay name {}, skipping",
                                            hook_text_for_message(name, shown_name_bytes)));
            continue;
        }
        const auto* entries = std::get_if<JsonObject>(&overlay.value);
        // An overlay that is not an object is passed over without a message, as is an invalid key
        // inside one.
        if (!entries)
            continue;
        for (const auto& [key, value] : entries->members()) {
            if (!is_valid_hook_property_name(key))
                continue;
            if (cap_reached(document)) {
                print_cap_message();
                // Returning leaves both loops: the remaining overlays are dropped too, and the
                // message is printed once per call.
                return;
            }
            store(document, core::format("hook.overlay.{}.{}", name, key), value);
        }
    }
}

// The whole list takes one slot however long it is: with 9,999 properties stored, one more page
// fits and the next is refused.
void store_hook_entities(core::Document& document, const JsonArray& entities, std::uint64_t page) {
    if (cap_reached(document)) {
        print_hook_message(core::format("zarn: hook entity limit reached ({}), skipping page {} entities",
                                        max_hook_properties, page));
        return;
    }
    document.metadata.properties.insert_or_assign(core::format("hook.entities.page.{}", page),
                                                  compact_json(JsonValue(entities)));
}

void store_hook_labels(core::Document& document, const JsonObject& labels) {
    for (const auto& [key, value] : labels.members()) {
        if (!is_valid_hook_property_name(key)) {
            print_hook_message(core::format("hook: invalid label key {}, skipping",
                                            hook_text_for_message(key, shown_name_bytes)));
            continue;
        }
        if (cap_reached(document)) {
            print_cap_message();
            return;
        }
        store(document, core::format("hook.label.{}", key), value);
    }
}

}  // namespace zarn::app
