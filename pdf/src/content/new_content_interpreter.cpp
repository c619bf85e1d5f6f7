/*
 * Turns a resources dictionary into the lookup tables of a run and assembles the run around them.
 * The resolver, sink and shared maps are installed first, because load_resource_tables reports to
 * that sink and takes font keys from that registry. Fonts, XObjects, graphics states, properties
 * and colour space references all pass through walk_category, which splits references from
 * dictionaries written in place and lets its callbacks fill the tables. The remaining colour
 * space, shading and pattern tables come from loaders that are handed only the resolver.
 */
#include "pdf/src/content/new_content_interpreter.h"

#include "pdf/src/content/color/color_space_components.h"
#include "pdf/src/content/color/pattern_color_space.h"
#include "pdf/src/content/named_color_space.h"
#include "pdf/src/content/paint_resources.h"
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
        // A value whose components cannot be counted gets no entry, so a miss in this table does
        // not prove that the name is unknown.
        if (auto count = color_space_value_components(entry.value, resolver))
            counts.insert_or_assign(resource_name_text(entry.key), *count);
    }
    return counts;
}

void report_direct_entry(PdfDiagnosticsSink& sink, std::string_view category, const std::string& key,
                         const PdfObject& value) {
    resource_info(sink, core::format("/Resources /{} /{} is a direct {} (expected indirect reference), skipping",
                                     resource_name_text(category), key, object_type_name(value)));
}

// Walks the entries of one category in file order, handing references to
// `on_reference` and dictionaries written in place to `on_dictionary`, which
// answers whether it took the dictionary. What nobody takes is reported,
// except in ColorSpace, whose direct entries are read into tables of their
// own.
template <class OnReference, class OnDictionary>
void walk_category(const PdfDictionary& resources, std::string_view category, PdfResolver& resolver,
                   PdfDiagnosticsSink& sink, OnReference on_reference, OnDictionary on_dictionary) {
    auto entries = dict_get_dict(resolver, resources, category);
    // A failed lookup is reported, while a category that is simply absent returns silently below.
    if (!entries.ok()) {
        resource_info(sink, core::format("failed to resolve /Resources /{}: {}", resource_name_text(category),
                                         entries.error().text()));
        return;
    }
    if (!entries.value())
        return;
    const bool report_direct = category != "ColorSpace";
    for (const auto& entry : entries.value()->entries) {
        std::string key = resource_name_text(entry.key);
        if (const auto* ref = std::get_if<ObjRef>(&entry.value.value)) {
            // The key is moved away here, so the loop must go on before the code below reads it.
            on_reference(std::move(key), *ref);
            continue;
        }
        const auto* dictionary = std::get_if<PdfDictionary>(&entry.value.value);
        // The key is lent, not moved, because a declined dictionary still needs it for the report.
        if (dictionary && on_dictionary(key, *dictionary))
            continue;
        if (report_direct)
            report_direct_entry(sink, category, key, entry.value);
    }
}

// The Font table: references as they are (those to object 0 merged, so
// that none takes a direct font's key), and each dictionary written in
// place under the key the document's registry gives it.
ResourceRefs load_font_category(const PdfDictionary& resources, PdfResolver& resolver, PdfDiagnosticsSink& sink,
                                DirectFontRegistry& direct_fonts) {
    ResourceRefs table;
    walk_category(
        resources, "Font", resolver, sink,
        [&](std::string key, ObjRef ref) { table.insert_or_assign(std::move(key), file_font_reference(ref)); },
        [&](const std::string& key, const PdfDictionary& font) {
            // When the registry gives no key, declining sends the font to walk_category's report,
            // and an earlier entry of the same name stays in the table.
            std::optional<ObjRef> font_key = direct_font_key(direct_fonts, font);
            if (!font_key)
                return false;
            // Fonts of both kinds share one table, so overwriting is enough for the later entry to
            // win.
            table.insert_or_assign(key, *font_key);
            return true;
        });
    return table;
}

}  // namespace

