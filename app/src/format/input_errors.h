// The messages of an input that cannot be opened or read as a document, as a
// person reads them: what went wrong and, where there is one, what to do.
// None names the input: whoever holds the path or the words "standard input"
// puts it in front once ("a.pdf: no such file or directory").
#pragma once

#include "core/src/error.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <system_error>

namespace zarn::app {

// The name of an input in messages: its path, or "standard input" for "-".
std::string input_display_name(std::string_view path);

// A path that could not be opened or read: "no such file or directory"
// (PathNotFound), "permission denied" (PathAccessDenied), "is a directory,
// not a file; give the files in it", else the system's text in lower case.
core::Error path_open_error(std::error_code code);

// An input with no bytes, whose format could not be told or whose reader
// refused it: "the file is empty" (or "the input is empty" for standard
// input), with `kind`.
core::Error empty_input_error(bool standard_input, core::ErrorKind kind);

// Where the format of an input comes from when it is not detected.
enum class UndetectedInput : std::uint8_t {
    File,           // a path: its content and then its name were asked
    StandardInput,  // no name to go by
};

// No reader fits the input (UnsupportedFormat): what the bytes look like
// when that is known (an image, a ZIP archive, plain text...) and the
// formats zarn reads. Only extraction reads standard input, so its message
// also says how to name the format with -F (and -F md for text); for a file
// that is left to suggest_forced_format, since not every command takes -F.
core::Error undetected_format_error(std::span<const std::uint8_t> head, UndetectedInput input);

// For a command that takes -F: an UnsupportedFormat error (without contexts
// yet) with "; give -F FORMAT to read it as one of these" after its text;
// any other error unchanged.
core::Error suggest_forced_format(core::Error error);

// What the first bytes look like, for the message above: "a PNG image",
// "plain text", ...; empty when nothing is known.
std::string describe_content(std::span<const std::uint8_t> head);

}  // namespace zarn::app
