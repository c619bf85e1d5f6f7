// The first line a hook writes: its handshake, naming the protocol and what
// the hook does, wants and gives. Judging it fixes the hook's phase and
// needs; a line that is no handshake may still be a JSON answer.
#pragma once

#include "app/src/hooks/hook_codes.h"
#include "app/src/output/json_value.h"

#include <optional>
#include <string_view>
#include <vector>

namespace zarn::app {

// The line (already trimmed of white space) as a handshake. Not JSON, not a
// non-empty object, a missing or non-string "protocol", a missing or
// non-array "capabilities", "needs" or "provides", or capabilities that map
// to nothing give NotHandshake; a protocol other than hook_protocol gives
// ProtocolMismatch, whatever else the line holds.
HandshakeResult parse_handshake(std::string_view trimmed);

// One array element as a code: none for strings not listed (case matters)
// and for elements that are not strings.
std::optional<HookPhase> phase_from_name(const JsonValue& element);
std::optional<HookNeed> need_from_name(const JsonValue& element);
std::optional<HookProvide> provide_from_name(const JsonValue& element);

// The codes of an array, in order, repeats kept, unknown elements skipped.
std::vector<HookPhase> parse_capabilities(const JsonArray& names);
std::vector<HookNeed> parse_needs(const JsonArray& names);
std::vector<HookProvide> parse_provides(const JsonArray& names);

// Ocr when the capabilities hold it, otherwise Layout when they hold that,
// otherwise Annotate.
HookPhase phase_of(const std::vector<HookPhase>& capabilities);

// What a hook without a valid handshake is taken to be: an OCR hook that
// needs the page image and gives spans.
Handshake ocr_default_handshake();

}  // namespace zarn::app
