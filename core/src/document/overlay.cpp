#include "core/src/document/overlay.h"

#include "core/src/format.h"

namespace zarn::core {

Error sparse_overlay_limit_error(NodeId id) {
    // The maximum named is the count of identifiers, one above the largest
    // identifier accepted.
    return Error(format("SparseOverlay: NodeId {} exceeds maximum ({})", id, limits::max_node_ids));
}

}  // namespace zarn::core
