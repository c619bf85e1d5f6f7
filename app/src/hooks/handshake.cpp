/*
 * Judges a hook's first line as a handshake, a protocol mismatch or neither. The JSON is read once
 * and the protocol is checked before the three arrays, whose names become codes through one lookup
 * table each. The single-element functions use the same tables, so both ways in agree on the
 * names. The phase is not stored in the handshake: phase_of works it out from the capabilities.
 */
#include "app/src/hooks/handshake.h"

#include "app/src/output/json_reader.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

namespace zarn::app {
namespace {

// One search serves the three tables, with the code type and the table size deduced from the table
// passed in.
template <class Code, std::size_t N>
std::optional<Code> code_from_name(const JsonValue& element, const std::array<std::pair<std::string_view, Code>, N>& names) {
    const auto* text = std::get_if<std::string>(&element.value);
    if (!text)
        return std::nullopt;
    for (const auto& [name, code] : names)
        if (*text == name)
            return code;
    return std::nullopt;
}

// The map gives an optional code, and an element without one is passed over: "ocr", 3, "ocr" gives
// two Ocr codes.
template <class Code, class Map>
std::vector<Code> codes_of(const JsonArray& names, Map map) {
    std::vector<Code> codes;
    for (const auto& element : names)
        if (auto code = map(element))
            codes.push_back(*code);
    return codes;
}

// A new name needs the array's count raised with it, or the table no longer compiles.
constexpr std::array<std::pair<std::string_view, HookPhase>, 3> phase_names{{
    {"ocr", HookPhase::Ocr},
    {"layout", HookPhase::Layout},
    {"annotate", HookPhase::Annotate},
}};

constexpr std::array<std::pair<std::string_view, HookNeed>, 5> need_names{{
    {"image", HookNeed::Image},
    {"spans", HookNeed::Spans},
    {"blocks", HookNeed::Blocks},
    {"text", HookNeed::Text},
    {"document", HookNeed::Document},
}};

// "spans", "blocks" and some needs share a name but not a code: Spans is 0 here and 1 among the
// needs.
constexpr std::array<std::pair<std::string_view, HookProvide>, 7> provide_names{{
    {"spans", HookProvide::Spans},
    {"regions", HookProvide::Regions},
    {"tables", HookProvide::Tables},
    {"blocks", HookProvide::Blocks},
    {"overlays", HookProvide::Overlays},
    {"entities", HookProvide::Entities},
    {"labels", HookProvide::Labels},
}};

// Null both for an absent key and for a value that is not an array, so callers need one test. The
// result points into the object, which must outlive it.
const JsonArray* array_member(const JsonObject& object, std::string_view key) {
    const JsonValue* member = object.find(key);
    return member ? std::get_if<JsonArray>(&member->value) : nullptr;
}

}  // namespace

std::optional<HookPhase> phase_from_name(const JsonValue& element) {
    return code_from_name(element, phase_names);
}

std::optional<HookNeed> need_from_name(const JsonValue& element) {
    return code_from_name(element, need_names);
}

std::optional<HookProvide> provide_from_name(const JsonValue& element) {
    return code_from_name(element, provide_names);
}

std::vector<HookPhase> parse_capabilities(const JsonArray& names) {
    return codes_of<HookPhase>(names, phase_from_name);
}

std::vector<HookNeed> parse_needs(const JsonArray& names) {
    return codes_of<HookNeed>(names, need_from_name);
}

std::vector<HookProvide> parse_provides(const JsonArray& names) {
    return codes_of<HookProvide>(names, provide_from_name);
}

// The order of the list does not matter: "annotate" before "layout" still gives Layout. An empty
// list would give Annotate, but parse_handshake lets none through.
HookPhase phase_of(const std::vector<HookPhase>& capabilities) {
    auto holds = [&](HookPhase phase) {
        return std::find(capabilities.begin(), capabilities.end(), phase) != capabilities.end();
    };
    if (holds(HookPhase::Ocr))
        return HookPhase::Ocr;
    if (holds(HookPhase::Layout))
        return HookPhase::Layout;
    return HookPhase::Annotate;
}

Handshake ocr_default_handshake() {
    return Handshake{{HookPhase::Ocr}, {HookNeed::Image}, {HookProvide::Spans}};
}

HandshakeResult parse_handshake(std::string_view trimmed) {
    auto value = read_json(trimmed);
    if (!value)
        return NotHandshake{};
    const auto* object = std::get_if<JsonObject>(&value->value);
    if (!object || object->members().empty())
        return NotHandshake{};
    const JsonValue* protocol_value = object->find("protocol");
    const auto* protocol = protocol_value ? std::get_if<std::string>(&protocol_value->value) : nullptr;
    if (!protocol)
        return NotHandshake{};
    // Judged before the arrays, so a hook speaking another protocol is reported as such even if
    // its line has a different shape.
    if (*protocol != hook_protocol)
        return ProtocolMismatch{*protocol};
    const JsonArray* capabilities = array_member(*object, "capabilities");
    const JsonArray* needs = array_member(*object, "needs");
    const JsonArray* provides = array_member(*object, "provides");
    // Only presence and type count here; an empty "needs" or "provides" array is accepted.
    if (!capabilities || !needs || !provides)
        return NotHandshake{};
    // The codes are copied out, so the handshake does not depend on the parsed JSON, which ends
    // with this function.
    Handshake handshake{parse_capabilities(*capabilities), parse_needs(*needs), parse_provides(*provides)};
    // Unknown needs and provides are just skipped, but without one known capability phase_of would
    // fall through to Annotate.
    if (handshake.capabilities.empty())
        return NotHandshake{};
    return handshake;
}

}  // namespace zarn::app
