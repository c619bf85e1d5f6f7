#include "pdf/src/content/named_color_space.h"

#include "pdf/src/content/color/color_space_components.h"

namespace zarn::pdf {

std::optional<std::uint8_t> named_color_space_components(ContentInterpreter& run, const std::string& key) {
    if (auto direct = run.resources.direct_color_space_components.find(key);
        direct != run.resources.direct_color_space_components.end())
        return direct->second;
    auto indirect = run.resources.color_spaces.references.find(key);
    if (indirect == run.resources.color_spaces.references.end())
        return std::nullopt;
    auto value = resolve_object(*run.environment.resolver, indirect->second);
    if (!value.ok())
        return std::nullopt;
    return color_space_value_components(value.value(), *run.environment.resolver);
}

}  // namespace zarn::pdf
