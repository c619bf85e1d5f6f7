#include "pdf/src/content/named_color_space.h"

#include "pdf/src/content/color/color_space_components.h"
#include "pdf/src/content/color/pattern_color_space.h"
#include "pdf/src/content/shading/shading_objects.h"
#include "pdf/src/object/resource_name.h"
#include "pdf/src/resolve/typed_lookups.h"

#include "core/src/format.h"

#include <utility>
#include <variant>

namespace zarn::pdf {

namespace {

void report_bad_space(ContentInterpreter& run, const std::string& name, const std::string& why) {
    if (run.warned.bad_color_spaces.size() >= limits::max_missing_pattern_names ||
        !run.warned.bad_color_spaces.insert(name).second)
        return;
    run_warning(run, core::format("cs: /ColorSpace /{} cannot be used: {}", name, why));
}

// The resource entry of that name, direct or resolved; null when there is
// none or its reference fails.
const PdfObject* resource_entry(ContentInterpreter& run, const std::string& name, PdfObject& storage) {
    ColorSpaceTables& tables = run.resources.color_spaces;
    if (auto direct = tables.direct.find(name); direct != tables.direct.end())
        return follow_reference(direct->second, *run.environment.resolver, storage);
    auto indirect = tables.references.find(name);
    if (indirect == tables.references.end())
        return nullptr;
    auto resolved = resolve_object(*run.environment.resolver, indirect->second);
    if (!resolved.ok())
        return nullptr;
    storage = std::move(resolved).value();
    return &storage;
}

// The resource of that name read as a colour space or a pattern space,
// kept in the tables' cache once read. A resource that cannot be read is
// not kept, so it is read again (and not reported again) when named again.
SelectedColorSpace load_resource(ContentInterpreter& run, const std::string& name) {
    ColorSpaceTables& tables = run.resources.color_spaces;
    PdfObject storage;
    const PdfObject* value = resource_entry(run, name, storage);
    if (!value)
        return {};
    PdfResolver& resolver = *run.environment.resolver;
    const PatternSpaceKind pattern = pattern_color_space_kind(*value, resolver);
    if (pattern == PatternSpaceKind::Bare)
        return {nullptr, true};
    const PdfObject* space_value = value;
    if (pattern == PatternSpaceKind::WithBase) {
        const auto* array = std::get_if<PdfArray>(&value->value);
        if (!array || array->items.size() < 2)
            return {nullptr, true};
        space_value = &array->items[1];
    }
    if (auto cached = tables.loaded.find(name); cached != tables.loaded.end())
        return {cached->second, pattern == PatternSpaceKind::WithBase};
    auto loaded = load_color_space(*space_value, resolver);
    if (!loaded.ok()) {
        report_bad_space(run, name, loaded.error());
        return {nullptr, pattern == PatternSpaceKind::WithBase};
    }
    tables.loaded.insert_or_assign(name, loaded.value());
    return {std::move(loaded).value(), pattern == PatternSpaceKind::WithBase};
}

}  // namespace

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

SelectedColorSpace select_named_color_space(ContentInterpreter& run, const std::string& name) {
    if (name == "Pattern") {
        // A resource of the family's own name gives the pattern space a
        // base, as [/Pattern base] would.
        return {load_resource(run, name).space, true};
    }
    if (auto space = color_space_of_name(name))
        return {std::move(space), false};
    SelectedColorSpace selected = load_resource(run, name);
    if (selected.space || selected.pattern)
        return selected;
    // A page's direct entry stays in force inside a form with resources of
    // its own; only its count is known there.
    if (auto direct = run.resources.direct_color_space_components.find(name);
        direct != run.resources.direct_color_space_components.end() &&
        (direct->second == 1 || direct->second == 3 || direct->second == 4))
        return {device_color_space(direct->second), false};
    return {};
}

std::optional<PdfObject> named_color_space_object(ContentInterpreter& run, const std::string& name) {
    PdfObject storage;
    const PdfObject* value = resource_entry(run, name, storage);
    if (!value)
        return std::nullopt;
    return value == &storage ? std::move(storage) : *value;
}

std::unordered_map<std::string, PdfObject> load_direct_color_spaces(const PdfDictionary& resources,
                                                                    PdfResolver& resolver) {
    std::unordered_map<std::string, PdfObject> spaces;
    std::optional<PdfDictionary> entries = dict_get_dict_or_none(resolver, resources, "ColorSpace");
    if (!entries)
        return spaces;
    for (auto& entry : entries->entries) {
        if (std::holds_alternative<ObjRef>(entry.value.value))
            continue;
        spaces.insert_or_assign(resource_name_text(entry.key), std::move(entry.value));
    }
    return spaces;
}

}  // namespace zarn::pdf
