// Turning bytes gathered by a text reader into text, letting a leading
// byte-order mark override the encoding the reader currently assumes.
#pragma once

#include "core/src/codepage.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zarn::core {

// Decodes `pending` and empties it, keeping its capacity for the next run.
// A leading EF BB BF selects UTF-8, FF FE UTF-16LE and FE FF UTF-16BE, the
// mark itself being dropped; anything else, including a lone FE or FF, is
// decoded with `encoding`. Never fails: undecodable bytes become U+FFFD.
std::string decode_text_bom(std::vector<std::uint8_t>& pending, CodePage encoding);

}  // namespace zarn::core
