// NodeId: the identifier of every block, inline, list item, table row and
// table cell. The presentation layer, relationships and interactions refer to
// content by it. Identifiers come from a counter inside each Document.
#pragma once

#include "core/src/error.h"
#include "core/src/limits.h"
#include "core/src/result.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace zarn::core {

using NodeId = std::uint64_t;

// Hands out the counter's value and raises it by one. Once the counter stands
// above the largest identifier, fails with "NodeId allocation limit exceeded"
// and leaves the counter as it is. Lock-free, so conversion steps that share a
// read-only Document can allocate too.
inline Result<NodeId> alloc_node_id(std::atomic<std::uint64_t>& counter) {
    std::uint64_t current = counter.load(std::memory_order_relaxed);
    do {
        if (current > limits::max_node_id)
            return Error("NodeId allocation limit exceeded");
    } while (!counter.compare_exchange_weak(current, current + 1, std::memory_order_relaxed));
    return current;
}

// Appends the text form "node:{}" of an identifier.
void fmt_node_id(NodeId id, std::string& out);

}  // namespace zarn::core
