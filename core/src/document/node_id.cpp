/*
 * Writes node identifiers as text, so 7 appends "node:7".
 */
#include "core/src/document/node_id.h"

#include "core/src/format.h"

namespace zarn::core {

void fmt_node_id(NodeId id, std::string& out) { format_to(out, "node:{}", id); }

}  // namespace zarn::core
