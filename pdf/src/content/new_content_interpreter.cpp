#include "pdf/src/content/new_content_interpreter.h"

#include "pdf/src/content/color/color_space_components.h"
#include "pdf/src/content/color/pattern_color_space.h"
#include "pdf/src/object/resource_name.h"
#include "pdf/src/resolve/typed_lookups.h"

#include "core/src/format.h"

#include <string>
#include <utility>
#include <variant>

namespace zarn::pdf {

namespace {

void resource_info(PdfDiagnosticsSink& sink, std::string message) {
    sink.info(PdfWarning{std::nullopt, std::nullopt, std::move(message), PdfWarningKind::InvalidState,
                         core::WarningLevel::Info});
}

std::unordered_map<std::string, std::uint8_t> direct_color_space_components(const PdfDictionary& resources,
                                                                            PdfResolver& resolver) {
    std::unordered_map<std::string, std::uint8_t> counts;
    std::optional<PdfDictionary> spaces = dict_get_dict_or_none(resolver, resources, "ColorSpace");
    if (!spaces)
        return counts;
    for (const auto& entry : spaces->entries) {
        if (std::holds_alternative<ObjRef>(entry.value.value))
            continue;
        if (auto count = color_space_value_components(entry.value, resolver))
            counts.insert_or_assign(resource_name_text(entry.key), *count);
    }
    return counts;
}

std::unordered_map<std::string, PdfObject> shading_resources(const PdfDictionary& resources, PdfResolver& resolver) {
    std::unordered_map<std::string, PdfObject> shadings;
    std::optional<PdfDictionary> entries = dict_get_dict_or_none(resolver, resources, "Shading");
    if (!entries)
        return shadings;
    for (auto& entry : entries->entries)
        shadings.insert_or_assign(resource_name_text(entry.key), std::move(entry.value));
    return shadings;
}

}  // namespace

ResourceRefs load_resource_category(const PdfDictionary& resources, std::string_view category,
                                    PdfResolver& resolver, PdfDiagnosticsSink& sink) {
    ResourceRefs table;
    auto entries = dict_get_dict(resolver, resources, category);
    if (!entries.ok()) {
        resource_info(sink, core::format("failed to resolve /Resources /{}: {}", resource_name_text(category),
                                         entries.error().text()));
        return table;
    }
    if (!entries.value())
        return table;
    // Direct colour spaces are used as written; their counts and pattern
    // kinds are read into tables of their own.
    const bool report_direct = category != "ColorSpace";
    for (const auto& entry : entries.value()->entries) {
        std::string key = resource_name_text(entry.key);
        if (const auto* ref = std::get_if<ObjRef>(&entry.value.value)) {
            table.insert_or_assign(std::move(key), *ref);
        } else if (report_direct) {
            resource_info(sink, core::format("/Resources /{} /{} is a direct {} (expected indirect reference), skipping",
                                             resource_name_text(category), key, object_type_name(entry.value)));
        }
    }
    return table;
}

NamedResourceRefs load_named_resource_refs(const PdfDictionary& resources, PdfResolver& resolver,
                                           PdfDiagnosticsSink& sink) {
    NamedResourceRefs named;
    named.fonts = load_resource_category(resources, "Font", resolver, sink);
    named.xobjects = load_resource_category(resources, "XObject", resolver, sink);
    named.ext_gstates = load_resource_category(resources, "ExtGState", resolver, sink);
    named.properties = load_resource_category(resources, "Properties", resolver, sink);
    return named;
}

ResourceTables load_resource_tables(const PdfDictionary& resources, PdfResolver& resolver, PdfDiagnosticsSink& sink) {
    ResourceTables tables;
    tables.named = load_named_resource_refs(resources, resolver, sink);
    tables.color_spaces.references = load_resource_category(resources, "ColorSpace", resolver, sink);
    tables.direct_color_space_components = direct_color_space_components(resources, resolver);
    tables.color_spaces.direct_patterns = load_pattern_color_spaces(resources, resolver);
    tables.shading_resources = shading_resources(resources, resolver);
    return tables;
}

ContentInterpreter new_content_interpreter(const PdfDictionary& resources, PdfResolver& resolver,
                                           std::shared_ptr<PdfDiagnosticsSink> sink,
                                           std::optional<std::uint64_t> page_index) {
    return new_content_interpreter(resources, resolver, std::move(sink), page_index, SharedRunMaps{});
}

ContentInterpreter new_content_interpreter(const PdfDictionary& resources, PdfResolver& resolver,
                                           std::shared_ptr<PdfDiagnosticsSink> sink,
                                           std::optional<std::uint64_t> page_index, SharedRunMaps shared) {
    ContentInterpreter run;
    run.environment.page_index = page_index;
    run.environment.resolver = &resolver;
    if (sink)
        run.environment.sink = std::move(sink);
    run.resources = load_resource_tables(resources, resolver, *run.environment.sink);
    if (shared.shared_fonts)
        run.fonts.shared = std::move(shared.shared_fonts);
    if (shared.font_name_cache)
        run.fonts.name_cache = std::move(shared.font_name_cache);
    run.forms.shared_empty_forms = std::move(shared.empty_form_xobjects);
    return run;
}

}  // namespace zarn::pdf
