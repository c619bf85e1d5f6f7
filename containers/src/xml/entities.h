// Entity references of XML text: the five predefined entities and numeric
// character references. No DTD is read, so no other entity is known; an
// unknown or malformed reference is kept exactly as written.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zarn::containers {

// A reference body ("amp", "#65", "#x41") is at most this many bytes long.
inline constexpr std::size_t xml_max_reference_body = 31;

// `text` with its references replaced. Returns `text` itself when it holds no
// "&"; otherwise the decoded copy is written into `scratch` (cleared first)
// and the result views it, so it stays valid until `scratch` changes.
// An "&" with no ";" among the next 32 bytes stays a plain "&". A body that
// is neither a predefined name nor a number naming an allowed character
// (9, 10, 13 or a scalar value from 32 up) is copied with its "&" and ";".
// Decoding resumes after each ";", so "&amp;lt;" gives "&lt;". Never fails.
std::string_view decode_entities(std::string_view text, std::string& scratch);

// The same, appending the decoded text to `out` without clearing it.
void append_decoded_entities(std::string_view text, std::string& out);

}  // namespace zarn::containers
