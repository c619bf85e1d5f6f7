#include "core/src/document/content.h"

namespace zarn::core {

// Every variant of both unions carries its identifier in a member named `id`,
// so one generic visitor serves them all.
NodeId block_id(const Block& block) {
    return std::visit([](const auto& node) { return node.id; }, block.value);
}

NodeId inline_id(const Inline& node) {
    return std::visit([](const auto& alternative) { return alternative.id; }, node.value);
}

}  // namespace zarn::core