ResourceRefs load_resource_category(const PdfDictionary& resources, std::string_view category,
                                    PdfResolver& resolver, PdfDiagnosticsSink& sink, ResourceDictionaries* direct) {
    ResourceRefs table;
    walk_category(
        resources, category, resolver, sink,
        [&](std::string key, ObjRef ref) {
            // A name may stand in only one of the two tables. If /GS0 is first a dictionary and
            // then 5 0 R, the dictionary is dropped here and the reference kept. The erase must
            // come before the next statement, which moves the key away.
            if (direct)
                direct->erase(key);
            table.insert_or_assign(std::move(key), ref);
        },
        [&](const std::string& key, const PdfDictionary& dictionary) {
            // Declining makes walk_category report the dictionary, unless the category is
            // ColorSpace.
            if (!direct)
                return false;
            // The reverse case: an earlier reference of this name must go, or both tables would
            // answer for it.
            table.erase(key);
            direct->insert_or_assign(key, dictionary);
            return true;
        });
    return table;
}

NamedResourceRefs load_named_resource_refs(const PdfDictionary& resources, PdfResolver& resolver,
                                           PdfDiagnosticsSink& sink, DirectFontRegistry& direct_fonts) {
    NamedResourceRefs named;
    named.fonts = load_font_category(resources, resolver, sink, direct_fonts);
    named.xobjects = load_resource_category(resources, "XObject", resolver, sink);
    named.ext_gstates = load_resource_category(resources, "ExtGState", resolver, sink, &named.direct_ext_gstates);
    named.properties = load_resource_category(resources, "Properties", resolver, sink, &named.direct_properties);
    return named;
}

ResourceTables load_resource_tables(const PdfDictionary& resources, PdfResolver& resolver, PdfDiagnosticsSink& sink,
                                    DirectFontRegistry& direct_fonts) {
    ResourceTables tables;
    tables.named = load_named_resource_refs(resources, resolver, sink, direct_fonts);
    // Of the four passes over ColorSpace this is the only one given the sink, so it is the one
    // that reports a damaged category. Entries written in place are declined without a report and
    // picked up by the next three loaders.
    tables.color_spaces.references = load_resource_category(resources, "ColorSpace", resolver, sink);
    tables.direct_color_space_components = direct_color_space_components(resources, resolver);
    tables.color_spaces.direct_patterns = load_pattern_color_spaces(resources, resolver);
    tables.color_spaces.direct = load_direct_color_spaces(resources, resolver);
    tables.shading_resources = load_shading_resources(resources, resolver);
    tables.pattern_resources = load_pattern_resources(resources, resolver);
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
    // A null sink leaves the run's default in place, which the table loading below dereferences.
    if (sink)
        run.environment.sink = std::move(sink);
    if (shared.shared_fonts)
        run.fonts.shared = std::move(shared.shared_fonts);
    if (shared.font_name_cache)
        run.fonts.name_cache = std::move(shared.font_name_cache);
    if (shared.direct_fonts)
        run.fonts.direct = std::move(shared.direct_fonts);
    // Both pointers are dereferenced unchecked, so they must be set by now. Loading before the
    // shared registry is installed would key in-place fonts from the run's own registry instead of
    // the document's.
    run.resources = load_resource_tables(resources, resolver, *run.environment.sink, *run.fonts.direct);
    // Assigned without a check, so a null handle leaves this field null.
    run.forms.shared_empty_forms = std::move(shared.empty_form_xobjects);
    if (shared.content_budget) {
        // The first run to use a shared budget sets its limits from the size of the resolver's
        // data; later runs find limits_set true and keep them. This has to happen before the
        // handle is moved into the run.
        if (!shared.content_budget->limits_set) {
            shared.content_budget->limits = content_budget_limits(resolver.data.size());
            shared.content_budget->limits_set = true;
        }
        run.guards.document = std::move(shared.content_budget);
    }
    return run;
}

}  // namespace zarn::pdf
