// The target of a HYPERLINK field: Word keeps a link as a field whose
// instruction names the target and whose result is the text shown.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zarn::doc {

// Whether `instruction` (UTF-8) is a HYPERLINK field's: after any spaces,
// the keyword in any case, then a space or the end.
bool is_hyperlink_instruction(std::string_view instruction);

// The target of a HYPERLINK instruction: its first argument that is not a
// switch, with "#" and the bookmark of a \l switch after it (a link inside
// the document is "#" and the bookmark alone). An argument is a quoted text,
// in which a backslash takes the next character as it is, or a word up to
// the next space. The arguments of \o (tooltip) and \t (target frame) are
// passed over, as are the switches \m, \n and \h. Nothing for another
// field, or when the instruction names neither target nor bookmark.
std::optional<std::string> hyperlink_target(std::string_view instruction);

}  // namespace zarn::doc
