// Messages of the hook machinery: one line each, written straight to
// standard error. They are not warnings of the document and the quiet flag
// does not silence them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zarn::app {

// Writes the line and a line feed to standard error in one write, so that
// lines of hooks on other threads do not interleave within a line.
void print_hook_message(std::string_view line);

// A name or key a hook sent, cut to its first `max_bytes` bytes for a
// message: the cut backs off to a character boundary and control bytes
// become '?', so the message stays one line of valid text.
std::string hook_text_for_message(std::string_view text, std::size_t max_bytes);

}  // namespace zarn::app
